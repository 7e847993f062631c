#include "qmiox/ai/tAIResistanceSubExpert.h"

namespace nQVELX100 {

tAIResistanceSubExpert::~tAIResistanceSubExpert() = default;

void tAIResistanceSubExpert::attach(tMIOAttributeMap& map,
                                    const nQVELRLP100::tDeviceModelRecord* model,
                                    nQSTAT100::tStatus2& status) {
    if (!mInit.begin(status, kSourceFile, kSecondAttachLine)) return;
    tInitializationScope scope(mInit, status);
    mModel = model;
    map.registerAttribute(m6273, status);
}

}  // namespace nQVELX100

#include "qmiox/ai/tAICouplingSubExpert.h"

namespace nQVELX100 {

tAICouplingSubExpert::~tAICouplingSubExpert() = default;

void tAICouplingSubExpert::attach(tMIOAttributeMap& map,
                                  const nQVELRLP100::tDeviceModelRecord* model,
                                  nQSTAT100::tStatus2& status) {
    if (!mInit.begin(status, kSourceFile, kSecondAttachLine)) return;
    tInitializationScope scope(mInit, status);
    mModel = model;
    map.registerAttribute(m100, status);
}

}  // namespace nQVELX100

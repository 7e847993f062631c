#include "qmiox/ai/tAIResistanceSubExpert.h"

#include "qmiox/ai/channelFrontEnd.h"

namespace nQVELX100 {

tAIResistanceSubExpert::~tAIResistanceSubExpert() = default;

void tAIResistanceSubExpert::attach(tMIOAttributeMap& map,
                                    const nQVELRLP100::tDeviceModelRecord* model,
                                    nQSTAT100::tStatus2& status) {
    attachOnce(mInit, kSourceFile, kSecondAttachLine, map, status, [&] { mModel = model; },
               {&m6273});
}

}  // namespace nQVELX100

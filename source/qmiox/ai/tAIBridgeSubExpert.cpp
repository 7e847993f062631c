#include "qmiox/ai/tAIBridgeSubExpert.h"

#include "qmiox/ai/channelFrontEnd.h"

namespace nQVELX100 {

tAIBridgeSubExpert::~tAIBridgeSubExpert() = default;

void tAIBridgeSubExpert::attach(tMIOAttributeMap& map, nQEXP200::iTaskFacade&,
                                const nQVELRLP100::tDeviceModelRecord* model,
                                nQSTAT100::tStatus2& status) {
    if (!mInit.begin(status, kSourceFile, kSecondAttachLine)) return;
    tInitializationScope scope(mInit, status);
    const auto* frontEnd = channelFrontEndOf(model);
    mCapability = frontEnd != nullptr ? frontEnd->bridge : nullptr;
    registerInOrder(map, status, {&m2434, &m135, &m148, &m8661, &m6124});
}

}  // namespace nQVELX100

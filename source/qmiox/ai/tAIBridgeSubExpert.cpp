#include "qmiox/ai/tAIBridgeSubExpert.h"

#include "qmiox/ai/channelFrontEnd.h"

namespace nQVELX100 {

tAIBridgeSubExpert::~tAIBridgeSubExpert() = default;

void tAIBridgeSubExpert::attach(tMIOAttributeMap& map, nQEXP200::iTaskFacade&,
                                const nQVELRLP100::tDeviceModelRecord* model,
                                nQSTAT100::tStatus2& status) {
    const auto keep = [&] {
        const auto* frontEnd = channelFrontEndOf(model);
        mCapability = frontEnd != nullptr ? frontEnd->bridge : nullptr;
    };
    attachOnce(mInit, kSourceFile, kSecondAttachLine, map, status, keep,
               {&m2434, &m135, &m148, &m8661, &m6124});
}

}  // namespace nQVELX100

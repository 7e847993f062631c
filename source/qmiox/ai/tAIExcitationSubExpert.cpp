#include "qmiox/ai/tAIExcitationSubExpert.h"

#include "qmiox/ai/channelFrontEnd.h"

namespace nQVELX100 {

tAIExcitationSubExpert::~tAIExcitationSubExpert() = default;

void tAIExcitationSubExpert::attach(tMIOAttributeMap& map, nQEXP200::iTaskFacade&,
                                    const nQVELRLP100::tDeviceModelRecord* model,
                                    nQSTAT100::tStatus2& status) {
    const auto keep = [&] {
        mModel = model;
        const auto* frontEnd = channelFrontEndOf(model);
        mCapability = frontEnd != nullptr ? frontEnd->excitation : nullptr;
    };
    attachOnce(mInit, kSourceFile, kSecondAttachLine, map, status, keep,
               {&m6132, &m6133, &m6275, &m6134, &m6139, &m6140});
}

}  // namespace nQVELX100

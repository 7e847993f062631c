#include "qmiox/ai/tAIWiringSubExpert.h"

#include "qmiox/ai/channelFrontEnd.h"

namespace nQVELX100 {

tAIWiringSubExpert::~tAIWiringSubExpert() = default;

void tAIWiringSubExpert::attach(tMIOAttributeMap& channelMap, nQEXP200::iTaskFacade&,
                                const nQVELRLP100::tDeviceModelRecord* model,
                                nQSTAT100::tStatus2& status) {
    const auto keep = [&] {
        mModel = model;
        mChannelMap = &channelMap;
    };
    attachOnce(mInit, kSourceFile, kSecondAttachLine, channelMap, status, keep, {});
}

nQEXP200::iAttribute* tAIWiringSubExpert::getAttributePtr(nQATTR100::tAttributeID,
                                                          nQSTAT100::tStatus2& status) {
    _ready(status);
    return nullptr;
}

void tAIWiringSubExpert::_build(tNaming naming, uint32_t positiveCode, uint32_t negativeCode,
                                nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    mNaming = naming;
    mPositiveCode = positiveCode;
    mNegativeCode = negativeCode;
}

void tAIWiringSubExpert::buildTerminalNames(uint32_t positiveCode, uint32_t negativeCode,
                                            nQSTAT100::tStatus2& status) {
    _build(tNaming::kOrdinary, positiveCode, negativeCode, status);
}

void tAIWiringSubExpert::buildBridgeModuleTerminalNames(uint32_t positiveCode,
                                                        uint32_t negativeCode,
                                                        nQSTAT100::tStatus2& status) {
    _build(tNaming::kBridgeModule, positiveCode, negativeCode, status);
}

}  // namespace nQVELX100

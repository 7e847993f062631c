/*
 * Registers the bridge attributes of an AI channel and turns their values into the three codes of
 * its compile record. attach stores the model's bridge capability, and computeBridgeCodes later
 * branches on it, so attach has to come first. The channel's internal-channel and coupling
 * attributes are passed in by reference, and the computation may write coerced values back into
 * them.
 */
#include "qmiox/ai/tAIBridgeSubExpert.h"

#include "qmior/status.h"
#include "qmiox/ai/channelFrontEnd.h"
#include "qmiox/copyCoercedValue.h"
#include "qmiox/terminalNames.h"

namespace nQVELX100 {

tAIBridgeSubExpert::~tAIBridgeSubExpert() = default;

void tAIBridgeSubExpert::attach(tMIOAttributeMap& map, nQEXP200::iTaskFacade&,
                                const nQVELRLP100::tDeviceModelRecord* model,
                                nQSTAT100::tStatus2& status) {
    // Runs inside attachOnce only on the first attach, so a second one cannot replace the
    // capability.
    const auto keep = [&] {
        const auto* frontEnd = channelFrontEndOf(model);
        mCapability = frontEnd != nullptr ? frontEnd->bridge : nullptr;
    };
    attachOnce(mInit, kSourceFile, kSecondAttachLine, map, status, keep,
               {&m2434, &m135, &m148, &m8661, &m6124});
}

uint32_t tAIBridgeSubExpert::configurationCodeOf(int32_t bridgeConfiguration) {
    switch (bridgeConfiguration) {
        case 10182:
            return 0;
        case 10187:
            return 1;
        case 10228:
            return 3;
        case 10270:
            return 2;
        default:
            return kNoBridge;
    }
}

// The configuration code comes from what the user asked for in 135, the shunt from the coerced
// value of 148. The coupling then selects which internal terminal is looked at.
void tAIBridgeSubExpert::computeBridgeCodes(uint32_t& code, uint32_t& shunt, uint32_t& flag,
                                            nQEXP200::tAttribute<tName>& internalChannel,
                                            nQEXP200::tAttribute<int32_t>& coupling,
                                            nQSTAT100::tStatus2& status) {
    // Returns before any attribute is read or coerced, so channels without a bridge keep their
    // terminal and coupling.
    if (mCapability == nullptr) {
        code = kNoBridge;
        shunt = 0;
        flag = 0;
        return;
    }
    constexpr int32_t kDC = 10050;
    constexpr int32_t kGround = 10066;
    shunt = m148.getCoercedValue(status);
    // A failed read of 148 also gives up the configuration code.
    code = status.isFatal() ? kNoBridge : configurationCodeOf(m135.getUserDesiredValue());

    const tName& terminal = internalChannel.getUserDesiredValue();
    const bool terminalRequested =
        internalChannel.getState() == nQEXP200::iAttribute::kStateRequested;
    const bool bothRequested =
        terminalRequested && coupling.getState() == nQEXP200::iAttribute::kStateRequested;
    // A pair that contradicts itself is refused when both were asked for; else the one not
    // asked for follows the other.
    const auto resolve = [&](tTerminalName pairedTerminal, uint32_t flagOtherwise, uint32_t line,
                             int32_t couplingForTerminal, tTerminalName terminalForCoupling) {
        // Only the paired terminal needs settling. With DC coupling and a terminal other than
        // kTerminalAIGndVsAIGnd, flag is 0 and nothing is coerced.
        if (!(terminal == terminalName(pairedTerminal))) {
            flag = flagOtherwise;
            return;
        }
        if (bothRequested) {
            nQVELR100::setError(status, kErrContradictingRequests, kSourceFile, line);
            return;
        }
        // With DC coupling and only kTerminalAIGndVsAIGnd requested, the coupling moves to ground
        // (10066) and flag becomes 1. If the terminal was not requested, it moves to
        // kTerminalExternalChannel instead and flag is 0.
        if (terminalRequested) {
            coerceIfDifferent(coupling, couplingForTerminal, status);
            flag = 1;
            return;
        }
        if (status.isNotFatal())
            internalChannel.setCoercedValue(terminalName(terminalForCoupling), status);
        flag = 0;
    };
    switch (coupling.getUserDesiredValue()) {
        case kDC:
            resolve(kTerminalAIGndVsAIGnd, 0, kBothRequestedGroundedLine, kGround,
                    kTerminalExternalChannel);
            break;
        case kGround:
            resolve(kTerminalExternalChannel, 1, kBothRequestedExternalLine, kDC,
                    kTerminalAIGndVsAIGnd);
            break;
        default:
            nQVELR100::setError(status, kErrUnknownCoupling, kSourceFile, kUnknownCouplingLine);
    }
}

}  // namespace nQVELX100

/*
 * Splits the export of one signal into two legs: a member route carries the caller's source to a
 * fixed pulse terminal, and the inherited output route carries the sample clock terminal onward.
 * Commit, uncommit and export reach the pulse route first and the base second, while initialize
 * sets up the base first. Both legs report into the same status object.
 */
#include "qmiox/dravik/tDravikSampleOutputRouteExpert.h"

#include "qmiox/terminalNames.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tDravikSampleOutputRouteExpert, tOutputRouteExpert)

// The pulse route's strategy goes first, then the output route.
tDravikSampleOutputRouteExpert::~tDravikSampleOutputRouteExpert() = default;

void tDravikSampleOutputRouteExpert::addCommitControlOperations(tControlOperationAdder& adder,
                                                                nQSTAT100::tStatus2& status) {
    mPulseRoute.addCommitControlOperations(adder, status);
    tOutputRouteExpert::addCommitControlOperations(adder, status);
}

void tDravikSampleOutputRouteExpert::addUncommitControlOperations(tControlOperationAdder& adder,
                                                                  nQSTAT100::tStatus2& status) {
    mPulseRoute.addUncommitControlOperations(adder, status);
    tOutputRouteExpert::addUncommitControlOperations(adder, status);
}

void tDravikSampleOutputRouteExpert::initialize(nQOBJ100::tObject* taskFacade,
                                                nQRTX220::iTerminalUtilities* utilities,
                                                const nQOBJ100::tGUID* device,
                                                nQATTR100::tAttributeID attributeID,
                                                iRouteSpecifierStrategyParamBlock* parameterBlock,
                                                nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    tOutputRouteExpert::initialize(taskFacade, utilities, device, attributeID, parameterBlock,
                                   status);
    // The pulse route is set up only after the base succeeded. It gets no attribute id, because
    // exportSignal names its destination outright.
    if (status.isFatal()) return;
    mPulseRoute.initialize(taskFacade, utilities, device, parameterBlock, status);
}

void tDravikSampleOutputRouteExpert::exportSignal(const tName& source, uint32_t modifiers,
                                                  nQSTAT100::tStatus2& status,
                                                  const tName* specialTerminal) {
    // For a source S and a listed terminal T, S goes to kTerminalAISamplePulse and
    // kTerminalAISampleClock goes to T; S itself is not handed to the base. The modifiers apply to
    // both legs, the special terminal only to the second.
    mPulseRoute.setRoute(source, terminalName(kTerminalAISamplePulse), modifiers, status);
    tOutputRouteExpert::exportSignal(terminalName(kTerminalAISampleClock), modifiers, status,
                                     specialTerminal);
}

}  // namespace nQVELX100

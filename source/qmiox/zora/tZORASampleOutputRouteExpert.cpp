/*
 * Exports the sample clock over three routes that are initialized, set, committed and uncommitted
 * together: the source to the pulse terminal, the clock route, and the inherited output route.
 * exportSignal searches the user's output terminals for the backplane trigger. Without it, the
 * base class exports the clock itself and the clock route gets an empty destination. With it, the
 * clock route leads to PFI7 and the base class exports from there. exportSignal stops early if the
 * terminal utilities are missing, so initialize has to run before it.
 */
#include "qmiox/zora/tZORASampleOutputRouteExpert.h"

#include <new>

#include "qmior/status.h"
#include "qmiox/terminalNames.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tZORASampleOutputRouteExpert, tOutputRouteExpert)

namespace {
constexpr const char* kSourceFile = "qmiox/zora/tZORASampleOutputRouteExpert";
constexpr uint32_t kSourceLine = 72;
}  // namespace

// The clock route's strategy goes first, then the pulse route's, then the output route.
tZORASampleOutputRouteExpert::~tZORASampleOutputRouteExpert() = default;

void tZORASampleOutputRouteExpert::addCommitControlOperations(tControlOperationAdder& adder,
                                                              nQSTAT100::tStatus2& status) {
    mPulseRoute.addCommitControlOperations(adder, status);
    mClockRoute.addCommitControlOperations(adder, status);
    tOutputRouteExpert::addCommitControlOperations(adder, status);
}

// The order is the same as for commit, not the reverse: pulse, clock, then the inherited route.
void tZORASampleOutputRouteExpert::addUncommitControlOperations(tControlOperationAdder& adder,
                                                                nQSTAT100::tStatus2& status) {
    mPulseRoute.addUncommitControlOperations(adder, status);
    mClockRoute.addUncommitControlOperations(adder, status);
    tOutputRouteExpert::addUncommitControlOperations(adder, status);
}

void tZORASampleOutputRouteExpert::initialize(nQOBJ100::tObject* taskFacade,
                                              nQRTX220::iTerminalUtilities* utilities,
                                              const nQOBJ100::tGUID* device,
                                              nQATTR100::tAttributeID attributeID,
                                              iRouteSpecifierStrategyParamBlock* parameterBlock,
                                              nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    tOutputRouteExpert::initialize(taskFacade, utilities, device, attributeID, parameterBlock,
                                   status);
    // The two extra routes take no attribute ID; only the base class gets it. An error from one
    // step is passed on to the next through the shared status.
    mPulseRoute.initialize(taskFacade, utilities, device, parameterBlock, status);
    mClockRoute.initialize(taskFacade, utilities, device, parameterBlock, status);
}

void tZORASampleOutputRouteExpert::exportSignal(const tName& source, uint32_t modifiers,
                                                nQSTAT100::tStatus2& status,
                                                const tName* specialTerminal) {
    // A name whose storage could not be allocated becomes a status error here, so the next check
    // returns before any route is changed.
    if (source.isAllocationFailed())
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, kSourceLine);
    if (status.isFatal() || !_hasTerminalUtilities(status, kSourceLine)) return;

    const tName& backplane = terminalName(kTerminalKondPxiTrig1);
    const tName& pulse = terminalName(kTerminalAISamplePulse);
    const tName& clock = terminalName(kTerminalAISampleClock);
    const tName& pfi7 = terminalName(kTerminalPFI7);

    const tName* found = nullptr;
    for (const tName& name : mOutputTerminals.getUserDesiredValue()) {
        if (mTerminalUtilities->isSameTerminal(name, backplane, _device(), status) != 0) {
            // Points at the user's own entry, so the coerced list below keeps the name as the user
            // wrote it. The first match is enough.
            found = &name;
            break;
        }
    }

    if (found == nullptr) {
        mPulseRoute.setRoute(source, pulse, modifiers, status);
        mClockRoute.setRoute(clock, terminalName(kTerminalEmpty), modifiers, status);
        tOutputRouteExpert::exportSignal(clock, modifiers, status, specialTerminal);
        return;
    }

    // The backplane trigger is the only terminal the clock may reach.
    try {
        const tNameList alone(1, *found);
        const tNameList& coerced = mOutputTerminals.peekCoercedValue();
        // A user list of PFI1 and _kondPxiTrig1 is coerced to _kondPxiTrig1 alone. If the coerced
        // value already is that single name, it is not set again.
        const bool same = coerced.size() == 1 && coerced.front() == alone.front();
        if (status.isNotFatal() && !same) mOutputTerminals.setCoercedValue(alone, status);
    } catch (const std::bad_alloc&) {
        // Returning here leaves all three routes as they were, because none has been set yet on
        // this path.
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, kSourceLine);
        return;
    }

    // The clock normally goes to PFI7. If PFI7 is itself the special terminal, the clock route
    // gets the empty destination instead, while the export below still starts from PFI7.
    const tName* clockDestination = &pfi7;
    if (specialTerminal != nullptr &&
        mTerminalUtilities->isSameTerminal(pfi7, *specialTerminal, _device(), status) != 0)
        clockDestination = &terminalName(kTerminalEmpty);
    mPulseRoute.setRoute(source, pulse, modifiers, status);
    mClockRoute.setRoute(clock, *clockDestination, modifiers, status);
    // The source is PFI7 and not the clock, since the backplane trigger is reached through that
    // terminal.
    tOutputRouteExpert::exportSignal(pfi7, modifiers, status, specialTerminal);
}

}  // namespace nQVELX100

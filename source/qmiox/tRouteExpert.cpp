/*
 * Carries routes from the experts to a route-specifier strategy and collects the control
 * operations that commit or undo them. The base expert owns the strategy and routes the names it
 * is given; the output expert takes its destinations from an attribute, and the input experts take
 * their source from one, optionally inverted by an edge or level. Initialization must succeed
 * before routing, because the routing methods first check for a ready strategy. A dirty flag
 * shared by base and input experts tells whether the strategy still holds the attribute's source.
 * Errors accumulate in the caller's status.
 */
#include "qmiox/tRouteExpert.h"

#include <new>
#include <string>

#include "qexp/iTaskFacade.h"
#include "qmior/status.h"
#include "qmiox/iRouteSpecifierStrategy.h"
#include "qmiox/iRouteSpecifierStrategyParamBlock.h"
#include "qrtx2/iPrimitiveSettingsManager.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tOutputRouteExpert, nQOBJ100::tObject)

namespace {

using tName = tRouteExpert::tName;

constexpr const char* kSourceFile = "qmiox/tRouteExpert";
// These constants are the positions reported with an error, so they stay the same when code moves.
// Some serve several methods: kCommitLine marks a missing strategy in both the base and the output
// expert.
constexpr uint32_t kInitializedTwiceLine = 74;
constexpr uint32_t kNoParameterBlockLine = 77;
constexpr uint32_t kSourceLine = 106;
constexpr uint32_t kDestinationLine = 107;
constexpr uint32_t kListSourceLine = 131;
constexpr uint32_t kListElementLine = 137;
constexpr uint32_t kExportSourceLine = 273;
constexpr uint32_t kKeptListLine = 292;
constexpr uint32_t kCommitLine = 152;
constexpr uint32_t kUncommitLine = 164;
constexpr uint32_t kOutputInitializedTwiceLine = 196;
constexpr uint32_t kDestinationListLine = 303;
constexpr uint32_t kCachedDefaultLine = 442;
constexpr uint32_t kRouteSourceLine = 478;
constexpr uint32_t kEdgeSetRouteLine = 613;
constexpr uint32_t kEdgeRouteSourceLine = 627;
constexpr uint32_t kLevelRouteSourceLine = 715;

// -50352 at the line when the name's storage failed; only over a good status.
void checkName(const tName& name, uint32_t line, nQSTAT100::tStatus2& status) {
    if (name.isAllocationFailed())
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, line);
}

// Called from the bad_alloc handlers, so that exhausted memory leaves as a status and not as an
// exception.
void allocationFailed(uint32_t line, nQSTAT100::tStatus2& status) {
    nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, line);
}

nQEXP200::iTaskFacade* ownerOf(nQOBJ100::tObject* taskFacade) {
    return nQOBJ100::checkedCast<nQEXP200::iTaskFacade>(taskFacade);
}

// Lists differ when their lengths differ or any element differs without regard to case.
bool differ(const std::vector<tName>& a, const std::vector<tName>& b) {
    // Equal lengths must be settled first, because the loop indexes both lists with one counter.
    // Order counts too: {A, B} and {B, A} differ.
    if (a.size() != b.size()) return true;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return true;
    return false;
}

}  // namespace

// ---- tRouteExpert -------------------------------------------------------------------------

tRouteExpert::tRouteExpert() = default;
// The strategy gives back what its routing reserved in the task's runtime.
tRouteExpert::~tRouteExpert() {
    // The strategy is null when initialization never ran or could not create one.
    if (mStrategy == nullptr) return;
    // Nobody is left to receive an error during destruction, so release works on a status of its
    // own and its outcome is dropped.
    nQSTAT100::tStatus2 ignored;
    mStrategy->release(ignored);
}

// Guards the routing methods. A fatal status gives false without a new report, so the first error
// stays the one the caller sees; a missing or unready strategy is reported as a null pointer at
// the given position.
bool tRouteExpert::_hasStrategy(nQSTAT100::tStatus2& status, uint32_t line) const {
    if (status.isFatal()) return false;
    if (mStrategy != nullptr && mInit.isReady()) return true;
    nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile, line);
    return false;
}

// Unlike _hasStrategy this does not look at the status, so a true result says nothing about
// earlier errors.
bool tRouteExpert::_hasTerminalUtilities(nQSTAT100::tStatus2& status, uint32_t line) const {
    if (mTerminalUtilities != nullptr) return true;
    nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile, line);
    return false;
}

// A plain route has no attributes of its own; the derived experts override this for theirs.
nQEXP200::iAttribute* tRouteExpert::getAttributePtr(nQATTR100::tAttributeID, nQSTAT100::tStatus2&) {
    return nullptr;
}

void tRouteExpert::exportAttributes(nQOBJ100::iObjectWriter&, nQSTAT100::tStatus2&) {}

void tRouteExpert::initialize(nQOBJ100::tObject* taskFacade,
                              nQRTX220::iTerminalUtilities* utilities,
                              const nQOBJ100::tGUID* device,
                              iRouteSpecifierStrategyParamBlock* parameterBlock,
                              nQSTAT100::tStatus2& status) {
    // A route built on a failed status still keeps its device and utilities: owners read them.
    if (status.isFatal() && mInit.get() == tInitializationState::tState::kFresh) {
        // Limited to the fresh state, so that a later call with a failed status cannot replace the
        // device of a route already set up.
        mDevice = device != nullptr ? *device : nQOBJ100::tGUID();
        mTerminalUtilities = utilities;
    }
    if (!mInit.begin(status, kSourceFile, kInitializedTwiceLine)) return;
    // The scope object lives until the method returns and so spans all of _initialize, its early
    // returns included.
    tInitializationScope scope(mInit, status);
    _initialize(taskFacade, utilities, device, parameterBlock, status);
}

// The body without the begin check, kept apart so that tOutputRouteExpert can run it inside an
// initialization it has already begun.
void tRouteExpert::_initialize(nQOBJ100::tObject* taskFacade,
                               nQRTX220::iTerminalUtilities* utilities,
                               const nQOBJ100::tGUID* device,
                               iRouteSpecifierStrategyParamBlock* parameterBlock,
                               nQSTAT100::tStatus2& status) {
    mDevice = device != nullptr ? *device : nQOBJ100::tGUID();
    mTerminalUtilities = utilities;
    if (parameterBlock == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile,
                            kNoParameterBlockLine);
        return;
    }
    // mStrategy takes ownership of the returned pointer.
    mStrategy.reset(createRouteSpecifierStrategy(parameterBlock, status));
    if (status.isFatal()) {
        // A strategy from a failed creation is dropped, so later calls find null and not a
        // half-made object.
        mStrategy.reset();
        return;
    }
    mStrategy->initialize(taskFacade, status);
    // The default device must be known before names are routed, since they may arrive without a
    // device in them.
    mStrategy->setDefaultDevice(_device(), status);
    // Starts dirty because the strategy has no source yet; the first routeSource must hand one
    // over.
    mDirty = 1;
}

void tRouteExpert::setRoute(const tName& source, const tName& destination, uint32_t modifiers,
                            nQSTAT100::tStatus2& status) {
    // Both names are checked before the strategy is touched, so a bad one leaves the previous
    // route as it was.
    checkName(source, kSourceLine, status);
    checkName(destination, kDestinationLine, status);
    if (status.isFatal() || !_hasStrategy(status, kSourceLine)) return;
    mStrategy->setSource(source, status);
    // The strategy now holds the caller's source and not the attribute's. The flag makes the next
    // routeSource of an input expert hand its attribute over again.
    mDirty = 1;
    mStrategy->setDestination(destination, status);
    mStrategy->setSignalModifiers(modifiers, status);
    mStrategy->setErrorOnIdenticalTerminals(1, status);
    // Compiling comes last because it works on the source, destination, modifiers and flag set
    // above.
    mStrategy->compile(status);
}

// An empty destination list is passed on as it is. exportSignal sends one when its attribute lists
// nothing but empty names and the special terminal.
void tRouteExpert::setRoute(const tName& source, const std::vector<tName>& destinations,
                            uint32_t modifiers, nQSTAT100::tStatus2& status) {
    checkName(source, kListSourceLine, status);
    // A list that could not grow never reaches here: its owner reports that.
    for (const tName& destination : destinations) checkName(destination, kListElementLine, status);
    if (status.isFatal() || !_hasStrategy(status, kListSourceLine)) return;
    mStrategy->setSource(source, status);
    mDirty = 1;
    mStrategy->setDestinations(destinations, status);
    mStrategy->setSignalModifiers(modifiers, status);
    mStrategy->setErrorOnIdenticalTerminals(1, status);
    mStrategy->compile(status);
}

void tRouteExpert::addCommitControlOperations(tControlOperationAdder& adder,
                                              nQSTAT100::tStatus2& status) {
    if (!_hasStrategy(status, kCommitLine)) return;
    // Zero means the route needs no operation; nothing is added and no error is raised.
    if (mStrategy->expectsControlOperations(status) == 0) return;
    const nQRTL100::tControlOperation operation = mStrategy->getCommitControlOperation(status);
    // The getter returns a value even when it fails, so the status decides whether the operation
    // may be added.
    if (status.isNotFatal()) adder.add(operation, status);
}

// Mirrors the commit side, with the same rule that a route expecting no operations adds nothing.
void tRouteExpert::addUncommitControlOperations(tControlOperationAdder& adder,
                                                nQSTAT100::tStatus2& status) {
    if (!_hasStrategy(status, kUncommitLine)) return;
    if (mStrategy->expectsControlOperations(status) == 0) return;
    const nQRTL100::tControlOperation operation = mStrategy->getUncommitControlOperation(status);
    if (status.isNotFatal()) adder.add(operation, status);
}

// ---- tOutputRouteExpert -------------------------------------------------------------------

tOutputRouteExpert::~tOutputRouteExpert() = default;

nQEXP200::iAttribute* tOutputRouteExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                          nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    // An unknown ID gives null without an error, so the caller can go on to ask another expert.
    // The pointer refers to a member and lives as long as this expert.
    return mOutputTerminals.getID() == id ? &mOutputTerminals : nullptr;
}

void tOutputRouteExpert::exportAttributes(nQOBJ100::iObjectWriter& writer,
                                          nQSTAT100::tStatus2& status) {
    // Writes what the user asked for, not the coerced list, which exportSignal may have rewritten
    // with qualified names.
    mOutputTerminals.exportUserDesiredValue(writer, status);
}

// Adds up to two operations: first the one for the special terminal, if exportSignal met it, then
// the one for the ordinary route.
void tOutputRouteExpert::addCommitControlOperations(tControlOperationAdder& adder,
                                                    nQSTAT100::tStatus2& status) {
    if (!_hasStrategy(status, kCommitLine)) return;
    if (mTerminalOperation.expectsControlOperation(status) != 0) {
        const nQRTL100::tControlOperation operation =
            mTerminalOperation.getCommitControlOperation(status);
        if (status.isNotFatal()) adder.add(operation, status);
    }
    // Called whether or not the terminal had an operation. If the terminal's step failed, the base
    // method sees the fatal status and adds nothing.
    tRouteExpert::addCommitControlOperations(adder, status);
}

void tOutputRouteExpert::addUncommitControlOperations(tControlOperationAdder& adder,
                                                      nQSTAT100::tStatus2& status) {
    if (!_hasStrategy(status, kUncommitLine)) return;
    if (mTerminalOperation.expectsControlOperation(status) != 0) {
        const nQRTL100::tControlOperation operation =
            mTerminalOperation.getUncommitControlOperation(status);
        if (status.isNotFatal()) adder.add(operation, status);
    }
    // The terminal's operation precedes the route's here as well; uncommit does not reverse the
    // commit order.
    tRouteExpert::addUncommitControlOperations(adder, status);
}

void tOutputRouteExpert::initialize(nQOBJ100::tObject* taskFacade,
                                    nQRTX220::iTerminalUtilities* utilities,
                                    const nQOBJ100::tGUID* device,
                                    nQATTR100::tAttributeID attributeID,
                                    iRouteSpecifierStrategyParamBlock* parameterBlock,
                                    nQSTAT100::tStatus2& status) {
    // This method begins the initialization itself and therefore calls _initialize below; going
    // through the base initialize would begin it a second time.
    if (!mInit.begin(status, kSourceFile, kOutputInitializedTwiceLine)) return;
    tInitializationScope scope(mInit, status);
    mOutputTerminals.checkAllocation(status);
    mOutputTerminals.setID(attributeID);
    tRouteExpert::_initialize(taskFacade, utilities, device, parameterBlock, status);
    // mStrategy may be null after a failure, so it must not be used past this point on a fatal
    // status.
    if (status.isFatal()) return;
    mOutputTerminals.setOwner(ownerOf(taskFacade));
    mStrategy->attachAttributeToDestination(static_cast<int32_t>(attributeID), status);
    if (status.isFatal()) return;
    // The task facade has to provide a second interface, the settings manager, for the terminal
    // operation. A facade without it ends in kErrWrongClass.
    auto* manager = nQOBJ100::checkedCast<nQRTX220::iPrimitiveSettingsManager>(taskFacade);
    if (manager == nullptr) {
        nQVELR100::mergeCode(status, nQVELR100::kErrWrongClass);
        return;
    }
    mTerminalOperation.initialize(*manager, status);
    mTerminalOperation.setDefaultDevice(_device(), status);
    mTerminalOperation.setWhatToDo(0, status);
}

// Splits the listed output terminals in two: the special one goes to mTerminalOperation, the
// others become destinations of the ordinary route. With "", "PFI0" and the special terminal
// listed, the attribute keeps two qualified names and the route gets one destination.
void tOutputRouteExpert::exportSignal(const tName& source, uint32_t modifiers,
                                      nQSTAT100::tStatus2& status, const tName* specialTerminal) {
    checkName(source, kExportSourceLine, status);
    if (!_hasStrategy(status, kExportSourceLine) ||
        !_hasTerminalUtilities(status, kExportSourceLine))
        return;

    // A reference to the attribute's own list, so the attribute must not be changed until the loop
    // is done; new names are gathered in separate lists.
    const tNameList& listed = mOutputTerminals.getCoercedValue(status);
    tNameList kept;
    tNameList destinations;
    bool specialMet = false;
    for (const tName& name : listed) {
        if (status.isFatal()) break;
        if (name.empty()) continue;
        std::u16string qualified;
        mTerminalUtilities->qualifyTerminalName(name, _device(), qualified, status);
        try {
            // The special terminal is kept too: it leaves only the destinations, not the attribute
            // the user reads back.
            kept.emplace_back(std::move(qualified));
        } catch (const std::bad_alloc&) {
            allocationFailed(kKeptListLine, status);
            break;
        }
        // The comparison goes through the utilities because one terminal can be written in several
        // ways, with or without its device.
        if (specialTerminal != nullptr &&
            mTerminalUtilities->isSameTerminal(name, *specialTerminal, _device(), status) != 0) {
            mTerminalOperation.setTerminal(*specialTerminal, status);
            specialMet = true;
            // Skipping the destination list keeps the special terminal from being routed twice.
            continue;
        }
        try {
            destinations.push_back(kept.back());
        } catch (const std::bad_alloc&) {
            allocationFailed(kDestinationListLine, status);
            break;
        }
    }
    // Empty entries leave the attribute, and the names it keeps are device-qualified.
    if (status.isNotFatal() && differ(kept, mOutputTerminals.peekCoercedValue()))
        mOutputTerminals.setCoercedValue(kept, status);

    // When the special terminal is no longer listed, release gives up what an earlier export may
    // have set up for it.
    if (specialMet)
        mTerminalOperation.compile(status);
    else
        mTerminalOperation.release(status);
    // Runs in either case and stops by itself on a fatal status, so errors from the loop also keep
    // the route from being compiled.
    tRouteExpert::setRoute(source, destinations, modifiers, status);
}

// ---- tInputRouteExpert --------------------------------------------------------------------

tInputRouteExpert::tInputRouteExpert(nQOBJ100::tObject* taskFacade,
                                     nQRTX220::iTerminalUtilities* utilities,
                                     const nQOBJ100::tGUID* device,
                                     nQATTR100::tAttributeID sourceAttributeID,
                                     iRouteSpecifierStrategyParamBlock* parameterBlock,
                                     nQSTAT100::tStatus2& status, uint32_t onboardClockAllowed)
    : mSource(sourceAttributeID), mOnboardClockAllowed(onboardClockAllowed) {
    initialize(taskFacade, utilities, device, parameterBlock, status);
    // A failed initialization may have left no strategy, so the attribute cannot be attached to
    // it.
    if (status.isFatal()) return;
    mSource.setOwner(ownerOf(taskFacade));
    mStrategy->attachAttributeToSource(static_cast<int32_t>(sourceAttributeID), status);
    // Closes the initialization again, now that attaching the attribute may have changed the
    // status since initialize returned.
    _closeInitialization(status);
}

tInputRouteExpert::~tInputRouteExpert() = default;

nQEXP200::iAttribute* tInputRouteExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                         nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    return mSource.getID() == id ? &mSource : nullptr;
}

void tInputRouteExpert::exportAttributes(nQOBJ100::iObjectWriter& writer,
                                         nQSTAT100::tStatus2& status) {
    mSource.exportUserDesiredValue(writer, status);
}

// Answers true on a fatal status, whatever the source is, so callers that act on the answer must
// check the status as well.
bool tInputRouteExpert::isOnboardClockSelected(nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return true;
    const tName& source = mSource.getCoercedValue(status);
    // With the onboard clock not allowed, an empty name or "OnboardClock" is an ordinary source
    // and gets no special treatment.
    if (mOnboardClockAllowed == 0) return false;
    return source == u"" || source == u"OnboardClock";
}

// True for the onboard names when they are allowed, otherwise when the coerced source and the
// default are the same terminal.
bool tInputRouteExpert::isDefaultSource(nQSTAT100::tStatus2& status) {
    if (isOnboardClockSelected(status)) return true;
    if (!_hasTerminalUtilities(status, kCachedDefaultLine)) return false;
    const tName* reference = &mSource.getDefaultValue();
    // A nonzero change word means routeSource has already qualified the source, so the default is
    // qualified too before the two are compared.
    if (mSource.getChangeWord() != 0) {
        // The default is qualified once and then reused; an empty cache means it has not been done
        // yet.
        if (mCachedDefault.empty()) {
            std::u16string qualified;
            mTerminalUtilities->qualifyTerminalName(mSource.getDefaultValue(), _device(), qualified,
                                                    status);
            mCachedDefault = tName(std::move(qualified));
            checkName(mCachedDefault, kCachedDefaultLine, status);
        }
        reference = &mCachedDefault;
    }
    const tName& source = mSource.getCoercedValue(status);
    return mTerminalUtilities->isSameTerminal(source, *reference, _device(), status) != 0;
}

// Rewrites the coerced source with its device-qualified name, and leaves the attribute alone when
// it already has that form.
void tInputRouteExpert::qualifySource(nQSTAT100::tStatus2& status) {
    if (!_hasTerminalUtilities(status, kRouteSourceLine)) return;
    const tName& source = mSource.getCoercedValue(status);
    std::u16string qualified;
    mTerminalUtilities->qualifyTerminalName(source, _device(), qualified, status);
    if (status.isNotFatal() && !(source == qualified)) {
        // A separate name carries the new value, as source refers to the attribute that is about
        // to be overwritten.
        const tName copy(std::move(qualified));
        mSource.setCoercedValue(copy, status);
    }
}

// Routes the attribute's source to the destination. The source is handed to the strategy only when
// needed, while destination, modifiers and flag are set and compiled on every call.
void tInputRouteExpert::routeSource(const tName& destination, uint32_t modifiers,
                                    nQSTAT100::tStatus2& status) {
    checkName(destination, kRouteSourceLine, status);
    if (status.isFatal() || !_hasStrategy(status, kRouteSourceLine)) return;
    // The source is handed over if it has not been routed since its change word was last zero, or
    // if setRoute has put another source into the strategy.
    if (mSource.getChangeWord() == 0 || mDirty != 0) {
        // The empty name and "OnboardClock" stand for the default source.
        if (isOnboardClockSelected(status) && status.isNotFatal()) {
            const tName defaultSource = mSource.getDefaultValue();
            mSource.setCoercedValue(defaultSource, status);
        }
        // The strategy gets the name before it is qualified, and only then does the attribute take
        // the qualified form.
        mStrategy->setSource(mSource.getCoercedValue(status), status);
        qualifySource(status);
        if (status.isNotFatal()) {
            // Marked as done only on success; after a failure the next call hands the source over
            // again.
            mSource.setChangeWord(1);
            mDirty = 0;
        }
    }
    mStrategy->setDestination(destination, status);
    mStrategy->setSignalModifiers(modifiers, status);
    mStrategy->setErrorOnIdenticalTerminals(1, status);
    mStrategy->compile(status);
}

// ---- tPolarityInputRouteExpert ------------------------------------------------------------

template <class tPolarity>
tPolarityInputRouteExpert<tPolarity>::tPolarityInputRouteExpert(
    nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
    const nQOBJ100::tGUID* device, nQATTR100::tAttributeID sourceAttributeID,
    nQATTR100::tAttributeID polarityAttributeID, iRouteSpecifierStrategyParamBlock* parameterBlock,
    nQSTAT100::tStatus2& status, uint32_t onboardClockAllowed)
    : tInputRouteExpert(taskFacade, utilities, device, sourceAttributeID, parameterBlock, status,
                        onboardClockAllowed),
      mPolarity(polarityAttributeID) {
    // The base constructor may have failed and left no strategy to attach the polarity to.
    if (status.isFatal()) return;
    mPolarity.setOwner(ownerOf(taskFacade));
    mStrategy->attachAttributeToPolarity(static_cast<int32_t>(polarityAttributeID), status);
    // A further close, because the polarity was attached after the base constructor had closed the
    // initialization.
    _closeInitialization(status);
}

template <class tPolarity>
tPolarityInputRouteExpert<tPolarity>::~tPolarityInputRouteExpert() = default;

template <class tPolarity>
nQEXP200::iAttribute* tPolarityInputRouteExpert<tPolarity>::getAttributePtr(
    nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    // The polarity is tried first and any other ID goes to the source's expert, so both attributes
    // can be reached through one call.
    if (mPolarity.getID() == id) return &mPolarity;
    return tInputRouteExpert::getAttributePtr(id, status);
}

template <class tPolarity>
void tPolarityInputRouteExpert<tPolarity>::exportAttributes(nQOBJ100::iObjectWriter& writer,
                                                            nQSTAT100::tStatus2& status) {
    mPolarity.exportUserDesiredValue(writer, status);
    tInputRouteExpert::exportAttributes(writer, status);
}

// The template's members are defined in this source file, so only the edge and level forms
// instantiated here can be linked from elsewhere.
template class tPolarityInputRouteExpert<nQATTR100::tEdge>;
template class tPolarityInputRouteExpert<nQATTR100::tLevel>;

// ---- tEdgeInvertableInputRouteExpert ------------------------------------------------------

tEdgeInvertableInputRouteExpert::tEdgeInvertableInputRouteExpert(
    nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
    const nQOBJ100::tGUID* device, nQATTR100::tAttributeID sourceAttributeID,
    nQATTR100::tAttributeID polarityAttributeID, iRouteSpecifierStrategyParamBlock* parameterBlock,
    nQSTAT100::tStatus2& status, uint32_t onboardClockAllowed)
    : tPolarityInputRouteExpert(taskFacade, utilities, device, sourceAttributeID,
                                polarityAttributeID, parameterBlock, status, onboardClockAllowed) {}

tEdgeInvertableInputRouteExpert::~tEdgeInvertableInputRouteExpert() = default;

void tEdgeInvertableInputRouteExpert::routeSourceWithPolarity(const tName& destination,
                                                              nQSTAT100::tStatus2& status) {
    checkName(destination, kEdgeRouteSourceLine, status);
    if (status.isFatal()) return;
    const int32_t edge = mPolarity.getCoercedValue(status);
    // A falling edge is routed inverted, so the receiver can keep acting on the rising one; any
    // other value passes unchanged.
    routeSource(destination, edge == kEdgeFalling ? kSignalInverted : kSignalUnchanged, status);
}

// Routes a source given by the caller, but with this expert's own polarity. The source attribute
// does not take part in the route.
void tEdgeInvertableInputRouteExpert::setRouteWithPolarity(const tName& source,
                                                           const tName& destination,
                                                           nQSTAT100::tStatus2& status) {
    checkName(destination, kEdgeSetRouteLine, status);
    if (status.isFatal()) return;
    const int32_t edge = mPolarity.getCoercedValue(status);
    setRoute(source, destination, edge == kEdgeFalling ? kSignalInverted : kSignalUnchanged,
             status);
    // Qualifies the expert's source attribute, not the source argument, so that it reads the same
    // as after routeSource.
    qualifySource(status);
}

// ---- tLevelInvertableInputRouteExpert -----------------------------------------------------

tLevelInvertableInputRouteExpert::tLevelInvertableInputRouteExpert(
    nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
    const nQOBJ100::tGUID* device, nQATTR100::tAttributeID sourceAttributeID,
    nQATTR100::tAttributeID polarityAttributeID, iRouteSpecifierStrategyParamBlock* parameterBlock,
    nQSTAT100::tStatus2& status, uint32_t invertFlag, uint32_t onboardClockAllowed)
    : tPolarityInputRouteExpert(taskFacade, utilities, device, sourceAttributeID,
                                polarityAttributeID, parameterBlock, status, onboardClockAllowed),
      mInvertFlag(invertFlag) {}

tLevelInvertableInputRouteExpert::~tLevelInvertableInputRouteExpert() = default;

uint32_t tLevelInvertableInputRouteExpert::_exchanged(uint32_t modifiers) const {
    // With the flag set, kSignalInverted turns into kSignalUnchanged and any other value into
    // kSignalInverted, so further modifier bits do not survive the exchange.
    if (mInvertFlag == 0) return modifiers;
    return modifiers == kSignalInverted ? kSignalUnchanged : kSignalInverted;
}

void tLevelInvertableInputRouteExpert::setRoute(const tName& source, const tName& destination,
                                                uint32_t modifiers, nQSTAT100::tStatus2& status) {
    // The base method is named explicitly; an unqualified call would come back to this override.
    tRouteExpert::setRoute(source, destination, _exchanged(modifiers), status);
}

void tLevelInvertableInputRouteExpert::routeSource(const tName& destination, uint32_t modifiers,
                                                   nQSTAT100::tStatus2& status) {
    tInputRouteExpert::routeSource(destination, _exchanged(modifiers), status);
}

// Combines two inversions, the low level and the invert flag. A low level alone is routed
// inverted; with the flag set as well the two cancel and the modifiers are 0.
void tLevelInvertableInputRouteExpert::routeSourceWithPolarity(const tName& destination,
                                                               nQSTAT100::tStatus2& status) {
    checkName(destination, kLevelRouteSourceLine, status);
    if (status.isFatal()) return;
    const int32_t level = mPolarity.getCoercedValue(status);
    uint32_t modifiers = level == kLevelLow ? kSignalInverted : kSignalUnchanged;
    if (mInvertFlag != 0) modifiers = modifiers < kSignalInverted ? kSignalInverted : 0;
    // Calls the input expert directly, since the flag is already applied; this class's own
    // routeSource would apply it a second time and undo it.
    tInputRouteExpert::routeSource(destination, modifiers, status);
}

}  // namespace nQVELX100

/*
 * Turns the timing, buffer and transfer attributes of a correlated digital task into checked
 * values on the device node and a compiled stream builder. initialize must succeed first: it makes
 * the two clock routes, finds the node and the capabilities, and applies the board's attribute
 * row. compile then drops unused subdevices, lets the channel group agree, checks the static or
 * the clocked case and replaces the stream builder when that case has changed. The device node is
 * the shared state: the group writes values with user-set flags, the checks fill in what the user
 * left open, and later checks read the results. A negative status ends the sequence.
 */
#include "qmiox/cdio/tCDIODeviceExpert.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <new>
#include <vector>

#include "qexp/getDefaultContinuousBufferSize.h"
#include "qmior/newInstanceAs.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmior/tRangeErrorDescription.h"
#include "qmiox/cdio/tCDIOChannelExpert.h"
#include "qmiox/cdio/tCDIOChannelGroup.h"
#include "qmiox/cdio/tCDIOImmedDigSettingsBuilder.h"
#include "qmiox/cdio/tCDIOLineTree.h"
#include "qmiox/dio/newReported.h"
#include "qmiox/iRouteSpecifierStrategy.h"
#include "qmiox/sleepTimeMilliseconds.h"
#include "qmiox/tModelAttributeInitializerTable.h"
#include "qmiox/terminalNames.h"
#include "qobj/tClass.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tCDIODeviceExpert, tMIODigDeviceExpert, nQEXP200::iTimingExpert,
                          nQEXP200::iControlProviderExpert)

namespace {

constexpr const char* kSource = tCDIODeviceExpert::kSourceFile;
// The stream builders are created by name through the class registry, so their headers are not
// needed here.
constexpr const char* kInputBuilderClass = "nQVELX100::tCDIOInputStreamSettingsBuilder";
constexpr const char* kOutputBuilderClass = "nQVELX100::tCDIOOutputStreamSettingsBuilder";
// One below the 32-bit maximum, which is the value a continuous count saturates to.
constexpr uint64_t kLargestFiniteSamples = 0xFFFFFFFEull;

using nQVELR100::nQGLORN_1_0::tConflictingAttributesStatusDescription;
using nQVELR100::nQGLORN_1_0::tGenericStatusDescription;

// The recorded line is the one inside this helper, not the caller's, because __LINE__ expands
// here.
template <class T>
T* make(nQSTAT100::tStatus2& status) {
    return newReported<T>(status, kSource, __LINE__);
}

// Not the opposite of isAtDefault: for an attribute in the unset state, which the constructor
// gives, both answer false.
bool isUserSet(const nQEXP200::tAttributeBase& attribute) {
    return attribute.getState() == nQEXP200::iAttribute::kStateRequested;
}
bool isAtDefault(const nQEXP200::tAttributeBase& attribute) {
    return attribute.getState() == nQEXP200::iAttribute::kStateDefault;
}

// 0x100000005 becomes 5, so callers that can meet a larger continuous count test for it before
// calling this.
uint32_t low32(uint64_t value) { return static_cast<uint32_t>(value & 0xFFFFFFFFu); }

// A new object of a registered class, seen as a T; -89000 for another class.
template <class T>
T* newOfClass(const char* className, nQSTAT100::tStatus2& status) {
    // With a status that has already failed nothing is created, and the caller gets null.
    if (status.code < 0) return nullptr;
    int32_t code = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(className, code);
    if (cls == nullptr) {
        // A class can be missing without a negative code. It then gets kErrWrongClass, since a
        // code of 0 would let the caller go on with null.
        nQVELR100::setError(status, code < 0 ? code : nQVELR100::kErrWrongClass, kSource,
                            __LINE__);
        return nullptr;
    }
    T* object = newInstanceAs<T>(*cls, code);
    if (code < 0) nQVELR100::setError(status, code, kSource, __LINE__);
    return object;
}

// A builder made through its class is destroyed through it as well; plain delete is the fallback
// when the object reports no class. Null is accepted because compile also calls this after a
// failed creation.
void deleteThroughClass(nQDIGX100::iDigStreamBuilder* builder) {
    if (builder == nullptr) return;
    auto* object = static_cast<nQOBJ100::tObject*>(builder);
    int32_t code = 0;
    if (nQOBJ100::tClass* cls = object->getClass(code); cls != nullptr)
        cls->deleteInstance(object, code);
    else
        delete object;
}

}  // namespace

// The one list behind the constructor, initialize and getAttributePtr. An attribute missing here
// is not set to unset, gets no owner and is not found by its id. The array size must match the
// entries: a larger one would leave null pointers that the loops dereference.
std::array<nQEXP200::tAttributeBase*, 17> tCDIODeviceExpert::_allAttributes() {
    return {&m6252, &m8970, &m4625, &m8754, &m8880, &m6253, &m8971, &m5203, &m8881,
            &m8882, &m4935, &m4864, &m4880, &m4932, &m12540, &m8980, &m8981};
}

tCDIODeviceExpert::tCDIODeviceExpert() {
    for (nQEXP200::tAttributeBase* attribute : _allAttributes())
        attribute->setState(nQEXP200::iAttribute::kStateUnset);
}

// The routes hold raw pointers to the terminal utilities, so they go first. The parameter block,
// also passed to them raw, is a member and outlives this body.
tCDIODeviceExpert::~tCDIODeviceExpert() {
    mExportRoute.reset();
    mSourceRoute.reset();
    mTerminalUtilities.reset();
}

// ---- parts ---------------------------------------------------------------------------------

nQDIGX100::tDigDeviceCapabilities* tCDIODeviceExpert::_createDeviceCapabilities(
    nQSTAT100::tStatus2& status) {
    // Parts that come from make are released with plain delete in the matching destroy method. The
    // channel expert and the stream builders come from the class registry instead.
    return make<tCDIODeviceCapabilities>(status);
}
void tCDIODeviceExpert::_destroyDeviceCapabilities(
    nQDIGX100::tDigDeviceCapabilities* capabilities) {
    delete capabilities;
}
nQDIGX100::iImmedDigSettingsBuilder* tCDIODeviceExpert::_createImmedSettingsBuilder(
    nQSTAT100::tStatus2& status) {
    return make<tCDIOImmedDigSettingsBuilder>(status);
}
void tCDIODeviceExpert::_destroyImmedSettingsBuilder(
    nQDIGX100::iImmedDigSettingsBuilder* builder) {
    delete builder;
}
nQDIGX100::tDigChannelExpert* tCDIODeviceExpert::_createChannelExpert(
    nQSTAT100::tStatus2& status) {
    return newOfClass<tCDIOChannelExpert>(tCDIOChannelExpert::kClassName, status);
}
nQDIGX100::tLineTree* tCDIODeviceExpert::_createLineTree(nQSTAT100::tStatus2& status) {
    return make<tCDIOLineTree>(status);
}
void tCDIODeviceExpert::_destroyLineTree(nQDIGX100::tLineTree* tree) { delete tree; }
nQDIGX100::tChannelGroup* tCDIODeviceExpert::_createChannelGroup(nQSTAT100::tStatus2& status) {
    // This group's compile writes the agreed transfer values from which the checks below start.
    return make<tCDIOChannelGroup>(status);
}
void tCDIODeviceExpert::_destroyChannelGroup(nQDIGX100::tChannelGroup* group) { delete group; }
nQDIGX100::iDigStreamBuilder* tCDIODeviceExpert::_createInputStreamBuilder(
    nQSTAT100::tStatus2& status) {
    // Also called by _createClockedBuilder when the task's group is an input group.
    return newOfClass<nQDIGX100::iDigStreamBuilder>(kInputBuilderClass, status);
}

// ---- initialize ----------------------------------------------------------------------------

void tCDIODeviceExpert::initialize(nQEXP200::iTaskFacade& facade,
                                   nCFGDB::IcfgdbObjectEZPtr configuration,
                                   nQSTAT100::tStatus2& status) {
    // A stored construction status is merged first. If it is negative, the base's initialize is
    // not entered; a positive one does not stop the work by itself.
    if (mConstruction.code != 0) nQVELR100::mergeStatus(status, mConstruction);
    if (status.code < 0) return;
    tMIODigDeviceExpert::initialize(facade, std::move(configuration), status);
    // isInitialized is tested besides the status because the steps below use the capabilities and
    // the line tree without null tests.
    if (status.code < 0 || !isInitialized()) return;
    // The owner is set before the row functions at the end receive this object as their attribute
    // provider.
    for (nQEXP200::tAttributeBase* attribute : _allAttributes())
        attribute->setOwner(&facade);

    nQRTX220::iPrimitiveSettingsManager* runtime = findTaskRuntime(facade, status);
    if (runtime == nullptr) return;
    mTerminalUtilities = createRuntimeTerminalUtilities(*runtime, status);
    if (status.code < 0) return;

    // Filled before the routes are made, since both are given its address and not a copy.
    mDevice = getDeviceCapabilities()->getDeviceGUIDRef();
    try {
        // One parameter block and one terminal utilities object serve both routes. This object
        // owns them and the routes get raw pointers.
        mParameterBlock = std::make_unique<tRTXRouteSpecifierStrategyParamBlock>();
        mSourceRoute = std::make_unique<tEdgeInvertableInputRouteExpert>(
            &facade, mTerminalUtilities.get(), &mDevice, 6226, 4865, mParameterBlock.get(),
            status, 0);
        mExportRoute = std::make_unique<tOutputRouteExpert>();
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
        return;
    }
    mExportRoute->initialize(&facade, mTerminalUtilities.get(), &mDevice, 5731,
                             mParameterBlock.get(), status);
    if (status.code < 0) return;

    auto* node = nQOBJ100::checkedCast<tCDIODeviceNode>(
        static_cast<nQOBJ100::tObject*>(getLineTree()->getDeviceNodeRef()));
    mCapabilities = nQOBJ100::checkedCast<tCDIODeviceCapabilities>(
        static_cast<nQOBJ100::tObject*>(getDeviceCapabilities()));
    if (node == nullptr || mCapabilities == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSource, __LINE__);
        return;
    }
    // Set only after both casts have succeeded, so a null node tells compile that initialize did
    // not get this far.
    mNode.reset(node);

    const nQVELRLP100::tDeviceModelRecord* model = mCapabilities->getDeviceModelRecord();
    const tAttributeInitializerFunction* row =
        model != nullptr ? findModelAttributeInitializers(*model) : nullptr;
    // A board model without a row is no error; its attributes stay as they are.
    if (row == nullptr) return;
    auto& provider = static_cast<nQEXP200::iAttributeProvider&>(*this);
    // Either entry of the row may be null. The timing entry is skipped when the device entry has
    // failed.
    if (row[kCDIODevice] != nullptr) row[kCDIODevice](provider, status);
    if (status.code >= 0 && row[kCDIOTiming] != nullptr) row[kCDIOTiming](provider, status);
}

// ---- compile -------------------------------------------------------------------------------

void tCDIODeviceExpert::compile(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    _setCompileMark(1);
    nQDIGX100::tLineTree* tree = getLineTree();
    tCDIODeviceNode* node = mNode.get();
    // Tested once here because the steps below dereference all four without further tests.
    if (node == nullptr || mSourceRoute == nullptr || mExportRoute == nullptr ||
        getStreamBuilder() == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return;
    }

    std::vector<nQDIGX100::tSubdeviceNode*> unused;
    try {
        unused = tree->getUnusedSubdevices();
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
        return;
    }
    // Both builders let go of a subdevice before the tree removes it. In the other order they
    // would be handed references to nodes already taken out of the tree.
    for (nQDIGX100::tSubdeviceNode* subdevice : unused) {
        getImmedSettingsBuilder()->removeSubdevice(*subdevice, status);
        getStreamBuilder()->removeSubdevice(*subdevice, status);
    }
    tree->removeUnusedSubdevices(status);

    nQDIGX100::iDigControlProviderExpert& controlProvider = *getControlProviderExpert();
    controlProvider.onDeviceCompile(status);
    controlProvider.registerControlProvider(static_cast<nQEXP200::iControlProviderExpert&>(*this),
                                            1, 1, status);

    nQDIGX100::tChannelGroup& group = *getChannelGroup();
    // Must come before group.compile, which picks its field table by the direction, and before the
    // checks, which ask _isInputGroup.
    group.setDirection(getChannelType() == nQDIGX100::kChannelTypeOutput ? 1 : 0);
    group.compile(status);
    _verifyOutputLines(status);
    if (status.code < 0) return;

    // 0 stands for static and 1 for clocked timing; compared with node->mode below to see whether
    // the present builder still fits.
    uint32_t mode = 0;
    if (m4935.getCoercedValue(status) == kStaticTiming) {
        // This sample mode is refused in both branches, each with its own code. The routes are
        // still released after the error, while _verifyStaticTransfer returns at once.
        if (m4864.getCoercedValue(status) == kHWTimedSinglePoint)
            _reportWithTiming(kErrStaticHWTSP, __LINE__, status);
        // A static task uses neither route, so a strategy left by an earlier clocked compile is
        // released. A route is marked dirty even when it has no strategy. The casts give both list
        // elements one type, which the loop needs to deduce the list.
        for (tRouteExpert* route : {static_cast<tRouteExpert*>(mSourceRoute.get()),
                                    static_cast<tRouteExpert*>(mExportRoute.get())}) {
            if (iRouteSpecifierStrategy* strategy = route->getStrategy()) strategy->release(status);
            route->setDirty(1);
        }
        _verifyStaticTransfer(status);
    } else {
        if (m4864.getCoercedValue(status) == kHWTimedSinglePoint)
            _reportWithTiming(kErrClockedHWTSP, __LINE__, status);
        _verifyClockedTiming(status);
        mode = 1;
    }
    // After a failed check the present builder and node->mode stay as they are.
    if (status.code < 0) return;

    // A builder whose set-up failed is never compiled again: the next compile replaces it.
    if (node->mode != mode || !mBuilderSetUp) {
        // The new builder is made before the old one is touched, so a failed creation leaves the
        // old builder in place.
        nQDIGX100::iDigStreamBuilder* builder = mode == 0 ? _createStreamBuilder(status)
                                                          : _createClockedBuilder(status);
        if (status.code < 0 || builder == nullptr) {
            // Null without an error code still gets one; otherwise compile would return as if it
            // had succeeded.
            if (status.code >= 0)
                nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
            deleteThroughClass(builder);
            return;
        }
        // A failure while the outgoing builder withdraws its settings is dropped, so it cannot
        // stop the change to the new one.
        nQSTAT100::tStatus2 ignored;
        getStreamBuilder()->removeAllSettingsFromRuntime(ignored);
        _replaceStreamBuilder(builder);
        // Stored before the builder's initialize is known to succeed. If that fails, the modes
        // match on the next compile, and only the false mBuilderSetUp makes it create another
        // builder.
        node->mode = mode;
        builder->initialize(*getTaskFacade(), controlProvider, *getDeviceCapabilities(), *tree,
                            group, status);
        mBuilderSetUp = status.code >= 0;
    }

    // Comes after the checks because they may still change the mechanism and conditions held in
    // the node. The settings and stream builders compile last, on the final values.
    group.setCoercedAndMarkVerified(status);
    getImmedSettingsBuilder()->compile(status);
    getStreamBuilder()->compile(status);
}

nQDIGX100::iDigStreamBuilder* tCDIODeviceExpert::_createClockedBuilder(
    nQSTAT100::tStatus2& status) {
    // Input goes through the creation method above, while the output builder is created by name
    // here.
    if (_isInputGroup()) return _createInputStreamBuilder(status);
    return newOfClass<nQDIGX100::iDigStreamBuilder>(kOutputBuilderClass, status);
}

// A missing group counts as input, just as direction 0 does.
bool tCDIODeviceExpert::_isInputGroup() const {
    const nQDIGX100::tChannelGroup* group = getChannelGroup();
    return group == nullptr || group->getDirection() == 0;
}

// Takes the caller's line so that the error points at the failed check rather than at this helper.
void tCDIODeviceExpert::_reportWithTiming(int32_t code, uint32_t line,
                                          nQSTAT100::tStatus2& status) {
    // The values for the description are read with a separate status, so a failed read cannot take
    // the place of the error being reported. The other reports in this class do the same.
    nQSTAT100::tStatus2 scratch;
    tConflictingAttributesStatusDescription description;
    description.addConflictingEnumAttribute(4935, m4935.getCoercedValue(scratch));
    description.addConflictingU64Attribute(6252, m6252.getCoercedValue(scratch));
    nQVELR100::setError(status, code, kSource, line, &description);
}

// Static timing permits programmed I/O alone. A mechanism the user left open is changed to it,
// whatever the channels agreed on; a requested one must already be equal to it.
void tCDIODeviceExpert::_verifyStaticTransfer(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tCDIODeviceNode& node = *mNode.get();
    const bool input = _isInputGroup();
    // A reference into the node, so the assignment below changes what the builders and later
    // checks see.
    uint32_t& mechanism = input ? node.inputTransferMechanism : node.outputTransferMechanism;
    const uint32_t userSet = input ? node.inputMechanismUserSet : node.outputMechanismUserSet;
    if (userSet == 0) mechanism = kProgrammedIO;
    if (mechanism != kProgrammedIO) {
        nQSTAT100::tStatus2 scratch;
        tConflictingAttributesStatusDescription description;
        description.addConflictingEnumAttribute(4935, m4935.getCoercedValue(scratch));
        description.addConflictingEnumAttribute(input ? 8803 : 8806,
                                                static_cast<int32_t>(mechanism));
        nQVELR100::setError(status, kErrStaticTransfer, kSource, __LINE__, &description);
        return;
    }
    // Still needed for a static task, because a wait mode requested by the user is refused there.
    _verifyWaitMode(status);
}

// ---- clocked checks ------------------------------------------------------------------------

uint32_t tCDIODeviceExpert::_fifoDepth() const {
    // Without a record the depth is 0. Half of it, (0 + 1) / 2, is then 0 too, and no sample count
    // lies below that.
    const nQVELRLP100::tModelCDIORecord* record =
        mCapabilities != nullptr ? mCapabilities->getCDIORecord() : nullptr;
    return record != nullptr ? record->fifoDepth : 0;
}

// Works from the board to the numbers: ports, clock source, channels, routes, transfer and buffer,
// sample count, rate. The wait mode comes last because it depends on the buffer size stored in the
// node on the way.
void tCDIODeviceExpert::_verifyClockedTiming(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tCDIODeviceNode& node = *mNode.get();
    const nQVELRLP100::tDeviceModelRecord* model = mCapabilities->getDeviceModelRecord();
    const nQVELRLP100::tModelCDIORecord* cdio = mCapabilities->getCDIORecord();
    if (model == nullptr || cdio == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return;
    }

    // Every port of the task must be clocked-capable.
    for (const auto& subdevice : getLineTree()->getSubdevices()) {
        const uint32_t port = subdevice->getPortNumber();
        // Stays false unless the port's record says otherwise, so a port number past the end of
        // the list, or a board without a list, is refused.
        bool clocked = false;
        if (model->staticDIO != nullptr && model->staticDIO->ports != nullptr) {
            uint32_t index = 0;
            // The list ends with a null pointer and carries no count. A port number is a position
            // in it: port 2 is the third record.
            for (auto* record = model->staticDIO->ports; *record != nullptr; ++record, ++index)
                if (index == port) {
                    clocked = (*record)->clockedCapable != 0;
                    break;
                }
        }
        if (clocked) continue;
        std::u16string lineName;
        // The first line's name stands for the whole port in the error; a subdevice without lines
        // gives an empty name.
        if (!subdevice->getLines().empty()) {
            auto* line = nQOBJ100::checkedCast<tCDIOLineNode>(
                static_cast<nQOBJ100::tObject*>(subdevice->getLines().front().get()));
            if (line == nullptr) {
                nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSource, __LINE__);
                return;
            }
            lineName = line->getName();
        }
        tGenericStatusDescription description;
        description.addGUIDItem(mDevice);
        addTextReportItem(description, 108, lineName);
        nQVELR100::setError(status, kErrPortNotClocked, kSource, __LINE__, &description);
        return;
    }
    // The sample clock needs a source of its own.
    if (mSourceRoute->isDefaultSource(status)) {
        nQVELR100::setError(status, kErrNoSampleClockSource, kSource, __LINE__);
        return;
    }
    // Also catches a failure inside isDefaultSource that came back as false.
    if (status.code < 0) return;

    const bool input = _isInputGroup();
    // One terminal serves both routes: the source route feeds it and the export route sends its
    // signal on.
    const tName& clock =
        terminalName(input ? kTerminalDISampleClock : kTerminalDOSampleClock);
    if (input) {
        std::vector<nQDIGX100::tDigChannelExpert*> channels;
        try {
            channels = getChannelExperts();
        } catch (const std::bad_alloc&) {
            nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
            return;
        }
        // Each input channel must have a non-zero coerced value of attribute 6288, and the first
        // zero ends the check with an error. Output channels are not asked.
        for (nQDIGX100::tDigChannelExpert* channel : channels) {
            nQEXP200::iAttribute* found = channel->queryChannelAttributePtr(6288, status);
            if (status.code < 0) return;
            auto* attribute = nQOBJ100::checkedCast<nQEXP200::tAttribute<uint32_t>>(
                static_cast<nQOBJ100::tObject*>(found));
            if (attribute == nullptr) {
                nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSource, __LINE__);
                return;
            }
            const uint32_t value = attribute->getCoercedValue(status);
            if (value != 0) continue;
            nQSTAT100::tStatus2 scratch;
            tConflictingAttributesStatusDescription description;
            description.addConflictingEnumAttribute(4935, m4935.getCoercedValue(scratch));
            description.addConflictingU32Attribute(6288, value);
            nQVELR100::setError(status, kErrChannelNotClocked, kSource, __LINE__, &description);
            return;
        }
    }
    mSourceRoute->routeSourceWithPolarity(clock, status);
    mExportRoute->exportSignal(clock, kSignalUnchanged, status, nullptr);
    if (input) {
        _verifyInputTransfer(status);
        // Read after the transfer check, which may itself choose the size when the attribute is at
        // its default.
        if (status.code >= 0) node.bufferSize = m6252.getCoercedValue(status);
    } else {
        _verifyOutputTransfer(status);
        if (status.code >= 0) node.bufferSize = m6253.getCoercedValue(status);
    }
    if (status.code < 0) return;

    // A finite task's samples per channel.
    const int32_t sampleMode = m4864.getCoercedValue(status);
    if (sampleMode == kFinite) {
        // The user's own figure is tested, not the coerced one: 1 and 4294967294 pass, 0 and
        // 4294967295 fail. Other sample modes skip this range.
        const uint64_t requested = m4880.getUserDesiredValue();
        if (requested < 1 || requested > kLargestFiniteSamples) {
            nQVELR100::nQGLORN_1_0::tContinuousRangeErrorDescription<uint64_t> description(
                requested, 4880, 1, kLargestFiniteSamples, status);
            nQVELR100::setError(status, kErrSamplesOutOfRange, kSource, __LINE__, &description);
            return;
        }
    }
    node.sampleMode = static_cast<uint32_t>(sampleMode);
    // A continuous task's count can exceed 32 bits; it saturates instead of wrapping to a few
    // samples.
    const uint64_t samples = m4880.getCoercedValue(status);
    // A continuous count of 5000000000 is stored as 4294967295; keeping just its low 32 bits would
    // give 705032704.
    node.samplesPerChannel =
        samples > 0xFFFFFFFFu && sampleMode != kFinite ? 0xFFFFFFFFu : low32(samples);

    // The rate against the direction's maximum, once.
    const double maximum = input ? cdio->maximumInputRate : cdio->maximumOutputRate;
    const double rate = m4932.getCoercedValue(status);
    // A maximum of 0 turns the comparison off. The warning is set only on a status of exactly 0,
    // so it replaces neither an error nor an earlier warning.
    if (maximum != 0.0 && rate > maximum && status.code == 0)
        nQVELR100::setWarning(status, kWarnRateAboveMaximum, kSource, __LINE__);
    node.sampleRate = rate;
    // Both values are stored whatever the direction; no user-set flag goes with them.
    node.inputValue8980 = m8980.getCoercedValue(status);
    node.outputValue8981 = m8981.getCoercedValue(status);

    if (status.code < 0) return;
    // Relies on the buffer size and sample mode stored above.
    _verifyWaitMode(status);
    if (status.code < 0) return;
    // Reached only when all the checks have passed, so a failed compile does not set these change
    // words.
    for (nQEXP200::tAttributeBase* attribute : std::initializer_list<nQEXP200::tAttributeBase*>{
             &m4935, &m4864, &m4880, &m12540, &m6252, &m8970, &m6253, &m8971, &m5203, &m4625,
             &m4932, &m8980, &m8981})
        attribute->setChangeWord(1);
}

void tCDIODeviceExpert::_verifyInputTransfer(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tCDIODeviceNode& node = *mNode.get();
    // A provisional choice. _verifyInputBuffer may still turn it into programmed I/O for a buffer
    // of 0, so the mechanism is read from the node only after that call.
    if (node.inputMechanismUserSet == 0) node.inputTransferMechanism = kDMA;
    _verifyInputBuffer(status);
    if (status.code < 0) return;

    // Rounded up, so a depth of 5 gives 3, and 2047 and 2048 both give 1024.
    const uint32_t halfFIFO = (_fifoDepth() + 1) / 2;
    const uint64_t samples = m4880.getCoercedValue(status);
    const uint32_t mechanism = node.inputTransferMechanism;
    uint32_t& condition = node.inputRequestCondition;
    // With the condition left open, DMA takes 10241. Other mechanisms take 10237 only if the count
    // reaches half the FIFO: at depth 2048, 1024 samples keep 10237 and 1000 samples get 10241.
    if (node.inputConditionUserSet == 0) {
        if (mechanism == kDMA) {
            condition = 10241;
        } else {
            condition = 10237;
            if (samples < halfFIFO) condition = 10241;
        }
    } else if (mechanism == kInterrupts && condition == 10237 && samples < halfFIFO) {
        // A condition set by the user is overruled in two cases: interrupts with 10237 and too few
        // samples to reach half the FIFO, and DMA in a finite task. In other cases it stands.
        condition = 10241;
    } else if (mechanism == kDMA && m4864.getCoercedValue(status) == kFinite) {
        condition = 10241;
    }
    // 10252 alone sets the flag; any other value of the attribute clears it.
    node.overwriteAllowed = m4625.getCoercedValue(status) == 10252 ? 1 : 0;
}

void tCDIODeviceExpert::_verifyOutputTransfer(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tCDIODeviceNode& node = *mNode.get();
    // Provisional, as for input: a user-set buffer of 0 changes it to programmed I/O when the
    // mechanism was left open.
    if (node.outputMechanismUserSet == 0) node.outputTransferMechanism = kDMA;
    _verifyOutputBuffer(status);
    if (status.code < 0) return;

    const uint32_t depth = _fifoDepth();
    // A non-zero value of 8805 ties the task to the FIFO: neither the buffer nor a finite sample
    // count may exceed its depth, and 10158 is refused for attribute 5203. At depth 2048 a buffer
    // of 2048 passes and 2049 fails.
    if (node.outputValue8805 != 0) {
        const uint64_t buffer = m6253.getCoercedValue(status);
        if (status.code >= 0 && buffer > depth) {
            tGenericStatusDescription description;
            description.addU32Item(141, depth);
            addU64ReportItem(description, 100, buffer, status);
            nQVELR100::setError(status, kErrOnboardBufferTooLarge, kSource, __LINE__,
                                &description);
        }
        // Each test is guarded by the status, so the first error found is the one reported.
        if (status.code >= 0 && m5203.getCoercedValue(status) == 10158)
            nQVELR100::setError(status, kErrOnboardRegeneration, kSource, __LINE__);
        const uint64_t samples = m4880.getCoercedValue(status);
        if (status.code >= 0 && m4864.getCoercedValue(status) == kFinite &&
            low32(samples) > depth) {
            tGenericStatusDescription description;
            description.addU32Item(141, depth);
            addU64ReportItem(description, 48, samples, status);
            nQVELR100::setError(status, kErrOnboardBufferTooLarge, kSource, __LINE__,
                                &description);
        }
    }
    node.regenerationAllowed = m5203.getCoercedValue(status) == 10097 ? 1 : 0;
    // Must follow the buffer check, which may have changed the mechanism: a task moved to
    // programmed I/O there gets 10239 here instead of 10242.
    if (node.outputConditionUserSet == 0)
        node.outputRequestCondition = node.outputTransferMechanism == kDMA ? 10242 : 10239;
}

// Puts both sides of the conflict into one error, so the user sees the mechanism together with the
// buffer size that does not suit it.
void tCDIODeviceExpert::_reportBufferAndTransfer(nQEXP200::tAttribute<uint64_t>& buffer,
                                                 nQATTR100::tAttributeID mechanismID,
                                                 uint32_t mechanism,
                                                 nQSTAT100::tStatus2& status) {
    nQSTAT100::tStatus2 scratch;
    tConflictingAttributesStatusDescription description;
    description.addConflictingEnumAttribute(mechanismID, static_cast<int32_t>(mechanism));
    description.addConflictingU64Attribute(buffer.getID(), buffer.getCoercedValue(scratch));
    nQVELR100::setError(status, kErrBufferAndTransfer, kSource, __LINE__, &description);
}

// A size of 0 and programmed I/O go together. Size 0 selects programmed I/O when the user left the
// mechanism open and is an error with any other requested mechanism. A non-zero size with
// programmed I/O is an error as well. The mechanism is a reference into the node, so the selection
// takes effect there.
void tCDIODeviceExpert::_verifyBuffer(nQEXP200::tAttribute<uint64_t>& buffer,
                                      nQATTR100::tAttributeID mechanismID, uint32_t& mechanism,
                                      uint32_t userSet, nQSTAT100::tStatus2& status) {
    const uint64_t size = buffer.getCoercedValue(status);
    if (status.code < 0) return;
    if (size == 0) {
        if (userSet == 0)
            mechanism = kProgrammedIO;
        else if (mechanism != kProgrammedIO)
            _reportBufferAndTransfer(buffer, mechanismID, mechanism, status);
    } else if (mechanism == kProgrammedIO) {
        _reportBufferAndTransfer(buffer, mechanismID, mechanism, status);
    }
}

void tCDIODeviceExpert::_verifyInputBuffer(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tCDIODeviceNode& node = *mNode.get();
    // A size still at its default is chosen to suit the task; otherwise it is checked against the
    // mechanism and left unchanged. The caller must have settled the mechanism first.
    if (isAtDefault(m6252)) return _chooseInputBufferSize(status);
    _verifyBuffer(m6252, 8803, node.inputTransferMechanism, node.inputMechanismUserSet, status);
}

void tCDIODeviceExpert::_verifyOutputBuffer(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tCDIODeviceNode& node = *mNode.get();
    if (isAtDefault(m6253)) return _chooseOutputBufferDefaults(status);
    _verifyBuffer(m6253, 8806, node.outputTransferMechanism, node.outputMechanismUserSet, status);
}

void tCDIODeviceExpert::_chooseInputBufferSize(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    const tCDIODeviceNode& node = *mNode.get();
    uint64_t size = 0;
    // Programmed I/O keeps the size at 0, the one size that _verifyBuffer accepts with it.
    if (node.inputTransferMechanism != kProgrammedIO) {
        const uint64_t requested = m4880.getCoercedValue(status);
        const bool finite = m4864.getCoercedValue(status) == kFinite;
        // A continuous count beyond 32 bits keeps its size rather than wrapping around.
        size = !finite && requested > 0xFFFFFFFFu ? 0xFFFFFFFFu : low32(requested);
        if (!finite) {
            // A continuous task takes the larger of its count and a default, which is 10000 while
            // the rate is at its default and follows from the rate otherwise. A count of 500 then
            // becomes 10000, while 20000 stays. A finite task keeps its count.
            const uint64_t continuous =
                isAtDefault(m4932)
                    ? 10000
                    : nQMEX200::getDefaultContinuousBufferSize(m4932.getCoercedValue(status));
            if (continuous > size) size = continuous;
        }
        // Lower bound for any buffered input: a finite task of 10 samples gets a buffer of 34.
        if (size < 34) size = 34;
    }
    // _verifyClockedTiming later reads this coerced value back into the node's buffer size.
    m6252.setCoercedValue(size, status);
}

void tCDIODeviceExpert::_chooseOutputBufferDefaults(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tCDIODeviceNode& node = *mNode.get();
    const uint64_t samples = m4880.getCoercedValue(status);
    // Reset on entry because the node outlives a compile, and the early returns below would
    // otherwise keep the previous decision.
    node.outputFromFIFOOnly = 0;
    node.fifoOnlySamples = samples;
    const uint64_t buffer = m6253.getCoercedValue(status);
    if (node.outputTransferMechanism == kProgrammedIO) {
        // The mechanism is programmed I/O here only if the user asked for it, since the caller has
        // put DMA in place of an open one. That is why a non-zero buffer is an error and not
        // adjusted.
        if (buffer != 0) _reportBufferAndTransfer(m6253, 8806, node.outputTransferMechanism, status);
        return;
    }
    // A default of 0 becomes 1000, and the comparisons with the FIFO below are skipped.
    if (buffer == 0) {
        m6253.setCoercedValue(1000, status);
        return;
    }
    // The rest applies only while attribute 5203 is 10158; with other values the default size
    // stands unchecked.
    if (m5203.getCoercedValue(status) != 10158) return;
    const uint32_t depth = _fifoDepth();
    const uint32_t halfFIFO = (depth + 1) / 2;
    // A finite task whose samples all fit into the FIFO skips the threshold test: at depth 2048,
    // 2048 samples qualify and 2049 do not.
    if (m4864.getCoercedValue(status) == kFinite && samples <= depth) {
        node.outputFromFIFOOnly = 1;
        node.fifoOnlySamples = samples;
        return;
    }
    // The smallest buffer the request condition permits: half the depth for 10239, the whole depth
    // for 10242, and no limit for other conditions.
    const uint32_t threshold = node.outputRequestCondition == 10239   ? halfFIFO
                               : node.outputRequestCondition == 10242 ? depth
                                                                      : 0;
    const uint32_t mechanism = node.outputTransferMechanism;
    // DMA and USB bulk transfers are exempt from the threshold, whatever the buffer size.
    if (mechanism == kDMA || mechanism == kUSBBulk || buffer >= threshold) return;
    // A condition the user left open is lowered rather than refused. At depth 2048 with 10242 the
    // threshold is 2048: a buffer of 1500 moves the condition to 10239, while 1000 is below half
    // the FIFO and fails.
    if (node.outputConditionUserSet == 0 && buffer >= halfFIFO) {
        node.outputRequestCondition = 10239;
        return;
    }
    tGenericStatusDescription description;
    description.addU32Item(100, threshold);
    nQVELR100::setError(status, kErrBufferBelowCondition, kSource, __LINE__, &description);
}

void tCDIODeviceExpert::_verifyWaitMode(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tCDIODeviceNode& node = *mNode.get();
    const bool input = _isInputGroup();
    // References to the attributes of the group's direction, so the coerced value set at the end
    // lands in the right member.
    auto& waitMode = input ? m8754 : m8881;
    auto& sleepTime = input ? m8880 : m8882;
    const uint32_t sleepMs = sleepTimeMilliseconds(sleepTime.getCoercedValue(status));
    const bool isStatic = m4935.getCoercedValue(status) == kStaticTiming;
    if (isUserSet(waitMode)) {
        // A requested wait mode needs a clocked task with a buffer. The error lists timing, sample
        // mode and buffer size, because any of them may be what the user has to change.
        if (isStatic || node.bufferSize == 0) {
            nQSTAT100::tStatus2 scratch;
            tConflictingAttributesStatusDescription description;
            description.addConflictingEnumAttribute(waitMode.getID(),
                                                    waitMode.getCoercedValue(scratch));
            description.addConflictingEnumAttribute(4935, m4935.getCoercedValue(scratch));
            description.addConflictingEnumAttribute(4864, static_cast<int32_t>(node.sampleMode));
            description.addConflictingU64Attribute(input ? 6252 : 6253, node.bufferSize);
            nQVELR100::setError(status, kErrWaitModeWithoutBuffer, kSource, __LINE__,
                                &description);
            return;
        }
        node.waitMode = static_cast<uint32_t>(waitMode.getCoercedValue(status));
        node.sleepTimeMs = sleepMs;
    } else if (!isStatic && node.bufferSize != 0) {
        // The choice when the user made none: sleep, also written back to the attribute so that a
        // query agrees with the node. A static or unbuffered task leaves the node's wait mode and
        // sleep time as they were.
        node.waitMode = kWaitSleep;
        node.sleepTimeMs = sleepMs;
        waitMode.setCoercedValue(kWaitSleep, status);
    }
}

// ---- queries and exports -------------------------------------------------------------------

nQOBJ100::tObject* tCDIODeviceExpert::queryExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                                           nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    // The cast through iTimingExpert picks that base's path to tObject among the several bases of
    // this class, so the caller receives the object as seen through the interface it asked for.
    if (interfaceClass.isSameClass(nQEXP200::iTimingExpert::getInterfaceClass()))
        return static_cast<nQOBJ100::tObject*>(static_cast<nQEXP200::iTimingExpert*>(this));
    return tMIODigDeviceExpert::queryExpertInterface(interfaceClass, status);
}

// The first channel's type decides for the whole task. Ids of the other direction are passed to
// the base, as is every id while the task has no channels.
nQEXP200::iAttribute* tCDIODeviceExpert::queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                                 nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    nQDIGX100::tDigChannelExpert* first = nullptr;
    try {
        const std::vector<nQDIGX100::tDigChannelExpert*> channels = getChannelExperts();
        // The vector is local, but it holds plain pointers, so the channel taken from it stays
        // usable after the block ends.
        if (!channels.empty()) first = channels.front();
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
        return nullptr;
    }
    if (first != nullptr) {
        // A channel's type is 0 for input, 1 for output.
        if (first->getChannelType() == 0) {
            switch (id) {
                case 4625: return &m4625;
                case 6252: return &m6252;
                case 8754: return &m8754;
                case 8880: return &m8880;
                case 8970: return &m8970;
                default: break;
            }
        } else {
            switch (id) {
                case 5203: return &m5203;
                case 6253: return &m6253;
                case 8881: return &m8881;
                case 8882: return &m8882;
                case 8971: return &m8971;
                default: break;
            }
        }
    }
    return tMIODigDeviceExpert::queryDeviceAttributePtr(id, status);
}

// Finds the attributes of both directions, unlike queryDeviceAttributePtr. The order decides who
// answers: the source route, the export route, the list of this class and then the base.
nQEXP200::iAttribute* tCDIODeviceExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                         nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    // The routes are null until initialize has made them, so a query before that passes on to the
    // attributes.
    if (mSourceRoute)
        if (nQEXP200::iAttribute* found = mSourceRoute->getAttributePtr(id, status)) return found;
    if (mExportRoute)
        if (nQEXP200::iAttribute* found = mExportRoute->getAttributePtr(id, status)) return found;
    for (nQEXP200::tAttributeBase* attribute : _allAttributes())
        if (attribute->getID() == id) return attribute;
    return tMIODigDeviceExpert::getAttributePtr(id, status);
}

// Answers null without setting an error, as reservedTimingQuery3 does.
nQOBJ100::tObject* tCDIODeviceExpert::reservedTimingQuery0(nQSTAT100::tStatus2&) {
    return nullptr;
}
// The form with a name finds nothing for any id and sets no error.
nQEXP200::iAttribute* tCDIODeviceExpert::queryTimingAttributePtr(nQATTR100::tAttributeID,
                                                                 const tName&,
                                                                 nQSTAT100::tStatus2&) {
    return nullptr;
}
// The routes come first, as in getAttributePtr, but then just the seven timing attributes are
// searched. An unknown id gives null and is not passed to the base.
nQEXP200::iAttribute* tCDIODeviceExpert::queryTimingAttributePtr(nQATTR100::tAttributeID id,
                                                                 nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    if (mSourceRoute)
        if (nQEXP200::iAttribute* found = mSourceRoute->getAttributePtr(id, status)) return found;
    if (mExportRoute)
        if (nQEXP200::iAttribute* found = mExportRoute->getAttributePtr(id, status)) return found;
    for (nQEXP200::tAttributeBase* attribute : std::initializer_list<nQEXP200::tAttributeBase*>{
             &m4935, &m4864, &m4880, &m4932, &m8980, &m8981, &m12540})
        if (attribute->getID() == id) return attribute;
    return nullptr;
}
nQOBJ100::tObject* tCDIODeviceExpert::reservedTimingQuery3(nQSTAT100::tStatus2&) {
    return nullptr;
}
void tCDIODeviceExpert::reservedTimingOperation4(nQSTAT100::tStatus2&) {}

// Writes what the user asked for, not the values compile settled on; the routes write theirs
// first.
void tCDIODeviceExpert::exportTimingAttributes(nQOBJ100::iObjectWriter& writer,
                                               nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mSourceRoute) mSourceRoute->exportAttributes(writer, status);
    if (mExportRoute) mExportRoute->exportAttributes(writer, status);
    for (nQEXP200::iAttribute* attribute : std::initializer_list<nQEXP200::iAttribute*>{
             &m4935, &m4864, &m4880, &m4932, &m12540, &m8980, &m8981})
        attribute->exportUserDesiredValue(writer, status);
}

// Covers buffer, wait and transfer attributes of both directions and then the base's own; the
// timing ones are left to exportTimingAttributes.
void tCDIODeviceExpert::exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                               nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    for (nQEXP200::iAttribute* attribute : std::initializer_list<nQEXP200::iAttribute*>{
             &m6252, &m4625, &m8754, &m8880, &m6253, &m8971, &m5203, &m8881, &m8882})
        attribute->exportUserDesiredValue(writer, status);
    tMIODigDeviceExpert::exportDeviceAttributes(writer, status);
}

// Only the two routes take part, the source before the export. A route that does not exist yet is
// skipped.
void tCDIODeviceExpert::addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mSourceRoute) mSourceRoute->addCommitControlOperations(adder, status);
    if (mExportRoute) mExportRoute->addCommitControlOperations(adder, status);
}
// The routes are handled at commit and uncommit, so start and stop add no operations.
void tCDIODeviceExpert::addStartOperations(tAdder&, nQSTAT100::tStatus2&) {}
void tCDIODeviceExpert::addStopOperations(tAdder&, nQSTAT100::tStatus2&) {}
// Keeps the order of commit, source route and then export route, rather than reversing it.
void tCDIODeviceExpert::addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mSourceRoute) mSourceRoute->addUncommitControlOperations(adder, status);
    if (mExportRoute) mExportRoute->addUncommitControlOperations(adder, status);
}

}  // namespace nQVELX100

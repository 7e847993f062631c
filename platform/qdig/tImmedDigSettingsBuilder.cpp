/*
 * Turns each port of the line tree that has lines into immediate settings held by the task's
 * runtime, and keeps a record of each in mPorts. After initialize, every compile updates the ports
 * already recorded and adds the new ones. The same records drive the commit and uncommit lists,
 * the lookup and the removal, so a port is recorded only once the runtime has accepted its
 * settings.
 */
#include "qdig/tImmedDigSettingsBuilder.h"

#include <new>

#include "qdig/iDigControlProviderExpert.h"
#include "qdig/qdigStatus.h"
#include "qdig/tChannelGroup.h"
#include "qdig/tDigDeviceCapabilities.h"
#include "qdig/tLineTree.h"
#include "qrtl/tControlOperation.h"
#include "qrtl/tEnvironmentID.h"
#include "qrtx2/iPrimitiveSettingsManager.h"

namespace nQDIGX100 {
namespace {

constexpr const char* kSource = "qdig/tImmedDigSettingsBuilder";
// The immediate settings run on the kernel side.
constexpr uint32_t kKernelEnvironment = 2;
constexpr uint32_t kCommitCode = 1;
constexpr uint32_t kUncommitCode = 4;

}  // namespace

nQOBJ100::tClassIDWord iImmedDigSettingsBuilder::kClassIDWord =
    &iImmedDigSettingsBuilder::kClassIDWord;
void* iImmedDigSettingsBuilder::___CPPKRLDynamicCast(const void* classID) {
    return nQOBJ100::castThroughBases<iImmedDigSettingsBuilder, nQOBJ100::tObject>(this, classID);
}

QOBJ_DEFINE_CLASS_FRAME(tImmedDigSettingsBuilder, iImmedDigSettingsBuilder,
                        nQEXP200::iControlProviderExpert)

tImmedDigSettingsBuilder::tImmedDigSettingsBuilder() = default;
// Frees the settings still recorded but does not take them out of the runtime; that is the work of
// removeAllSettingsFromRuntime.
tImmedDigSettingsBuilder::~tImmedDigSettingsBuilder() = default;

void tImmedDigSettingsBuilder::initialize(nQEXP200::iTaskFacade& facade,
                                          iDigControlProviderExpert& controlProvider,
                                          tDigDeviceCapabilities& capabilities, tLineTree& tree,
                                          tChannelGroup& group, nQSTAT100::tStatus2& status) {
    if (!mOnce.begin(status, kSource, __LINE__)) return;
    journal("tImmedDigSettingsBuilder::initialize");
    mRuntime = nQOBJ100::checkedCast<nQRTX220::iPrimitiveSettingsManager>(&facade);
    if (mRuntime == nullptr) setDigError(status, kErrWrongClass, kSource, __LINE__);
    // The pointers are stored and the lists registered only when the facade did offer a runtime.
    if (status.code >= 0) {
        mCapabilities = &capabilities;
        mTree = &tree;
        mGroup = &group;
        mControlProvider = &controlProvider;
        _setupControlProviderExpert(controlProvider, status);
    }
    // Reached on failure too, so every begin that let the call in is matched by an end that sees
    // the final status.
    mOnce.end(status);
}

// The device compile that comes before ended every registration.
void tImmedDigSettingsBuilder::compile(nQSTAT100::tStatus2& status) {
    if (!mOnce.check(status, kSource, __LINE__)) return;
    journal("tImmedDigSettingsBuilder::compile");
    _setupControlProviderExpert(*mControlProvider, status);
    for (const auto& subdevice : mTree->getSubdevices()) {
        // A port without lines gets no settings. If it had some from an earlier compile they stay
        // until removeSubdevice.
        if (subdevice->getLines().empty()) continue;
        _compilePort(*subdevice, status);
        // Ports handled before the failure stay recorded and in the runtime.
        if (status.code < 0) return;
    }
}

void tImmedDigSettingsBuilder::_compilePort(tSubdeviceNode& subdevice,
                                            nQSTAT100::tStatus2& status) {
    // Points into mPorts, so it may be used only until the vector grows; the update branch returns
    // before that.
    tPort* port = nullptr;
    for (auto& each : mPorts)
        if (each.subdevice == &subdevice) port = &each;
    // Owns new settings until they are recorded, so every early return frees them.
    std::unique_ptr<nQDIGR110::tImmedDigSettings> made;
    nQDIGR110::tImmedDigSettings* settings = port != nullptr ? port->settings.get() : nullptr;
    if (settings == nullptr) {
        made.reset(_createNewSettings(status));
        if (!made) return setDigError(status, kErrAllocationFailed, kSource, __LINE__);
        settings = made.get();
        // Chosen only at creation; a later update keeps the mode. Without a group the port counts
        // as input.
        settings->mode = mGroup != nullptr && mGroup->getDirection() != 0
                             ? nQDIGR110::kModeStaticWrite
                             : nQDIGR110::kModeStaticRead;
    }
    settings->port = subdevice.getPortNumber();
    settings->lineMask = subdevice.getLineMask();
    settings->tristate = subdevice.getTristateMask();
    std::string supervisor;
    std::string primitiveTypeName;
    uint32_t value = 0;
    try {
        // A copy, because the call takes the name by reference and an override may change it; the
        // member must stay as set.
        primitiveTypeName = mPrimitiveTypeName;
        supervisor = _populateIDAndAdditionalSettings(
            *settings, subdevice, tLineIterator(&subdevice), mCapabilities->getDeviceGUIDRef(),
            primitiveTypeName, value, status);
        // An override may leave the name empty without an error, and the port then gets the
        // user-mode supervisor.
        if (status.code >= 0 && supervisor.empty()) supervisor = _getUserModeSupervisorName(status);
    } catch (const std::bad_alloc&) {
        setDigError(status, kErrAllocationFailed, kSource, __LINE__);
    }
    if (status.code < 0) return;
    nQRTL100::tEnvironmentID environment(kKernelEnvironment, 0, status);
    if (status.code < 0) return;
    // An update keeps the primitive ID and does not pass the supervisor on.
    if (port != nullptr) {
        mRuntime->updateSettings(*settings, environment, 0, status);
        return;
    }
    try {
        // Room is made before the runtime is touched, so the push_back at the end cannot throw and
        // leave settings in the runtime without a record.
        mPorts.reserve(mPorts.size() + 1);
    } catch (const std::bad_alloc&) {
        return setDigError(status, kErrAllocationFailed, kSource, __LINE__);
    }
    const uint32_t id = mRuntime->reservePrimitiveID(status);
    if (status.code < 0) return;
    nQSTAT100::tStatus2 setStatus;
    settings->setRuntimePrimitiveID(id, setStatus);
    mRuntime->addSettings(*settings, supervisor.c_str(), environment, status);
    if (status.code < 0) {
        // The ID is given back under a status of its own, so the caller still sees the error from
        // addSettings.
        nQSTAT100::tStatus2 ignored;
        mRuntime->releasePrimitiveID(id, ignored);
        return;
    }
    subdevice.setKernelModeImmediatePrimitiveID(id);
    mPorts.push_back({&subdevice, std::move(made), id});
}

// Drops the record whatever the runtime answers; the loop in removeAllSettingsFromRuntime depends
// on this to end.
void tImmedDigSettingsBuilder::_removePort(std::size_t index, nQSTAT100::tStatus2& status) {
    tPort& port = mPorts[index];
    nQRTL100::tEnvironmentID environment(kKernelEnvironment, 0, status);
    mRuntime->removeSettings(port.primitiveID, environment, status);
    mRuntime->releasePrimitiveID(port.primitiveID, status);
    port.subdevice->setKernelModeImmediatePrimitiveID(tSubdeviceNode::kNoPrimitiveID);
    // Must come last: it destroys the settings and ends the life of the reference used above.
    mPorts.erase(mPorts.begin() + static_cast<long>(index));
}

void tImmedDigSettingsBuilder::removeSubdevice(tSubdeviceNode& subdevice,
                                               nQSTAT100::tStatus2& status) {
    if (!mOnce.check(status, kSource, __LINE__)) return;
    for (std::size_t i = 0; i < mPorts.size(); ++i)
        if (mPorts[i].subdevice == &subdevice) return _removePort(i, status);
}

// Before a successful initialize there is nothing to remove, and this is no error. Ports go from
// last to first, so no erase has to shift the others.
void tImmedDigSettingsBuilder::removeAllSettingsFromRuntime(nQSTAT100::tStatus2& status) {
    if (!mOnce.isReady()) return;
    while (!mPorts.empty()) _removePort(mPorts.size() - 1, status);
}

// The builder keeps ownership. The pointer survives growth of mPorts, since the settings sit on
// the heap, but not the port's removal.
const nQDIGR110::tImmedDigSettings* tImmedDigSettingsBuilder::findSettings(
    const tSubdeviceNode& subdevice) const {
    for (const auto& port : mPorts)
        if (port.subdevice == &subdevice) return port.settings.get();
    return nullptr;
}

// The caller takes ownership. An override may return a derived settings class.
nQDIGR110::tImmedDigSettings* tImmedDigSettingsBuilder::_createNewSettings(
    nQSTAT100::tStatus2& status) {
    return newOrReport<nQDIGR110::tImmedDigSettings>(status, kSource, __LINE__);
}

std::string tImmedDigSettingsBuilder::_populateIDAndAdditionalSettings(
    nQDIGR110::tImmedDigSettings& settings, tSubdeviceNode& subdevice, tLineIterator,
    nQOBJ100::tGUID device, std::string& primitiveTypeName, uint32_t&,
    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return {};
    nQRTL100::tGeneralIdentifier identifier(
        device, primitiveTypeName, static_cast<int32_t>(subdevice.getPortNumber()), status);
    if (status.code < 0) return {};
    settings.identifier = identifier;
    // The assignment reports a lack of memory by this mark only, so it has to be turned into a
    // status here.
    if (settings.identifier.isAllocationFailed()) {
        setDigError(status, kErrAllocationFailed, kSource, __LINE__);
        return {};
    }
    return _getUserModeSupervisorName(status);
}

// Uses the same test as the mode in _compilePort, so that a static write gets the writer's
// supervisor; change both together.
std::string tImmedDigSettingsBuilder::_getUserModeSupervisorName(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return {};
    return mGroup != nullptr && mGroup->getDirection() != 0 ? nQDIGR110::kImmedDigWriterSupName
                                                            : nQDIGR110::kImmedDigReaderSupName;
}

void tImmedDigSettingsBuilder::_setupControlProviderExpert(
    iDigControlProviderExpert& controlProvider, nQSTAT100::tStatus2& status) {
    controlProvider.registerControlProvider(*this, 0, 1, status);
}

// One operation per recorded port, in the order the ports were first added; nothing is added
// before a compile has recorded one.
void tImmedDigSettingsBuilder::addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    for (const auto& port : mPorts) adder.add({port.primitiveID, kCommitCode}, status);
}
void tImmedDigSettingsBuilder::addStartOperations(tAdder&, nQSTAT100::tStatus2&) {}
void tImmedDigSettingsBuilder::addStopOperations(tAdder&, nQSTAT100::tStatus2&) {}
// Runs in the same order as the commit, not in reverse.
void tImmedDigSettingsBuilder::addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) {
    for (const auto& port : mPorts) adder.add({port.primitiveID, kUncommitCode}, status);
}

}  // namespace nQDIGX100

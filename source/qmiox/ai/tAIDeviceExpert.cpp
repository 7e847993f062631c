/*
 * Builds the parts that serve a device's analog input and then answers for them. initialize
 * creates them in order of dependence, from the model record and hardware configuration to the
 * digitizer, timing expert and settings managers, and returns early on a failed status. Channels
 * are made and removed by the digitizer, in step with those of a parent expert if one is set,
 * while timing analysis goes to the child experts. queryExpertInterface hands out parts that this
 * object still owns. The destructor releases them in an explicit order and finalizes the hardware
 * last.
 */
#include "qmiox/ai/tAIDeviceExpert.h"

#include <new>

#include "qexp/iChannelTaskFacade.h"
#include "qexp/iSupportedSyncStrategies.h"
#include "qexp/iTimingExpert.h"
#include "qexp/iWaitForNextSampleClockExpert.h"
#include "qmior/createBrokered.h"
#include "qmior/getCfgdbU32Property.h"
#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/tAIChannelExpert.h"
#include "qmiox/ai/tAIDigitizerSubExpert.h"
#include "qmiox/classIDMatcher.h"
#include "qmiox/tAIDeviceExpertAttributeHash.h"
#include "qmiox/tModelAttributeInitializerTable.h"
#include "qmiox/tWaitForNextSampleClockExpert.h"
#include "qrtx2/iPrimitiveSettingsManager.h"
#include "qsig/tAccessoryControlOperationSequence.h"
#include "qsig/tSynchronousScanningMaster.h"

namespace nQVELX100 {

// The cast answers the object for its own class; then, in this order, the tObject,
// iDeviceExpert, terminal-provider and control-provider casts, then the capabilities part.
QVELRU_DEFINE_CLASS_FRAME(tAIDeviceExpert, nQOBJ100::tObject, nQEXP200::iDeviceExpert,
                          nQMEX200::iTerminalProviderExpert, nQEXP200::iControlProviderExpert,
                          iCapsProvider)

namespace {

using nQVELRLP100::tModelAIClassTable;

// Follows the model to one class name through a pointer to member, so one function serves every
// entry of the table. A null link on the way, or a null entry, gives an empty string, and callers
// can pass the result on without a null test.
const char* classAt(const nQVELRLP100::tDeviceModelRecord* model,
                    const char* tModelAIClassTable::*entry) {
    if (model == nullptr || model->analogInput == nullptr || model->analogInput->classes == nullptr)
        return "";
    const char* name = model->analogInput->classes->*entry;
    return name != nullptr ? name : "";
}

}  // namespace

tAIDeviceExpert::tAIDeviceExpert() = default;

tAIDeviceExpert::~tAIDeviceExpert() {
    // This only points into the object that mBufferInputFlavorOwner holds, so it is cleared before
    // the owner frees that object.
    mBufferInputFlavor = nullptr;
    mBufferInputFlavorOwner.reset();
    mInputFlavor.reset();
    mAccessorySequence.reset();
    mDigitizer.reset();
    // The timing expert keeps the terminal utilities, so it goes before them.
    mTimingExpert.reset();
    mTerminalUtilities.reset();
    mRetriever.reset();
    mDMAExpert.reset();
    mWaitForNextSampleClock.reset();
    // Finalized after the parts above are gone. A destructor has no caller to report to, so the
    // result goes into a local status and is dropped.
    if (mHardware) {
        nQSTAT100::tStatus2 ignored;
        mHardware->finalize(ignored);
    }
    mHardware.reset();
}

// Gate of the methods that work on what initialize has built. The reported location is this one
// line, whichever method was called too early.
bool tAIDeviceExpert::_ready(nQSTAT100::tStatus2& status) const {
    return mInit.check(status, kSourceFile, kNotInitializedLine);
}

// ---- initialize -----------------------------------------------------------------------------

void tAIDeviceExpert::initialize(nQEXP200::iTaskFacade& facade,
                                 nCFGDB::IcfgdbObjectEZPtr configuration,
                                 nQSTAT100::tStatus2& status) {
    // A second call ends here, before it can replace parts that other objects already point to.
    if (!mInit.begin(status, kSourceFile, kSecondInitializeLine)) return;
    tInitializationScope scope(mInit, status);
    // The attribute map over the seven attributes.
    mMap.initialize(tAIDeviceExpertAttributeHash::getInstance(), &facade, status);
    // The casts give the list a single element type. The status is tested before each
    // registration, so none follows a failed one, and the test after the loop catches a failure of
    // the last. queryDeviceAttributePtr looks attributes up in this map.
    for (nQEXP200::tAttributeBase* attribute : {static_cast<nQEXP200::tAttributeBase*>(&m6252),
                                                static_cast<nQEXP200::tAttributeBase*>(&m8970),
                                                static_cast<nQEXP200::tAttributeBase*>(&m4625),
                                                static_cast<nQEXP200::tAttributeBase*>(&m8754),
                                                static_cast<nQEXP200::tAttributeBase*>(&m8880),
                                                static_cast<nQEXP200::tAttributeBase*>(&m8903),
                                                static_cast<nQEXP200::tAttributeBase*>(&m8985)}) {
        if (status.code < 0) return;
        mMap.registerAttribute(*attribute, status);
    }
    if (status.code < 0) return;
    mFacade = &facade;
    mConfiguration = configuration;
    // Any nonzero property counts as 1: a stored 4 gives mDeviceFlag 1. This has to come before
    // _initializeSettingsManagers, which copies the flag into the tap settings.
    if (getCfgdbU32Property(mConfiguration, kDeviceFlagProperty, status) != 0) mDeviceFlag = 1;
    if (status.code < 0) return;
    // The runtime's two answers go to the terminal utilities unchanged.
    auto* runtime = findTaskRuntime(facade, status);
    if (runtime == nullptr) return;
    mTerminalUtilities = createRuntimeTerminalUtilities(*runtime, status);
    if (status.code < 0) return;
    mModel = findDeviceModel(mConfiguration, status);
    if (status.code < 0) return;
    // The steps below dereference the configuration, so a null one has to end here.
    if (!mConfiguration) {
        nQVELR100::setCode(status, nQVELR100::kErrNullPointer);
        return;
    }
    mHardware = openHardwareConfiguration(*mConfiguration.get(), kSourceFile, status);
    if (status.code < 0) return;
    // Fills mDevice, which the device name, the timing expert and the settings identifiers need
    // later. The call answers with an HRESULT, so a failure has to be carried over into the
    // status.
    const HRESULT guidResult = mConfiguration->getDeviceGUID(&mDevice);
    if (FAILED(guidResult)) {
        setCfgdbFailure(status, guidResult, kSourceFile, 0);
        return;
    }
    _createCalibrationDataRetriever(status);
    if (status.code < 0) return;
    // A store figure below the reserved bytes has no room left, not 4 GB.
    const uint32_t memory = getCfgdbU32Property(mConfiguration, kOnboardMemoryProperty, status);
    if (status.code < 0) return;
    const auto* dataPath = mModel->analogInput != nullptr ? mModel->analogInput->dataPath : nullptr;
    // A missing data path or component means that nothing is reserved.
    const uint32_t reserved = dataPath != nullptr && dataPath->component != nullptr
                                  ? dataPath->component->reservedBytes
                                  : 0;
    // With 4096 bytes and 512 reserved, 3584 remain. With 256 and 512 the unsigned difference
    // would wrap to 4294967040; the comparison gives 0 instead.
    mOnboardMemoryBytes = memory > reserved ? memory - reserved : 0;
    mDeviceName = mHardware->getDeviceConfiguration().getDeviceIdentifier(mDevice, status);
    // A name can carry a failed allocation while the status is still good, so it is asked
    // separately.
    if (status.code >= 0 && mDeviceName.isAllocationFailed())
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    if (status.code < 0) return;
    try {
        // The digitizer receives the address of mDeviceName, so the name is filled in first and
        // has to live as long as the digitizer. The destructor resets the digitizer while that
        // member still exists.
        mDigitizer = std::make_unique<tAIDigitizerSubExpert>(
            facade, nCFGDB::IcfgdbObjectEZPtr(mConfiguration.get()), mModel, &mDeviceName, status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    if (status.code < 0) return;
    // The task facade must be a channel task facade.
    if (nQOBJ100::checkedCast<nQEXP200::iChannelTaskFacade>(
            static_cast<nQOBJ100::tObject*>(&facade)) == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
        return;
    }
    // The model's timing expert.
    mTimingExpert =
        createBrokered<tAITimingExpert>(classAt(mModel, &tModelAIClassTable::timingExpert), status);
    if (status.code < 0) return;
    // Uses the terminal utilities, mDevice and mModel, so it cannot move above the steps that set
    // them. The utilities are passed as a plain pointer and stay owned by this object.
    mTimingExpert->initialize(&facade, nCFGDB::IcfgdbObjectEZPtr(mConfiguration.get()),
                              mTerminalUtilities.get(), mDevice, mModel, status);
    if (status.code < 0) return;
    // The DMA expert, set up on the task.
    mDMAExpert.reset(nQBUFX100::tDMAExpertFactory::createInputExpert(0, status));
    if (status.code < 0) return;
    mDMAExpert->setUp(facade, status);
    _initializeSettingsManagers(*runtime, status);
    if (status.code < 0) return;
    // The model's defaults and ranges; a board without a row keeps its attributes unset.
    if (const tAttributeInitializerFunction* row = findModelAttributeInitializers(*mModel))
        if (row[kAIDevice] != nullptr) row[kAIDevice](mMap, status);
    if (status.code < 0) return;
    // The stream flavours of the immediate and the buffered data.
    mInputFlavor.reset(nQMEX200::tStreamFlavorFactory::createInputStreamFlavor(status));
    if (status.code < 0) return;
    mBufferInputFlavorOwner.reset(
        nQMEX200::tStreamFlavorFactory::createBufferInputStreamFlavor(status));
    if (status.code < 0) return;
    // A second view of the object just created, without ownership. The cast gives null if that
    // object lacks the interface, and initialize then fails with kErrWrongClass.
    mBufferInputFlavor =
        nQOBJ100::checkedCast<nQMEX200::iBufferInputStreamFlavor>(mBufferInputFlavorOwner.get());
    if (mBufferInputFlavor == nullptr) nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
    // The reference handed in goes with `configuration`.
}

// Needs mModel and mConfiguration to be set. On success mRetriever is filled either way, so
// createChannel can pass it on without asking whether the model has a calibration record.
void tAIDeviceExpert::_createCalibrationDataRetriever(nQSTAT100::tStatus2& status) {
    const auto* calibration = mModel->calibration;
    if (calibration == nullptr) {
        // Never initialized: it has nothing to read.
        mRetriever = createBrokered<iAICalibrationDataRetriever>(kDummyRetrieverClassName, status);
        return;
    }
    mRetriever = createBrokered<iAICalibrationDataRetriever>(
        calibration->aiCalibrationDataRetriever, status);
    if (status.code < 0) return;
    // Stays behind the status test, since a failed creation may leave no object to call.
    mRetriever->initialize(nCFGDB::IcfgdbObjectEZPtr(mConfiguration.get()), mModel, status);
}

// Connects the device's settings managers to the runtime, each in the kernel or the user
// environment. Every step tests the status first, so after a failure the remaining ones do
// nothing.
void tAIDeviceExpert::_initializeSettingsManagers(nQRTX220::iPrimitiveSettingsManager& runtime,
                                                  nQSTAT100::tStatus2& status) {
    const nQRTL100::tEnvironmentID kernel(2, 0, status);
    const nQRTL100::tEnvironmentID user(1, 0, status);
    if (status.code < 0) return;
    auto bind = [&](auto& manager, const char* typeName, const nQRTL100::tEnvironmentID& where,
                    const char* tModelAIClassTable::*entry) {
        if (status.code < 0) return;
        // The identifier is made from mDevice and the type name, so a distinct name in each call
        // keeps the managers of one device apart.
        const nQRTL100::tGeneralIdentifier identifier(mDevice, typeName, 0, status);
        manager.initialize(runtime, where, identifier, classAt(mModel, entry), status);
    };
    // The immediate taps and the DMA tap carry the device flag.
    auto flagTap = [&](tSettingsManager<nQVELR100::tAIImmediateTapSettings>& manager) {
        // Written after bind, on a manager that has already been initialized.
        if (status.code >= 0) manager.settings.reserved5 = mDeviceFlag;
    };
    bind(subsystem, "AISubsystem", kernel, &tModelAIClassTable::subsystemSupervisor);
    bind(deviceFIFO, "AIDeviceFIFO", kernel, &tModelAIClassTable::deviceFIFOSupervisor);
    bind(immediateTap, "AIImmediateTap", kernel, &tModelAIClassTable::immediateTapSupervisor);
    flagTap(immediateTap);
    bind(immediateDMATap, "AIImmediateDMATap", kernel,
         &tModelAIClassTable::immediateDMATapSupervisor);
    flagTap(immediateDMATap);
    bind(waitForNextSampleClock, "AIWFNSCPrimitive", kernel,
         &tModelAIClassTable::waitForNextSampleClockSupervisor);
    // The user taps take the same supervisor entries as their kernel counterparts; environment and
    // type name tell them apart.
    bind(userImmediateTap, "AIImmediateTapUser", user, &tModelAIClassTable::immediateTapSupervisor);
    flagTap(userImmediateTap);
    bind(userImmediateDMATap, "AIImmediateDMATapUser", user,
         &tModelAIClassTable::immediateDMATapSupervisor);
    flagTap(userImmediateDMATap);
    bind(interruptTap, "AIInterruptTap", kernel, &tModelAIClassTable::interruptTapSupervisor);
    bind(dmaTap, "AIDMATap", kernel, &tModelAIClassTable::dmaTapSupervisor);
    // Here the flag goes to reserved2, not to the reserved5 that flagTap sets, so the assignment
    // is written out.
    if (status.code >= 0) dmaTap.settings.reserved2 = mDeviceFlag;
    if (status.code < 0) return;
    // The buffer library's streams carry no identifier and name their own supervisors.
    userModeStream.initialize(runtime, user, userModeStream.settings.getSupervisorClassName(),
                              status);
    if (status.code < 0) return;
    kernelModeStream.initialize(runtime, kernel, kernelModeStream.settings.getSupervisorClassName(),
                                status);
}

// ---- links and channels ---------------------------------------------------------------------

void tAIDeviceExpert::setParentExpert(nQEXP200::iDeviceExpert* parent,
                                      nQSTAT100::tStatus2& status) {
    // A null parent is accepted before initialization as well: the left operand ends the test
    // before _ready can set an error.
    if (parent != nullptr && !_ready(status)) return;
    mParent = parent;
}

// The list only borrows the child. The destructor does not delete it, so it has to stay alive as
// long as analyzeTiming may run. A null child can be added and is skipped there.
void tAIDeviceExpert::addChildExpert(nQEXP200::iDeviceExpert* child, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    try {
        mChildren.push_back(child);
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, kChildListLine);
    }
}

// With a parent set, the parent's channel is made first, from the parent's part of the iterator,
// because the digitizer takes it as an argument for this level's channel. Without one,
// parentChannel stays null. Any failure gives null.
nQEXP200::iChannelExpert* tAIDeviceExpert::createChannel(
    const tName& channel, const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
    nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    if (channel.isAllocationFailed()) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                            kCreateChannelNameLine);
        return nullptr;
    }
    nQEXP200::iChannelExpert* parentChannel = nullptr;
    if (mParent != nullptr) {
        parentChannel = mParent->createChannel(
            channel, physicalChannels.getParentPhysicalChannelConfigurationItr(), status);
        // The parent failed before anything was created at this level, so there is nothing to
        // undo.
        if (status.code < 0) return nullptr;
    }
    const nQEXP200::tPhysicalChannelConfiguration* configuration =
        physicalChannels.getPhysicalChannelConfiguration();
    tAIChannelExpert* created = nullptr;
    if (configuration == nullptr) {
        // Reported under the digitizer's source name and line, not under those of this class.
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, tAIDigitizerSubExpert::kSourceFile,
                            tAIDigitizerSubExpert::kNoPhysicalChannelLine);
    } else {
        created = mDigitizer->createChannelExpert(channel, *configuration, mRetriever.get(),
                                                  parentChannel, status);
    }
    if (status.code < 0) {
        // Reached from both branches above. The parent made its channel before this level failed,
        // so it is asked to disable that one.
        if (mParent != nullptr) mParent->disableChannel(channel, status);
        return nullptr;
    }
    return created;
}

// Reverses the order of createChannel: this level's channel was built with a pointer to the
// parent's, so it goes first. The parent is called even if the removal has set an error.
void tAIDeviceExpert::disableChannel(const tName& channel, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    if (channel.isAllocationFailed()) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                            kDisableChannelNameLine);
        return;
    }
    mDigitizer->removeChannelExpert(channel, status);
    if (mParent != nullptr) mParent->disableChannel(channel, status);
}

// ---- attributes, analysis -------------------------------------------------------------------

void tAIDeviceExpert::exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                             nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // 8970 is computed at compilation and never exported.
    m6252.exportUserDesiredValue(writer, status);
    m4625.exportUserDesiredValue(writer, status);
    m8754.exportUserDesiredValue(writer, status);
    m8880.exportUserDesiredValue(writer, status);
    m8903.exportUserDesiredValue(writer, status);
    m8985.exportUserDesiredValue(writer, status);
}

void tAIDeviceExpert::analyzeChannels(nQSTAT100::tStatus2& status) {
    if (_ready(status)) mDigitizer->analyzeChannels(status);
}

// Passes the call to the children only; mTimingExpert is not used here and is reached through
// queryExpertInterface. The status is not tested between children, so a failure in one does not
// keep the next from being called.
void tAIDeviceExpert::analyzeTiming(nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    for (nQEXP200::iDeviceExpert* child : mChildren)
        if (child != nullptr) child->analyzeTiming(status);
}

// Answers with an object that this expert goes on owning, or with null. Null can come without an
// error when an interface is not offered, so callers have to test the pointer as well as the
// status.
nQOBJ100::tObject* tAIDeviceExpert::queryExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                                         nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    const tClassIDMatcher is(interfaceClass);
    nQOBJ100::tObject* self = static_cast<nQOBJ100::tObject*>(this);
    if (is(&nQMEX200::iTerminalProviderExpert::kClassIDWord) ||
        is(&nQEXP200::iControlProviderExpert::kClassIDWord))
        return self;
    if (is(&nQEXP200::iTimingExpert::kClassIDWord))
        return mTimingExpert ? static_cast<nQOBJ100::tObject*>(mTimingExpert.get()) : nullptr;
    // Whether this is offered depends on the class the model names for its timing expert, hence
    // the cast. If the cast fails, the query falls through to the null at the end.
    if (is(&nQEXP200::iSupportedSyncStrategies::kClassIDWord) && mTimingExpert &&
        nQOBJ100::checkedCast<nQEXP200::iSupportedSyncStrategies>(
            static_cast<nQOBJ100::tObject*>(mTimingExpert.get())) != nullptr)
        return static_cast<nQOBJ100::tObject*>(mTimingExpert.get());
    if (is(&nQEXP200::iWaitForNextSampleClockExpert::kClassIDWord))
        return mWaitForNextSampleClock
                   ? static_cast<nQOBJ100::tObject*>(mWaitForNextSampleClock.get())
                   : nullptr;
    if (is(&nQSIG100::iAccessoryControlOperationSequence::kClassIDWord)) {
        // Built at the first query; later queries get the same object.
        if (!mAccessorySequence) {
            try {
                auto sequence =
                    std::make_unique<nQSIG100::tAccessoryControlOperationSequence>(status);
                // The sequence stays in a local until the status is known to be good, so a failed
                // one is destroyed and the next query tries again.
                if (status.code < 0) return nullptr;
                mAccessorySequence = std::move(sequence);
            } catch (const std::bad_alloc&) {
                nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
                return nullptr;
            }
        }
        return mAccessorySequence.get();
    }
    if (is(&iCapsProvider::kClassIDWord)) return self;
    if (is(&nQSIG100::iSynchronousScanningMaster::kClassIDWord))
        return mDigitizer->getSynchronousScanningMaster();
    return nullptr;
}

// No attribute is offered for a named channel, so this overload gives null whatever its arguments
// and before initialization too.
nQEXP200::iAttribute* tAIDeviceExpert::queryDeviceAttributePtr(nQATTR100::tAttributeID,
                                                               const tName&, nQSTAT100::tStatus2&) {
    return nullptr;
}

nQEXP200::iAttribute* tAIDeviceExpert::queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                               nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    return mMap.getAttributePtr(id, status);
}

// Asks isReady instead of _ready, so a call made too early gets null without an error in the
// status.
const nQVELRLP100::tDeviceModelRecord* tAIDeviceExpert::getDeviceModelRecord(nQSTAT100::tStatus2&) {
    return mInit.isReady() ? mModel : nullptr;
}

}  // namespace nQVELX100

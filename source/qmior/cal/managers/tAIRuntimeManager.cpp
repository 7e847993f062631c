/*
 * Runs finite analog input acquisitions on a device by building a runtime of linked primitives, on
 * the local or a remote host, and driving it with controls. Opening allocates an id per part,
 * links the settings, fills defaults and hands the parts to the runtime's change list. A
 * configuration then rewrites channels, counts and sizes and queues the updates, and acquire
 * applies them, starts the parts, reads the scans and stops again. A configuration must therefore
 * precede an acquisition. The ids, the change list, the configured scan count and the start
 * progress are the state these steps share. Failures travel in the status, and most steps do
 * nothing once it holds an error.
 */
#include "qmior/cal/managers/tAIRuntimeManager.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "qhost/tQFWGUID.h"
#include "qmior/isLocalHost.h"
#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qrtl/tControlOperation.h"

namespace nQVELR100 {

namespace {

using M = tAIRuntimeManager;
using nQSTAT100::tStatus2;

constexpr uint32_t kEnvironmentUser = 1;
constexpr uint32_t kEnvironmentDevice = 2;
// The stream's proxy on this machine for a runtime on another.
constexpr uint32_t kRemoteProxyEnvironmentNumber = 10;
constexpr uint32_t kStateCommitted = 4;
constexpr int32_t kErrCommitBusy = -88708;
constexpr int32_t kErrReadTimedOut = -200010;
constexpr int32_t kErrReadOverwritten = -200361;
// Controls of the parts while acquiring.
constexpr uint32_t kControlCommit = 1;
constexpr uint32_t kControlStart = 2;
constexpr uint32_t kControlStop = 3;
constexpr uint32_t kControlUncommit = 4;
constexpr uint32_t kControlSubsystemArm = 4100;
constexpr uint32_t kControlSubsystemDisarm = 4101;
constexpr uint32_t kControlADC = 4102;
constexpr uint32_t kReadTimeLimitMs = 3000;
// Only gives the stream and coordinator sizes a value while the runtime is opened; _configure
// replaces them with the scans really asked for.
constexpr uint32_t kDefaultScans = 1000;
// The DMA configuration block's keys.
constexpr uint32_t kDMAKeyEnable = 0;
constexpr uint32_t kDMAKeyTransferWidth = 2;
constexpr uint32_t kDMAKeyWord3 = 3;
constexpr uint32_t kDMAKeyRequestKind = 0x10001;
constexpr uint32_t kDMAKeyRate = 0x30000;
constexpr uint32_t kDMARequestWithThreshold = 0x10004;
constexpr uint32_t kDMARequestPlain = 0x10005;
constexpr uint32_t kBusKindWithDMARate = 4;

// The text a stream bridge is named by: the first u32, the two u16, then the eight bytes.
std::string bridgeName(const uint8_t (&bytes)[16]) {
    // The low byte comes first, so bytes 78 56 34 12 (hex) print as 12345678. The last byte is
    // widened to unsigned before its shift, because a value of 0x80 or more moved up 24 bits would
    // not fit a signed int.
    const uint32_t first = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
    const unsigned second = bytes[4] | bytes[5] << 8;
    const unsigned third = bytes[6] | bytes[7] << 8;
    // The text takes 36 characters and its terminator, so it fits the 40 without being cut.
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned>(first), second, third, bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// Runs a step under a status of its own; its failure goes into the caller's at the line.
template <class tStep>
void reportedStep(tStatus2& status, uint32_t line, tStep step) {
    // The step starts from a clean status even when the caller's already holds an error. _stop
    // depends on this to go on undoing after one of its steps has failed.
    tStatus2 own;
    step(own);
    if (own.code < 0)
        setError(status, own.code, M::kSourceFile, line);
    else if (own.code > 0)
        setWarning(status, own.code, M::kSourceFile, line);
}

// A refused commit (-88708) of the runtime's own steps is reported as -200324 at the line.
template <class tStep>
void refusalMappedStep(tStatus2& status, uint32_t line, tStep step) {
    // Unlike reportedStep, this one skips the step when the caller's status already holds an
    // error, so a chain of such steps ends at the first failure.
    if (status.code < 0) return;
    tStatus2 own;
    step(own);
    if (own.code == kErrCommitBusy)
        setError(status, M::kErrCommitRefused, M::kSourceFile, line);
    else
        mergeStatus(status, own);
}

}  // namespace

// With a handle the constructor also opens the runtime, so the status may carry a failure of any
// opening step. Without one it leaves the host and device unset and opens nothing. The model
// record is read again by later calls and has to stay alive as long as the manager.
M::tAIRuntimeManager(nQRTL120::iDriverHandle* handle,
                     const nQVELRLP100::tDeviceModelRecord* model, tStatus2& status)
    : mModel(model) {
    // Done before the status is looked at, so that even a manager constructed with an error holds
    // recognisable "no id" values, which open and sendADCControl4102 test for.
    mIDs.fill(kNoPrimitiveID);
    if (status.code < 0) return;
    nQRTL100::tEnvironmentID user(kEnvironmentUser, 0, status);
    nQRTL100::tEnvironmentID device(kEnvironmentDevice, 0, status);
    if (status.code < 0) return;
    mUserEnvironment = user;
    mDeviceEnvironment = device;
    // The environments report a failed allocation through their own flag as well, so a clean
    // status alone does not show that they are usable.
    if (mUserEnvironment.isAllocationFailed() || mDeviceEnvironment.isAllocationFailed()) {
        setError(status, kErrAllocationFailed, kSourceFile, kHandleLine);
        return;
    }
    // A first flag of 0 sets mInterrupt to 1 and any other value sets it to 0. If the model, its
    // analog input record or the options are missing, the member keeps its initial value.
    if (mModel != nullptr && mModel->analogInput != nullptr &&
        mModel->analogInput->options != nullptr)
        mInterrupt = mModel->analogInput->options->enabledFlags[0] == 0 ? 1 : 0;
    if (handle == nullptr) return;
    mDevice = handle->getDeviceGUID(status);
    try {
        mHost = handle->getHostName(status);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kHandleLine);
        return;
    }
    if (status.code < 0) return;
    // The manager keeps a clone of its own rather than the caller's handle, which it does not use
    // after construction.
    mDriver.reset(handle->clone(status));
    if (status.code >= 0 && mDriver) open(status);
}

M::~tAIRuntimeManager() {
    // A destructor has no caller to report to, and close does nothing when given an error, so it
    // gets a fresh status whose result is dropped.
    tStatus2 dropped;
    close(dropped);
    // The runtime's owner ends a change list still held; the clone and the buffer go with
    // their owners.
}

bool M::_isRemote(tStatus2& status) const { return !isLocalHost(mHost, status); }

uint32_t M::_sampleSize() const {
    // Asked before anything was opened too (the averages size their acquisition first).
    const nQVELRLP100::tModelAIDataPathRecord* path =
        mModel != nullptr && mModel->analogInput != nullptr ? mModel->analogInput->dataPath
                                                            : nullptr;
    return path != nullptr ? path->bytesPerSample : 2;
}

// ---- opening -------------------------------------------------------------------------------

void M::open(tStatus2& status) {
    // Opening twice is harmless: a runtime already held is kept as it is.
    if (status.code < 0 || mRuntime.holdsRuntime()) return;
    // These records are checked once here because later steps follow them without a test:
    // _addParts reads the class table and _configure reads the ADC record for its extra
    // conversions.
    if (mModel == nullptr || mModel->analogInput == nullptr ||
        mModel->analogInput->classes == nullptr || mModel->analogInput->frontEnd == nullptr ||
        mModel->analogInput->frontEnd->adc == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kModelLine);
        return;
    }
    _identify(status);
    if (!mRuntime.create(mHost, status)) return;
    nQRTL110::iRuntime* runtime = mRuntime.runtime();
    // Equal ids mean that none are held, since the constructor and close set them all to
    // kNoPrimitiveID, while ids given out by the runtime are expected to differ.
    if (mIDs[kScanningFrontEnd] == mIDs[kTimingController]) {
        if (runtime == nullptr) {
            setError(status, kErrNoRuntime, kSourceFile, kOpenNoRuntimeLine);
            return;
        }
        for (tPart part : kAllocationOrder) {
            mIDs[part] = runtime->allocatePrimitiveID(status);
            if (status.code < 0) {
                mIDs[part] = kNoPrimitiveID;
                return;
            }
        }
    }
    // The position in this array is the part number used to index mIDs, so the entries must stay
    // in the order of tPart. A swapped pair would give two parts each other's ids.
    nQRTL100::iPrimitiveSettings* const settings[kPartCount] = {
        &mFrontEnd,      &mTiming,           &mADC,         &mFIFO,       &mSubsystem,
        &mUserModeStream, &mKernelModeStream, &mDMATap,      &mInterruptTap, &mCoordinator,
        &mAIDMATap,      &mStreamProxy,      &mStreamDispatcher};
    for (uint32_t part = 0; part < kPartCount; ++part)
        settings[part]->setRuntimePrimitiveID(mIDs[part], status);
    mTiming.field6 = 0;
    mTiming.field7 = -1;
    mUserModeStream.setKernelPrimitiveID(mIDs[kKernelModeStream]);
    // The order of these steps matters. The links take ids out of mIDs, so allocation comes first,
    // and the settings are linked and filled before _addParts passes them to the change list.
    // Errors from the three calls are not tested between them; each returns early on an error, and
    // so does the start below.
    _link(mHost, status);
    _applyDefaults(status);
    _addParts(status);
    refusalMappedStep(status, kCommitRefusedLine, [&](tStatus2& own) { mRuntime.start(own); });
}

// Both the interrupt tap and the AI DMA tap are identified here, although _addParts adds only the
// one that the transfer mode needs. The buffer DMA tap and the coordinator are tied to the device
// by its GUID in _applyDefaults instead.
void M::_identify(tStatus2& status) {
    identifyPart(mFrontEnd.identifier, mDevice, tPrimitiveType::kAIScanningFrontEnd, status);
    identifyPart(mTiming.identifier, mDevice, tPrimitiveType::kAITimingController, status);
    identifyPart(mADC.identifier, mDevice, tPrimitiveType::kAIADC, status);
    identifyPart(mFIFO.identifier, mDevice, tPrimitiveType::kAIDeviceFIFO, status);
    identifyPart(mSubsystem.identifier, mDevice, tPrimitiveType::kAISubsystem, status);
    identifyPart(mInterruptTap.identifier, mDevice, tPrimitiveType::kAIInterruptTap, status);
    identifyPart(mAIDMATap.identifier, mDevice, tPrimitiveType::kAIDMATap, status);
}

void M::_link(const std::string& host, tStatus2& status) {
    if (status.code < 0) return;
    uint8_t guid[16] = {};
    if (!tQFWGUID::generateGUID(guid))
        for (uint8_t& byte : guid) byte = 0;
    try {
        const std::string name = bridgeName(guid);
        // Proxy and dispatcher are the two ends of one bridge and get the same name, host and
        // sample size. They are filled in for a local host too, but _addParts adds them only for a
        // remote one.
        for (nQMRT100::tNetworkProxyPrimitiveSettings* side : {&mStreamProxy, &mStreamDispatcher}) {
            side->setStreamBridgeName(name, status);
            side->setHostName(host, status);
            side->setSampleSize(_sampleSize());
        }
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kNameStorageLine);
        return;
    }
    mStreamDispatcher.setUserModeStreamID(mIDs[kUserModeStream]);
    // With DMA, the AI tap joins the device FIFO to the coordinator and the buffer DMA tap, and
    // the coordinator leads on to the kernel stream. With interrupts, a single tap joins the FIFO
    // directly to the kernel stream.
    if (_usesDMA()) {
        mAIDMATap.fifoPrimitiveID = mIDs[kDeviceFIFO];
        mAIDMATap.transferCoordinatorPrimitiveID = mIDs[kTransferCoordinator];
        mAIDMATap.bufferDMATapPrimitiveID = mIDs[kDMATap];
        mCoordinator.setKernelStreamPrimitiveID(mIDs[kKernelModeStream]);
    } else {
        mInterruptTap.kernelBufferPrimitiveID = mIDs[kKernelModeStream];
        mInterruptTap.fifoPrimitiveID = mIDs[kDeviceFIFO];
    }
}

// Sets what holds between measurements. _configure later overwrites the scan counts, aggregate
// sizes and several DMA keys, and leaves the rest as set here.
void M::_applyDefaults(tStatus2& status) {
    if (status.code < 0) return;
    // Built before any setting is touched, so running out of memory here leaves the settings
    // unchanged. Only the DMA path uses the name, giving the same one to the user stream's updater
    // dispatcher and to the kernel stream's dispatcher.
    std::string name;
    try {
        std::string guid;
        mDevice.toString(guid);
        name = std::string(kNamePrefix) + guid;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kNameStorageLine);
        return;
    }
    tAITimingControllerSettings& t = mTiming;
    // Of the timing settings, _configure changes only field27 and postTriggerCount, so the values
    // assigned here stay in force for later acquisitions.
    t.field2 = 1;
    t.field3 = 3;
    t.field7 = 0;
    t.field8 = -1;
    t.field9 = 0;
    t.field10 = 20;
    t.field11 = 2;
    t.field13 = 0;
    t.field14 = 0;
    t.field15 = t.field16 = t.field17 = -1;
    t.field18 = 31;
    t.field19 = 1;
    t.field20 = t.field21 = -1;
    t.field22 = 0;
    t.field23 = -1;
    t.field26 = 2;
    t.field31 = 0;
    t.field32 = t.field33 = t.field34 = -1;
    t.field35 = 2;
    t.preTriggerCount = 0;

    const nQVELRLP100::tModelAIRecord& ai = *mModel->analogInput;
    const uint32_t sampleSize = _sampleSize();
    mFIFO.requestMode = 0;
    mFIFO.requestSubMode = 0;
    mFIFO.transferKind = 2;
    // The request size is counted in samples: 512 reserved bytes with 2-byte samples give 256. The
    // test for a sample size of 0 keeps the division valid.
    if (ai.dataPath != nullptr && ai.dataPath->component != nullptr && sampleSize != 0)
        mFIFO.transferRequestSize = ai.dataPath->component->reservedBytes / sampleSize;
    if (ai.options != nullptr && ai.options->customThresholdFlag != 0) mFIFO.modelFIFOOption = 1;

    nQBUFR100::tBufferInputStreamUserModeSettings& user = mUserModeStream;
    user.setAccessorDeployment(1);
    user.setMirrorBufferSizeInSampleAggregates(0);
    user.setSampleAggregateSizeInBytes(sampleSize);
    user.setIsContinuous(0);
    user.setIsOverwritingInMainBufferAllowed(0);
    user.setPreReferenceTriggerSampleAggregates(0);
    user.setTotalSampleAggregatesToAcquire(kDefaultScans);
    user.setMainBufferSizeInSampleAggregates(kDefaultScans);
    user.setIsDAQEventMessagingEnabled(0);
    mKernelModeStream.setAccessorDeployment(1);
    // Interrupt transfer is complete at this point. What follows raises both streams' accessor
    // deployment from 1 to 3 and prepares the coordinator and the DMA taps.
    if (!_usesDMA()) return;
    try {
        user.setAccessorDeployment(3);
        user.setBufferUpdaterDispatcherName(name);
        mKernelModeStream.setAccessorDeployment(3);
        mKernelModeStream.setDispatcherName(name);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kNameStorageLine);
        return;
    }
    nQBUFD100::tDMATransferCoordinatorPrimitiveSettingsEx& c = mCoordinator;
    c.setPageLockedBufferSizeInSampleAggregates(kDefaultScans);
    c.setDeviceGUID(mDevice);
    c.setIsContinuous(0);
    c.setRuntimeDMATapPrimitiveID(mIDs[kDMATap]);
    c.setSampleAggregateSizeInBytes(sampleSize);
    c.setIsOverTransferInPageLockedBufferAllowed(0);
    c.setObserveSampleAggregatesTransferredEvents(0);
    c.setObserveTransferCompleteEvents(0);
    c.setObserveErrorEvents(1);
    c.setObservePauseEvents(1);
    c.setBufferCoordinatorToUse(5);
    mDMAConfiguration.setU32Attribute(kDMAKeyEnable, 1);
    mDMATap.setDeviceGUID(mDevice);
    mDMATap.setConfigParamBlock(mDMAConfiguration);
    // The flag is 1 when a transfer is wider than a sample, as with 4-byte transfers of 2-byte
    // samples, and 0 when the widths are equal or no data path is known.
    mAIDMATap.finiteTransferFlag =
        ai.dataPath != nullptr && ai.dataPath->transferWidth > ai.dataPath->bytesPerSample ? 1 : 0;
}

// The device-specific parts take their supervisor class names from the model's table, while the
// streams, the buffer DMA tap and the coordinator supply their own. The user mode stream goes into
// the user environment and the other parts added before the remote check into the device
// environment.
void M::_addParts(tStatus2& status) {
    if (status.code < 0) return;
    nQRTL100::iRuntimeSpecificationChangeList& list = *mRuntime.changeList();
    const nQVELRLP100::tModelAIClassTable& classes = *mModel->analogInput->classes;
    list.addPrimitive(mFrontEnd, classes.scanningFrontEndSupervisor, mDeviceEnvironment, status);
    list.addPrimitive(mTiming, classes.timingControllerSupervisor, mDeviceEnvironment, status);
    list.addPrimitive(mADC, classes.adcSupervisor, mDeviceEnvironment, status);
    list.addPrimitive(mFIFO, classes.deviceFIFOSupervisor, mDeviceEnvironment, status);
    list.addPrimitive(mSubsystem, classes.subsystemSupervisor, mDeviceEnvironment, status);
    list.addPrimitive(mUserModeStream, mUserModeStream.getSupervisorClassName(), mUserEnvironment,
                      status);
    list.addPrimitive(mKernelModeStream, mKernelModeStream.getSupervisorClassName(),
                      mDeviceEnvironment, status);
    if (_usesDMA()) {
        list.addPrimitive(mDMATap, mDMATap.getSupervisorClassName(), mDeviceEnvironment, status);
        list.addPrimitive(mCoordinator, mCoordinator.getSupervisorClassName(), mDeviceEnvironment,
                          status);
        list.addPrimitive(mAIDMATap, classes.dmaTapSupervisor, mDeviceEnvironment, status);
    } else {
        list.addPrimitive(mInterruptTap, classes.interruptTapSupervisor, mDeviceEnvironment,
                          status);
    }
    // On a local host the acquisition reads the user mode stream directly, so the two network
    // parts are left out.
    if (status.code < 0 || !_isRemote(status)) return;
    nQRTL100::tEnvironmentID proxyEnvironment(kEnvironmentUser, kRemoteProxyEnvironmentNumber,
                                              status);
    if (status.code < 0) return;
    if (proxyEnvironment.isAllocationFailed()) {
        setError(status, kErrAllocationFailed, kSourceFile, kHandleLine);
        return;
    }
    using N = nQMRT100::tNetworkProxyPrimitiveSettings;
    list.addPrimitive(mStreamDispatcher,
                      N::getBufferInputStreamNetworkDispatcherPrimitiveSupervisorClassName(),
                      mUserEnvironment, status);
    list.addPrimitive(mStreamProxy,
                      N::getBufferInputStreamNetworkProxyPrimitiveSupervisorClassName(),
                      proxyEnvironment, status);
}

// ---- configuration -------------------------------------------------------------------------

void M::readSamples(uint32_t source, uint32_t configuration, const tScaledRange* range,
                    uint32_t setting, uint32_t sampleClockDivisor, uint32_t scans,
                    const std::vector<uint32_t>& channels, tStatus2& status, uint32_t setting2,
                    uint32_t setting3) {
    // Only prepares the acquisition. No sample is taken until acquire is called.
    _configure(source, configuration, range, setting, sampleClockDivisor, scans, channels,
               setting2, setting3, status);
}

void M::readSample(uint32_t source, uint32_t configuration, const tScaledRange* range,
                   uint32_t setting, uint32_t sampleClockDivisor, uint32_t scans,
                   tStatus2& status, uint32_t setting2, uint32_t channel, uint32_t setting3) {
    // Returns before the vector is built; otherwise a failed allocation could be reported on top
    // of the caller's earlier error.
    if (status.code < 0) return;
    std::vector<uint32_t> channels;
    try {
        channels.push_back(channel);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kChannelsNoChangeListLine);
        return;
    }
    _configure(source, configuration, range, setting, sampleClockDivisor, scans, channels,
               setting2, setting3, status);
}

void M::_configure(uint32_t source, uint32_t configuration, const tScaledRange* range,
                   uint32_t setting, uint32_t divisor, uint32_t scans,
                   const std::vector<uint32_t>& channels, uint32_t setting2, uint32_t setting3,
                   tStatus2& status) {
    if (status.code < 0) return;
    // A runtime that left the committed state (or none) is built again.
    if (mRuntime.holdsRuntime() && mRuntime.runtime()->getState(status) != kStateCommitted)
        close(status);
    if (!mRuntime.holdsRuntime()) open(status);
    if (status.code < 0) return;

    nQRTL100::iRuntimeSpecificationChangeList* list = mRuntime.changeList();
    if (list == nullptr) {
        setError(status, kErrNoRuntime, kSourceFile, kChannelsNoChangeListLine);
        return;
    }
    const tScaledRange zero{{0, 0, 1}, {0, 0, 1}};
    // The channel list is rebuilt each time, so channels of an earlier configuration do not stay
    // in the scan.
    mFrontEnd.clearChannels(status);
    for (uint32_t channel : channels) {
        tAIScanningFrontEndSettings::tChannelEntry entry;
        entry.lastEntry = 1;
        entry.reserved = 0;
        entry.channelSetting = setting;
        // A null range stands for the zero range, so callers without a range need not build one.
        entry.inputRange = range != nullptr ? *range : zero;
        entry.negativeInput = static_cast<int32_t>(configuration);
        entry.positiveInput = static_cast<int32_t>(source);
        entry.couplingCode = static_cast<int32_t>(setting2);
        entry.channelIndex = channel;
        entry.filterIndex = setting3;
        entry.bridgeConfigurationCode = 4;
        entry.excitationValue = {0, 0, 1};
        entry.measurementKind = 33;
        mFrontEnd.addChannel(entry, status);
    }
    list->updatePrimitive(mFrontEnd, mDeviceEnvironment, 0, status);
    if (status.code < 0) return;

    // Multiplied in 64 bits, because 4 channels of 1073741824 scans make 4294967296 samples, which
    // would wrap to 0 in 32 bits and slip past the check.
    const uint64_t total = uint64_t{channels.size()} * scans;
    if (total > UINT32_MAX) {
        setError(status, kErrTooLarge, kSourceFile, kTotalTooLargeLine);
        return;
    }
    const auto channelCount = static_cast<uint32_t>(channels.size());
    // acquire uses these two later: the scans as the number to read, and the total samples to size
    // the writer over the caller's destination.
    mConfiguredScans = scans;
    mTotalSamples = static_cast<uint32_t>(total);
    const nQVELRLP100::tModelAIRecord& ai = *mModel->analogInput;
    const uint32_t sampleSize = _sampleSize();
    // For the streams and the coordinator one aggregate is a whole scan, so 4 channels of 2-byte
    // samples make 8 bytes. Their counts are therefore given in scans, not samples.
    const uint64_t scanBytes = uint64_t{sampleSize} * channelCount;
    mTiming.field27 = divisor & 0xFFFF;
    // The timing part has to run longer than the data asked for: 10 scans with 2 extra conversions
    // give a count of 12, while the streams still expect 10.
    mTiming.postTriggerCount = scans + ai.frontEnd->adc->extraConversionsPerScan;
    mUserModeStream.setSampleAggregateSizeInBytes(static_cast<uint32_t>(scanBytes));
    mUserModeStream.setTotalSampleAggregatesToAcquire(scans);
    mUserModeStream.setMainBufferSizeInSampleAggregates(scans);
    if (!_usesDMA()) {
        mInterruptTap.kernelBufferPrimitiveID = mIDs[kKernelModeStream];
        list->updatePrimitive(mInterruptTap, mDeviceEnvironment, 1, status);
    } else {
        const bool threshold = ai.dataPath != nullptr && ai.dataPath->component != nullptr;
        mDMAConfiguration.setU32Attribute(kDMAKeyRequestKind, threshold ? kDMARequestWithThreshold
                                                                        : kDMARequestPlain);
        mDMAConfiguration.setU32Attribute(kDMAKeyTransferWidth,
                                          ai.dataPath != nullptr ? ai.dataPath->transferWidth : 0);
        mDMAConfiguration.setU32Attribute(kDMAKeyWord3, 4);
        mDMAConfiguration.setU32Attribute(kDMAKeyEnable, 1);
        if (mModel->bus != nullptr && mModel->bus->busKind == kBusKindWithDMARate &&
            mModel->timing != nullptr && divisor != 0) {
            // A timebase rate of 20000000 with a divisor of 200 and 2-byte samples gives 200000.
            // The divisor was tested above, so there is no division by zero.
            const double rate = std::trunc(mModel->timing->timebaseRate / divisor * sampleSize);
            // Converting a double outside the range of uint32_t is undefined behaviour, so such a
            // rate is written as 0 instead.
            mDMAConfiguration.setU32Attribute(
                kDMAKeyRate, rate > 0 && rate < 4294967296.0 ? static_cast<uint32_t>(rate) : 0);
        }
        mDMATap.setConfigParamBlock(mDMAConfiguration);
        mCoordinator.setSampleAggregateSizeInBytes(static_cast<uint32_t>(scanBytes));
        mCoordinator.setTransferThresholdInSampleAggregates(0);
        mCoordinator.setPageLockedBufferSizeInSampleAggregates(scans);
        mCoordinator.setTotalSampleAggregatesToTransfer(scans);
        list->updatePrimitive(mCoordinator, mDeviceEnvironment, 1, status);
        list->updatePrimitive(mDMATap, mDeviceEnvironment, 1, status);
        list->updatePrimitive(mAIDMATap, mDeviceEnvironment, 1, status);
    }
    list->updatePrimitive(mTiming, mDeviceEnvironment, 0, status);
    // These updates are only queued in the change list; the runtime sees them when acquire applies
    // it.
    list->updatePrimitive(mUserModeStream, mUserEnvironment, 1, status);
    if (status.code < 0) return;
    // Reached only with a clean status, so the settings' changes are not accepted after an update
    // that failed.
    mUserModeStream.acceptChanges();
    mKernelModeStream.acceptChanges();
    mCoordinator.acceptChanges();
    _configureBuffer(channelCount, scans, range, status);
}

// ---- acquiring -----------------------------------------------------------------------------

void M::_partControl(tPart part, uint32_t code, tStatus2& status) {
    mRuntime.control({mIDs[part], code}, nullptr, nullptr, status);
}

uint32_t M::acquire(uint8_t* destination, tStatus2& status) {
    if (status.code < 0) return 0;
    // For _stop, a progress of 0 or 1 means that there is nothing to undo.
    mStartProgress = 0;
    if (!mRuntime.holdsRuntime() || !mRuntime.holdsChangeList()) {
        setError(status, kErrNoRuntime, kSourceFile, kAcquireNoRuntimeLine);
        return 0;
    }
    nQRTL110::iRuntime& runtime = *mRuntime.runtime();
    refusalMappedStep(status, kApplyRefusedLine, [&](tStatus2& own) {
        runtime.applyChanges(*mRuntime.changeList(), own);
        // Cleared only after the changes were applied, so a refused set stays in the list.
        // Clearing also keeps the next acquire from applying the same updates again, which lets a
        // configuration serve several acquisitions.
        if (own.code >= 0) mRuntime.changeList()->clear(own);
    });
    if (status.code < 0) return 0;
    const bool remote = _isRemote(status);
    // With a remote host the samples are read from the proxy on this machine, since the user mode
    // stream runs at the other end.
    nQOBJ100::tObject* supervisor =
        runtime.getPrimitiveSupervisor(mIDs[remote ? kStreamProxy : kUserModeStream], status);
    if (status.code < 0) return 0;
    auto* stream = nQOBJ100::checkedCast<nQMRT100::iBufferInputStreamPrimitiveSupervisor>(supervisor);
    if (stream == nullptr) {
        setError(status, kErrWrongClass, kSourceFile, kWrongSupervisorLine);
        return 0;
    }
    // The reader is fetched before anything is started, so the failures up to here can return
    // without a _stop.
    nQMRT100::iBufferInputStreamReader* reader = stream->getReader(status);
    if (status.code >= 0 && reader == nullptr)
        setError(status, kErrNullPointer, kSourceFile, kWrongSupervisorLine);
    if (status.code < 0) return 0;

    _start(status);
    uint64_t count = 0;
    if (status.code >= 0) {
        // The destination must hold this many bytes: 10 scans of 4 channels at 2 bytes make 80.
        // The product is formed in 64 bits and capped, because the writer takes a 32-bit size.
        const uint64_t capacity = uint64_t{_sampleSize()} * mTotalSamples;
        nQSER100::tArrayWriter2 writer(destination, capacity > UINT32_MAX
                                                        ? UINT32_MAX
                                                        : static_cast<uint32_t>(capacity));
        // Read under its own status so that a timeout and an overwritten buffer can be recognised
        // and both reported as kErrReadFailed; other results are merged unchanged.
        tStatus2 read;
        count = reader->read(mConfiguredScans, kReadTimeLimitMs, writer, read);
        if (read.code == kErrReadTimedOut || read.code == kErrReadOverwritten)
            setError(status, kErrReadFailed, kSourceFile, kReadFailedLine);
        else
            mergeStatus(status, read);
        if (count > UINT32_MAX) {
            setError(status, kErrTooLarge, kSourceFile, kReadTooLargeLine);
            count = 0;
        }
    }
    // Stopping runs after a failed start or read too, and needs a clean status of its own so that
    // the earlier error does not get in its way.
    tStatus2 stop;
    _stop(stop);
    mergeStatus(status, stop);
    // When the full number of scans arrived, the incomplete-read warning does not matter and is
    // dropped. Errors and other warnings are kept.
    if (count == mConfiguredScans && status.code == kWarnReadIncomplete) status = tStatus2();
    return static_cast<uint32_t>(count);
}

void M::_start(tStatus2& status) {
    if (!mRuntime.holdsRuntime()) {
        setError(status, kErrNoRuntime, kSourceFile, kStartNoRuntimeLine);
        return;
    }
    // Everything is committed first, then the receiving side is started and the subsystem last, so
    // that the stream and the DMA parts are ready before samples flow.
    const bool dma = _usesDMA();
    mStartProgress = 1;
    // Each step only while the status is clean; the progress is the step reached.
    const auto step = [&](tPart part, uint32_t code, uint32_t progress) {
        // After a failure the remaining steps do nothing and the progress stays at the last step
        // that succeeded. Without DMA it runs 2, 5, 6, 7, 10, leaving out the DMA numbers.
        if (status.code < 0) return;
        _partControl(part, code, status);
        if (status.code >= 0) mStartProgress = progress;
    };
    step(kSubsystem, kControlCommit, 2);
    // Not a step with a number of its own: if it fails, the progress stays at 2 and _stop only
    // uncommits the subsystem.
    if (status.code >= 0) mRuntime.runtime()->synchronize(status);
    if (dma) {
        step(kDMATap, kControlCommit, 3);
        step(kTransferCoordinator, kControlCommit, 4);
    }
    step(kUserModeStream, kControlCommit, 5);
    step(kUserModeStream, kControlStart, 6);
    step(kSubsystem, kControlSubsystemArm, 7);
    if (dma) {
        step(kTransferCoordinator, kControlStart, 8);
        step(kDMATap, kControlStart, 9);
    }
    step(kSubsystem, kControlStart, 10);
}

void M::_stop(tStatus2& status) {
    if (!mRuntime.holdsRuntime()) {
        setError(status, kErrNoRuntime, kSourceFile, kStopNoRuntimeLine);
        return;
    }
    const uint32_t p = mStartProgress;
    // Below 2 no part has been committed, so there is nothing to take back.
    if (p < 2 || p > 10) return;
    const bool dma = _usesDMA();
    const auto step = [&](bool due, tPart part, uint32_t code, uint32_t line) {
        if (!due) return;
        reportedStep(status, line, [&](tStatus2& own) { _partControl(part, code, own); });
    };
    // Undoes the start in reverse, each line due only if its counterpart succeeded. If arming the
    // subsystem failed, the progress is 6: the stream is stopped and uncommitted, then with DMA
    // the coordinator and the tap, and finally the subsystem, without a disarm.
    step(p == 10, kSubsystem, kControlStop, kStopSubsystemLine);
    step(dma && p >= 9, kDMATap, kControlStop, kStopDMATapLine);
    step(dma && p >= 8, kTransferCoordinator, kControlStop, kStopCoordinatorLine);
    step(p >= 7, kSubsystem, kControlSubsystemDisarm, kSubsystem4101Line);
    step(p >= 6, kUserModeStream, kControlStop, kStopStreamLine);
    step(p >= 5, kUserModeStream, kControlUncommit, kUncommitStreamLine);
    step(dma && p >= 4, kTransferCoordinator, kControlUncommit, kUncommitCoordinatorLine);
    step(dma && p >= 3, kDMATap, kControlUncommit, kUncommitDMATapLine);
    step(true, kSubsystem, kControlUncommit, kUncommitSubsystemLine);
}

// ---- the ADC control and closing -----------------------------------------------------------

void M::sendADCControl4102(tStatus2& status) {
    if (status.code < 0) return;
    // A closed manager ends here, as close resets the ids. The two refusals share one code and
    // differ only in the line reported.
    if (mIDs[kADC] == kNoPrimitiveID) {
        setError(status, kErrNotSupported, kSourceFile, kADCNoPrimitiveLine);
        return;
    }
    if (!mRuntime.holdsRuntime()) {
        setError(status, kErrNotSupported, kSourceFile, kADCNoRuntimeLine);
        return;
    }
    _partControl(kADC, kControlADC, status);
}

void M::close(tStatus2& status) {
    if (status.code < 0 || !mRuntime.holdsRuntime()) return;
    std::array<uint32_t, kPartCount> allocated;
    // The ids are passed in the order in which open allocated them, not in the order of tPart.
    for (uint32_t i = 0; i < kPartCount; ++i) allocated[i] = mIDs[kAllocationOrder[i]];
    // In a state the closing steps do not know, the runtime still ends (its ids with it).
    mRuntime.close(allocated, status);
    // Forgetting the ids makes them equal again, which is how the next open knows to allocate new
    // ones.
    mIDs.fill(kNoPrimitiveID);
}

}  // namespace nQVELR100

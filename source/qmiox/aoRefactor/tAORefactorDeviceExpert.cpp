/*
 * Runs the analog output side of one device for a task, from reading its model record to handing
 * out channel experts. initialize comes first and builds its parts in a fixed order, because later
 * ones take pointers and ids from earlier ones; the physical channel map comes last. createChannel
 * then looks names up in that map and keeps ownership of the experts it returns. A parent expert,
 * when set, makes its own channel before this one does and is asked for attributes not held here.
 * Errors travel in the status.
 */
#include "qmiox/aoRefactor/tAORefactorDeviceExpert.h"

#include <algorithm>
#include <new>
#include <string>

#include "qbuf/iInputDMADataTransferExpert.h"
#include "qexp/iTimingExpert.h"
#include "qexp/iWaitForNextSampleClockExpert.h"
#include "qmior/createBrokered.h"
#include "qmior/getCfgdbU32Property.h"
#include "qmior/reportItems.h"
#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/aoRefactor/tAORefactorChannelExpert.h"
#include "qmiox/classIDMatcher.h"
#include "qmiox/deviceExpertSetUp.h"
#include "qmiox/tDeviceExpertAttributeProvider.h"
#include "qmiox/tModelAttributeInitializerTable.h"
#include "qmiox/tWaitForNextSampleClockExpert.h"
#include "qrtx2/iPrimitiveSettingsManager.h"

namespace nQVELX100 {

// The object for its own class; then, in this order, the tObject, iDeviceExpert,
// terminal-provider and control-provider casts.
QVELRU_DEFINE_CLASS_FRAME(tAORefactorDeviceExpert, nQOBJ100::tObject, nQEXP200::iDeviceExpert,
                          nQMEX200::iTerminalProviderExpert, nQEXP200::iControlProviderExpert)

namespace {

// The channel name the user gave, in a channel error.
constexpr uint32_t kItemChannelName = 69;

// Marks the time initialize runs, when the per-model initializer reaches the attributes
// through the accessor.
class tInitializingScope {
  public:
    // Raises the flag for the life of the scope and lowers it on each way out, including the early
    // returns of initialize. It does not remember the earlier value, so two scopes on one flag
    // must not be nested.
    explicit tInitializingScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~tInitializingScope() { mFlag = false; }
    // A copy would lower the flag when it is destroyed, while the first scope is still running.
    tInitializingScope(const tInitializingScope&) = delete;
    tInitializingScope& operator=(const tInitializingScope&) = delete;

  private:
    bool& mFlag;
};

}  // namespace

tAORefactorDeviceExpert::tAORefactorDeviceExpert() = default;

tAORefactorDeviceExpert::~tAORefactorDeviceExpert() {
    // Torn down in order: the stream flavours, the channels, the experts, the utilities and
    // the retriever, then the hardware configuration.
    mBufferOutputFlavor.reset();
    mOutputFlavor.reset();
    // The channel experts were given raw pointers to the retriever and the terminal utilities, so
    // they have to go before both.
    mChannels.clear();
    // The factory finalizes the DMA expert.
    mDMAExpert.reset();
    // The timing expert was also given a raw pointer to the terminal utilities, which are released
    // two steps later.
    mTiming.reset();
    mWaitForNextSampleClock.reset();
    mTerminalUtilities.reset();
    mRetriever.reset();
    // The pointer is still null when initialize stopped before the hardware configuration was
    // opened. A destructor has nobody to report to, so the outcome of finalize is dropped.
    if (mHardware) {
        nQSTAT100::tStatus2 ignored;
        mHardware->finalize(ignored);
    }
    mHardware.reset();
    // The attributes stop asking this expert; the managers, attributes and strategy go with
    // the members.
    for (nQEXP200::tAttributeBase* attribute : {static_cast<nQEXP200::tAttributeBase*>(&m10730),
                                                static_cast<nQEXP200::tAttributeBase*>(&m10731),
                                                static_cast<nQEXP200::tAttributeBase*>(&m10732),
                                                static_cast<nQEXP200::tAttributeBase*>(&m10733)})
        attribute->setRetrievalStrategy(nullptr);
}

// The gate at the start of the calls that need a finished initialize: it returns false and leaves
// the reason in the status.
bool tAORefactorDeviceExpert::_ready(nQSTAT100::tStatus2& status) const {
    return mInit.check(status, kSourceFile, kNotInitializedLine);
}

// The pointers come in the order the channels were created and stay owned by this expert. One
// becomes invalid when disableChannel removes its channel or when this expert is destroyed.
std::vector<tAORefactorChannelExpert*> tAORefactorDeviceExpert::getChannelExperts() const {
    std::vector<tAORefactorChannelExpert*> channels;
    for (const auto& channel : mChannels) channels.push_back(channel.get());
    return channels;
}

// ---- initialize -----------------------------------------------------------------------------

void tAORefactorDeviceExpert::initialize(nQEXP200::iTaskFacade& facade,
                                         nCFGDB::IcfgdbObjectEZPtr configuration,
                                         nQSTAT100::tStatus2& status) {
    // The handed reference goes with `configuration` on every path.
    if (!mInit.begin(status, kSourceFile, kSecondInitializeLine)) return;
    tInitializationScope scope(mInit, status);
    // From here until initialize returns, the attribute queries skip the readiness check, which
    // the model's initializer row depends on.
    const tInitializingScope initializing(mInitializing);
    mFacade = &facade;
    mConfiguration = configuration;
    mPaths = {};
    mAnalysis.first6192 = 0;
    mAnalysis.first6287 = 0;
    mAnalysis.requested6287 = 0;
    if (!mConfiguration) {
        nQVELR100::setCode(status, nQVELR100::kErrNullPointer);
        return;
    }
    // The model record is needed by nearly everything below: the analog output check, the memory
    // size, the initializer row, the timing expert and the channel map.
    mModel = findDeviceModel(mConfiguration, status);
    if (status.code < 0) return;
    const HRESULT guidResult = mConfiguration->getDeviceGUID(&mDevice);
    if (FAILED(guidResult)) {
        setCfgdbFailure(status, guidResult, kSourceFile, 0);
        return;
    }
    mHardware = openHardwareConfiguration(*mConfiguration.get(), kSourceFile, status);
    if (status.code < 0) return;
    mDeviceName = mHardware->getDeviceConfiguration().getDeviceIdentifier(mDevice, status);
    // The name carries its own allocation flag, which has to be turned into a status here or the
    // failure would go unnoticed.
    if (status.code >= 0 && mDeviceName.isAllocationFailed())
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    if (status.code < 0) return;
    // The runtime's two answers go to the terminal utilities unchanged.
    auto* runtime = findTaskRuntime(facade, status);
    if (runtime == nullptr) return;
    mTerminalUtilities = createRuntimeTerminalUtilities(*runtime, status);
    if (status.code < 0) return;
    m10731.checkAllocation(status);
    m10733.checkAllocation(status);
    if (status.code < 0) return;
    // No model without analog output is given an AO task; one that is is refused rather
    // than read past its record.
    const nQVELRLP100::tModelAORecord* ao = mModel->analogOutput;
    // _initializeSettingsManagers and createChannel read the analog output record without testing
    // it for null; this refusal is what allows that.
    if (ao == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, kNoAORecordLine);
        return;
    }
    // Bytes per sample: the record's first word, known to the record as its channel word.
    mMemory.bytesPerSample = ao->channelWord;
    const uint32_t memoryBytes =
        getCfgdbU32Property(mConfiguration, kOnboardMemoryProperty, status);
    if (status.code < 0) return;
    // The division drops a remainder: 16384 bytes at 2 bytes per sample give 8192 samples, and
    // 16385 bytes give the same. A record with 0 bytes per sample gives 0 samples instead of
    // dividing by zero.
    mMemory.samples = mMemory.bytesPerSample != 0 ? memoryBytes / mMemory.bytesPerSample : 0;
    // The attributes belong to the task.
    nQEXP200::tAttributeBase* const owned[] = {&m6253,  &m8971,  &m5203,  &m8881, &m8882,
                                               &m10731, &m10730, &m10733, &m10732};
    // The same nine attributes appear in exportDeviceAttributes and in _ownAttribute, so an
    // attribute added here needs an entry in both as well.
    for (nQEXP200::tAttributeBase* attribute : owned) attribute->setOwner(&facade);
    // These defaults are set before the model's row runs, so a row that sets the same attribute
    // has the last word.
    m10731.setDefault({}, status);
    m10733.setDefault({}, status);
    m10730.setDefault(0, status);
    m10732.setDefault(0, status);
    if (status.code < 0) return;
    // Every model of the table has a row.
    if (const tAttributeInitializerFunction* row = findModelAttributeInitializers(*mModel);
        row != nullptr && row[kAODevice] != nullptr) {
        // The row is handed the provider built on this expert, not the attributes themselves. A
        // model without a row for this kind of expert keeps the defaults set above.
        tDeviceExpertAttributeProvider provider(*this);
        row[kAODevice](provider, status);
    }
    if (status.code < 0) return;
    // The four per-channel attributes answer through this expert.
    m10731.setRetrievalStrategy(this);
    // Each attribute given this strategy holds a pointer to this expert and must also be in the
    // destructor's list, which clears it again.
    m10730.setRetrievalStrategy(this);
    m10733.setRetrievalStrategy(this);
    m10732.setRetrievalStrategy(this);
    // The deep onboard memory as the device reports it, whatever the initializer set.
    if (ao->component != nullptr) m8971.setDefault(mMemory.samples, status);
    if (status.code < 0) return;
    try {
        mTiming = std::make_unique<tAORefactorTimingExpert>();
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    // Has to follow the creation of the terminal utilities, whose raw pointer is passed in, and
    // come before the settings managers, which ask the timing expert for its id.
    mTiming->initialize(&facade, nCFGDB::IcfgdbObjectEZPtr(mConfiguration.get()),
                        mTerminalUtilities.get(), mDevice, mModel, status);
    if (status.code < 0) return;
    // The DMA expert, set up on the task.
    mDMAExpert.reset(nQBUFX100::tDMAExpertFactory::createOutputExpert(status));
    if (!mDMAExpert) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    mDMAExpert->setUp(facade, status);
    if (status.code < 0) return;
    _initializeSettingsManagers(*runtime, status);
    if (status.code < 0) return;
    mOutputFlavor.reset(nQMEX200::tStreamFlavorFactory::createOutputStreamFlavor(status));
    if (status.code < 0) return;
    mBufferOutputFlavor.reset(
        nQMEX200::tStreamFlavorFactory::createBufferOutputStreamFlavor(status));
    if (status.code < 0) return;
    // Nothing after this checks the status: a failure in the map goes straight to the caller as
    // the result of initialize.
    _buildPhysicalChannelMap(status);
}

// Sets up the managers so that each id exists before another manager links to it: the DAC before
// the immediate writer, and the kernel mode stream before the interrupt writer. A failure ends the
// sequence, leaving the later managers without their set-up.
void tAORefactorDeviceExpert::_initializeSettingsManagers(
    nQRTX220::iPrimitiveSettingsManager& runtime, nQSTAT100::tStatus2& status) {
    const nQRTL100::tEnvironmentID kernel(2, 0, status);
    const nQRTL100::tEnvironmentID user(1, 0, status);
    if (status.code < 0) return;
    const auto* classes = mModel->analogOutput->classes;
    // The timing expert has reserved the timing part's id by now.
    const uint32_t timing = mTiming->getTimingPrimitiveID();
    // Either level of the record may be null, so both are tested before the name is read, and the
    // manager gets a string in every case.
    const char* dacSupervisor =
        classes != nullptr && classes->dacSupervisor != nullptr ? classes->dacSupervisor : "";

    dac.initialize(runtime, kernel, dacSupervisor, status);
    if (status.code < 0) return;
    // Needs the DAC's id, so it can run only after the DAC manager was initialized without error.
    mGroundDAC.arm(*mFacade, dac.primitiveID, kGroundingOnCode, kGroundingOffCode);

    userModeStream.initialize(runtime, user, "nQBUFR100::tBufferOutputStreamUserModeSupervisor",
                              status);
    if (status.code < 0) return;
    kernelModeStream.initialize(runtime, kernel,
                                "nQBUFR100::tBufferOutputStreamKernelModeSupervisor", status);
    if (status.code < 0) return;

    immediateWriter.initialize(runtime, kernel, "nQVELR100::tAOImmedWriterSupervisor", status);
    if (status.code < 0) return;
    // Ties the immediate writer to the DAC by id; the wait manager and the two buffered writers
    // below are tied to the timing part instead.
    immediateWriter.settings.writerBlock.linkedPrimitiveID = dac.primitiveID;

    waitForNextSampleClock.initialize(runtime, kernel,
                                      "nQVELR100::tAOWaitForNextSampleClockSupervisor", status);
    if (status.code < 0) return;
    waitForNextSampleClock.settings.linkedPrimitiveID = timing;

    interruptWriter.initialize(runtime, kernel, "nQVELR100::tAOInterruptWriterSupervisor", status);
    if (status.code < 0) return;
    auto& interruptBlock = interruptWriter.settings.writerBlock;
    interruptBlock.factoryClassName.assign(kInterruptWriterFactory);
    // The assignment takes no status, so its outcome is passed on by this separate call. The ids
    // below are plain values and can be stored before the status is checked.
    interruptBlock.factoryClassName.mergeFlag(status);
    // The interrupt writer is linked to the kernel mode stream, not to the user mode one, and runs
    // in the same kernel environment.
    interruptBlock.streamPrimitiveID = kernelModeStream.primitiveID;
    interruptBlock.timingPrimitiveID = timing;
    if (status.code < 0) return;

    dmaWriter.initialize(runtime, kernel, "nQVELR100::tAO_DMAWriterSupervisor", status);
    if (status.code < 0) return;
    dmaWriter.settings.setFactoryClassName(kDMAWriterFactory, status);
    // The status is not checked after the factory name is set, because initialize checks it as
    // soon as this method returns.
    dmaWriter.settings.writerBlock.timingPrimitiveID = timing;
}

// Fills the map from physical channel name to DAC number out of the model's null-terminated list.
// A model without routing or without such a list is no error here: the map stays empty and
// createChannel then refuses each name.
void tAORefactorDeviceExpert::_buildPhysicalChannelMap(nQSTAT100::tStatus2& status) {
    const auto* routing = mModel->routing;
    if (routing == nullptr || routing->aoChannels == nullptr) return;
    for (nQVELRLP100::tModelChannelList entry = routing->aoChannels; *entry != nullptr; ++entry) {
        // The cast is not checked at run time, so the list may hold nothing but analog output
        // channel descriptors.
        const auto* descriptor = static_cast<const nQVELRLP100::tModelAOChannelDescriptor*>(*entry);
        try {
            const tName name(descriptor->name != nullptr ? descriptor->name : u"");
            // A name that could not be allocated is turned into an exception, so that it ends in
            // the same handler as a failed insertion.
            if (name.isAllocationFailed()) throw std::bad_alloc();
            mPhysicalChannels.emplace(name, descriptor->channelNumber);
        } catch (const std::bad_alloc&) {
            nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                                kChannelMapLine);
            return;
        }
    }
}

// ---- links and channels ---------------------------------------------------------------------

void tAORefactorDeviceExpert::setParentExpert(nQEXP200::iDeviceExpert* parent,
                                              nQSTAT100::tStatus2& status) {
    // Setting a parent needs an initialized expert, but clearing it with null works at any time,
    // even after a failed initialize.
    if (parent != nullptr && !_ready(status)) return;
    mParent = parent;
}

// Children are appended in call order and exactly as given; a null or a repeated pointer is not
// filtered out here.
void tAORefactorDeviceExpert::addChildExpert(nQEXP200::iDeviceExpert* child,
                                             nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    try {
        mChildren.push_back(child);
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, kChildListLine);
    }
}

// Builds the error from the physical channel, the optional channel name and the device. A null
// channel leaves that item out, as for an unknown physical name.
void tAORefactorDeviceExpert::_reportChannelError(int32_t code, uint32_t line,
                                                  const tName& physicalChannel,
                                                  const tName* channel,
                                                  nQSTAT100::tStatus2& status) const {
    // Items that cannot be had leave the error without them.
    nQSTAT100::tStatus2 scratch;
    // The text items write to the scratch status and a failed allocation is swallowed, so the
    // caller still gets the channel error and not a secondary one.
    nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
    try {
        addWStringReportItem(nQVELR100::nQGLORN_1_0::kItemName, physicalChannel.str(), description,
                             scratch);
        if (channel != nullptr)
            addWStringReportItem(kItemChannelName, channel->str(), description, scratch);
    } catch (const std::bad_alloc&) {
    }
    description.addGUIDItem(mDevice);
    nQVELR100::setError(status, code, kSourceFile, line, &description);
}

void tAORefactorDeviceExpert::_createCalibrationDataRetriever(nQSTAT100::tStatus2& status) {
    const auto* calibration = mModel->calibration;
    // A model without calibration data, or without a class named in it, gets the dummy class, so
    // the rest of the code needs no special case for such models.
    const char* name = calibration != nullptr && calibration->aoCalibrationDataRetriever != nullptr
                           ? calibration->aoCalibrationDataRetriever
                           : kDummyRetrieverClassName;
    auto retriever = createBrokered<iAOCalibrationDataRetriever>(name, status);
    // At this point nothing has been stored, so when the object could not be created the next
    // createChannel tries again.
    if (status.code < 0) return;
    retriever->initialize(nCFGDB::IcfgdbObjectEZPtr(mConfiguration.get()), mModel, status);
    // Kept also when its initialize failed: it is made once per expert.
    mRetriever = std::move(retriever);
}

// Checks the name, the DAC and the order before the parent is asked, so a request refused for one
// of these changes nothing in either expert. The returned pointer is owned by mChannels and is
// null when the request is refused.
nQEXP200::iChannelExpert* tAORefactorDeviceExpert::createChannel(
    const tName& channel, const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
    nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    // A configuration without names is refused rather than read past its end.
    const nQEXP200::tPhysicalChannelConfiguration* configuration =
        physicalChannels.getPhysicalChannelConfiguration();
    if (configuration == nullptr || configuration->getPhysicalChannelNameVtrRef().empty()) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile,
                            kNoPhysicalChannelLine);
        return nullptr;
    }
    // Only the first physical name of the configuration is used, which is why an empty list had to
    // be refused above.
    const tName& physical = configuration->getPhysicalChannelNameVtrRef().front();
    const auto found = mPhysicalChannels.find(physical);
    if (found == mPhysicalChannels.end()) {
        _reportChannelError(kErrNotAnAOChannel, kUnknownChannelLine, physical, nullptr, status);
        return nullptr;
    }
    const uint32_t dacIndex = found->second;
    // A DAC serves one channel of the task.
    for (const auto& existing : mChannels) {
        // The comparison is by DAC index and not by channel name, so giving the same output a
        // second channel name does not get past it.
        if (existing->getDACIndex() == dacIndex) {
            _reportChannelError(kErrDACInUse, kDACInUseLine, physical, &channel, status);
            return nullptr;
        }
    }
    // Some models take only consecutive DACs, in order.
    if (mModel->analogOutput->consecutiveChannelsFlag == 1 && !mChannels.empty() &&
        dacIndex != mChannels.back()->getDACIndex() + 1) {
        // The first channel may use any DAC. If the last one uses DAC 1, only DAC 2 is accepted
        // next, and both 0 and 3 end here. After a removal, the last channel still in the list
        // sets the next number.
        _reportChannelError(kErrNotConsecutive, kNotConsecutiveLine, physical, nullptr, status);
        return nullptr;
    }
    // The parent's channel comes first, so the new one can stand in front of it.
    nQEXP200::iChannelExpert* parentChannel = nullptr;
    if (mParent != nullptr) {
        // The parent gets the same channel name but its own physical configuration, taken from the
        // iterator.
        parentChannel = mParent->createChannel(
            channel, physicalChannels.getParentPhysicalChannelConfigurationItr(), status);
        if (status.code < 0) return nullptr;
    }
    // Made while the expert has none, so a failed first channel leaves no retriever and
    // makes no second one.
    if (!mRetriever) {
        _createCalibrationDataRetriever(status);
        if (status.code < 0) return nullptr;
    }
    // Held by a unique_ptr because the constructor reports through the status: an expert can exist
    // and still have failed, and it is then freed on return.
    std::unique_ptr<tAORefactorChannelExpert> created;
    try {
        // Each expert receives the parent's channel and the first channel of this device, which is
        // null while the first one is being made. The retriever and the terminal utilities are
        // lent as raw pointers.
        created = std::make_unique<tAORefactorChannelExpert>(
            *mFacade, mModel, mDevice, parentChannel,
            mChannels.empty() ? nullptr : mChannels.front().get(), channel, *configuration,
            dacIndex, mRetriever.get(), mTerminalUtilities.get(), mDeviceName, status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    if (status.code < 0) return nullptr;
    // Taken before the move below, after which the unique_ptr no longer holds the expert.
    tAORefactorChannelExpert* expert = created.get();
    try {
        mChannels.push_back(std::move(created));
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile, kChannelListLine);
        return nullptr;
    }
    // Linked only after the new expert is in the list, so the parent's channel is not pointed at
    // an expert that is about to be freed. A failure here reaches the caller through the status,
    // while the pointer is still returned.
    if (parentChannel != nullptr) parentChannel->setChildChannelExpert(*expert, status);
    return expert;
}

// An unknown name is no error: nothing is removed and the parent is not asked.
void tAORefactorDeviceExpert::disableChannel(const tName& channel, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    const auto found = std::find_if(mChannels.begin(), mChannels.end(), [&](const auto& expert) {
        return expert->getChannelName() == channel;
    });
    if (found == mChannels.end()) return;
    // The expert was built with a pointer to the parent's channel, so it goes before that channel
    // does. The name passed in must not live inside the erased expert, because it is used again
    // for the parent.
    mChannels.erase(found);
    if (mParent != nullptr) mParent->disableChannel(channel, status);
}

// ---- attributes, analysis -------------------------------------------------------------------

void tAORefactorDeviceExpert::exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                                     nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    // This array alone decides the order of writing, and it differs from the one in initialize, so
    // anything that reads by position depends on it. Writing stops at the first failure, leaving
    // the remaining attributes out.
    const nQEXP200::iAttribute* const order[] = {&m5203,  &m6253,  &m8971,  &m8881, &m8882,
                                                 &m10731, &m10730, &m10733, &m10732};
    for (const nQEXP200::iAttribute* attribute : order) {
        if (status.code < 0) return;
        attribute->exportUserDesiredValue(writer, status);
    }
}

// The returned bool can be dropped because a failed check has already put its error in the status.
void tAORefactorDeviceExpert::analyzeTiming(nQSTAT100::tStatus2& status) { _ready(status); }

// Answers with a tObject pointer that the caller has to cast to the interface it asked for. An
// interface not known here gives null without an error, so a null has to be read together with the
// status.
nQOBJ100::tObject* tAORefactorDeviceExpert::queryExpertInterface(
    const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    const tClassIDMatcher is(interfaceClass);
    if (is(&nQMEX200::iTerminalProviderExpert::kClassIDWord) ||
        is(&nQEXP200::iControlProviderExpert::kClassIDWord))
        return static_cast<nQOBJ100::tObject*>(this);
    if (is(&nQEXP200::iTimingExpert::kClassIDWord))
        return mTiming ? static_cast<nQOBJ100::tObject*>(mTiming.get()) : nullptr;
    if (is(&nQEXP200::iWaitForNextSampleClockExpert::kClassIDWord))
        return mWaitForNextSampleClock
                   ? static_cast<nQOBJ100::tObject*>(mWaitForNextSampleClock.get())
                   : nullptr;
    return nullptr;
}

// Goes through tObject because the parent is held as an iDeviceExpert, while the attribute queries
// belong to another interface. Callers test the result for null, which covers an expert without a
// parent.
nQEXP200::iDeviceExpertAccessor* tAORefactorDeviceExpert::_parentAccessor() const {
    if (mParent == nullptr) return nullptr;
    return nQOBJ100::checkedCast<nQEXP200::iDeviceExpertAccessor>(
        static_cast<nQOBJ100::tObject*>(mParent));
}

// Null is an ordinary answer here: it tells the caller to ask the parent.
nQEXP200::iAttribute* tAORefactorDeviceExpert::_ownAttribute(nQATTR100::tAttributeID id) {
    switch (id) {
        case 10731:
            return &m10731;
        case 10730:
            return &m10730;
        case 10733:
            return &m10733;
        case 10732:
            return &m10732;
        case 6253:
            return &m6253;
        case 8971:
            return &m8971;
        case 5203:
            return &m5203;
        case 8881:
            return &m8881;
        case 8882:
            return &m8882;
        default:
            return nullptr;
    }
}

// A query that names a channel goes straight to the parent, even for an id that this expert holds
// itself; without a parent the answer is null.
nQEXP200::iAttribute* tAORefactorDeviceExpert::queryDeviceAttributePtr(
    nQATTR100::tAttributeID id, const tName& channel, nQSTAT100::tStatus2& status) {
    if (!mInitializing && !_ready(status)) return nullptr;
    nQEXP200::iDeviceExpertAccessor* parent = _parentAccessor();
    return parent != nullptr ? parent->queryDeviceAttributePtr(id, channel, status) : nullptr;
}

nQEXP200::iAttribute* tAORefactorDeviceExpert::queryDeviceAttributePtr(
    nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status) {
    // The per-model initializer reaches the attributes while initialize runs.
    if (!mInitializing && !_ready(status)) return nullptr;
    // An attribute held here hides the parent's attribute of the same id. Other ids go to the
    // parent, and without one the result is null and no error is set.
    if (nQEXP200::iAttribute* own = _ownAttribute(id)) return own;
    nQEXP200::iDeviceExpertAccessor* parent = _parentAccessor();
    return parent != nullptr ? parent->queryDeviceAttributePtr(id, status) : nullptr;
}

}  // namespace nQVELX100

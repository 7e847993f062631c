// The device-level expert of every analog input task: its settings managers, device
// attributes, digitizer with the ordered channels, timing expert, calibration-data retriever and
// the buffer library's DMA input expert.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "cfgdb/cfgdbObjects.h"
#include "package/tClassFrame.h"
#include "qbuf/iInputDMADataTransferExpert.h"
#include "qbuf/tBufferInputStreamKernelModeSettings.h"
#include "qbuf/tBufferInputStreamUserModeSettings.h"
#include "qexp/attributeEnumerations.h"
#include "qexp/iControlProviderExpert.h"
#include "qexp/iDeviceExpert.h"
#include "qexp/iDeviceExpertAccessor.h"
#include "qexp/iTerminalProviderExpert.h"
#include "qexp/streamFlavors.h"
#include "qexp/tAttribute.h"
#include "qexp/tTerminal.h"
#include "qhwc/tQDCConfiguration.h"
#include "qmior/ai/tAIDMATapSettings.h"
#include "qmior/ai/tAIDeviceFIFOSettings.h"
#include "qmior/ai/tAIImmediateTapSettings.h"
#include "qmior/ai/tAIInterruptTapSettings.h"
#include "qmior/ai/tAISubsystemSettings.h"
#include "qmior/ai/tAIWFNSCSettings.h"
#include "qmior/tBrokeredPtr.h"
#include "qmior/tInitializationState.h"
#include "qmiox/ai/iAICalibrationDataRetriever.h"
#include "qmiox/ai/tAITimingExpert.h"
#include "qmiox/deviceExpertSetUp.h"
#include "qmiox/f64k.h"
#include "qmiox/factoryDeleters.h"
#include "qmiox/iCapsProvider.h"
#include "qmiox/sleepTimeMilliseconds.h"
#include "qmiox/tMIOAttributeMap.h"
#include "qmiox/tSettingsManager.h"
#include "qobj/tGUID.h"
#include "qrtx2/iTerminalUtilities.h"

namespace nQSIG100 {
class tAccessoryControlOperationSequence;
}

namespace nQVELX100 {

class tAIDigitizerSubExpert;
class tWaitForNextSampleClockExpert;

// What the transfer decision hands a buffered data path.
struct tAIBufferedPathFigures {
    uint32_t channelCount = 0;
    uint32_t bytesPerScan = 0;
    f64k sampleRate;
    uint32_t continuous = 0;
    uint64_t pretriggerSamples = 0;
    uint64_t samplesPerChannel = 0;
    uint32_t streamMode = 0;
    uint64_t blockMultiple = 0;
};

// What the transfer decision works on: the channels' shared transfer values, the timing
// expert's answers and what the decision hands back to the compile.
struct tAITransferValues {
    uint32_t channelCount = 0;
    f64k sampleRate;
    double secondRate = 0.0;
    int32_t sampleTimingType = 0;
    int32_t mechanism = 0;
    bool mechanismSet = false;
    uint32_t value6284 = 0;
    bool value6284Requested = false;  // some channel's 6284 in state 1
    int32_t condition = 0;
    bool conditionSet = false;
    uint32_t threshold = 0;
    bool thresholdSet = false;
    tAITimingFigures timing;
    uint32_t linkedDMA = 0;  // answered by the immediate path
};

class tAIDeviceExpert : public virtual nQOBJ100::tObject,
                        public virtual nQEXP200::iDeviceExpertAccessor,
                        public virtual nQEXP200::iDeviceExpert,
                        public virtual nQMEX200::iTerminalProviderExpert,
                        public virtual nQEXP200::iControlProviderExpert,
                        public virtual iCapsProvider {
    QVELRU_CLASS_FRAME()
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    using tAdder = nQEXP200::iControlProviderExpert::tAdder;

    static constexpr const char* kClassName = "nQVELX100::tAIDeviceExpert";
    static constexpr const char* kSourceFile = "qmiox/ai/tAIDeviceExpert";
    static constexpr uint32_t kChildListLine = 552;
    static constexpr uint32_t kCreateChannelNameLine = 563;
    static constexpr uint32_t kDisableChannelNameLine = 600;
    static constexpr uint32_t kSecondInitializeLine = 170;
    static constexpr uint32_t kNotInitializedLine = 175;
    static constexpr uint32_t kImmediateDMANotTimedLine = 1368;
    static constexpr uint32_t kSinglePointWaitModeLine = 1523;
    static constexpr uint32_t kOnboardConditionLine = 1813;
    static constexpr uint32_t kOnboardNoPretriggerLine = 2041;
    static constexpr uint32_t kOnboardTooManySamplesLine = 2087;
    static constexpr uint32_t kBlockMultipleLine = 2150;
    static constexpr uint32_t kBufferedWaitModeLine = 2452;
    static constexpr uint32_t kSleepWaitModeLine = 2513;
    static constexpr uint32_t kOddPairedChannelsLine = 983;
    static constexpr uint32_t kThresholdWithoutConditionLine = 1011;
    static constexpr uint32_t kConditionWithoutThresholdLine = 1017;
    static constexpr uint32_t kThresholdWithoutDMALine = 1024;
    static constexpr uint32_t kDefaultBuffer6284Line = 1051;
    static constexpr uint32_t kUntimedMechanismLine = 1067;
    static constexpr uint32_t kBuffer6284Line = 1080;
    static constexpr uint32_t kBufferUntimedLine = 1087;
    static constexpr uint32_t kBufferWithoutTransferLine = 1094;
    static constexpr uint32_t kBufferSinglePointLine = 1101;
    static constexpr uint32_t kInterruptsWithoutBufferLine = 1116;
    static constexpr uint32_t kDMAWithoutBufferLine = 1126;
    static constexpr uint32_t kPretriggerWithoutBufferLine = 1262;

    static constexpr int32_t kErrWaitModeWithBuffer = -200691;
    static constexpr int32_t kErrSleepWithoutBuffer = -200924;
    static constexpr int32_t kErrImmediateDMA = -200734;
    static constexpr int32_t kErrSinglePointWaitMode = -200989;
    static constexpr int32_t kErrConditionOnOnboardMemory = -200452;
    static constexpr int32_t kErrOnboardNeedsPretrigger = -200864;
    static constexpr int32_t kErrOnboardTooManySamples = -200865;
    static constexpr int32_t kErrBlockMultiple = -200877;
    static constexpr int32_t kErrAbove32Bits = -50175;
    static constexpr int32_t kErrOddPairedChannels = -200820;
    static constexpr int32_t kErrThresholdWithoutCondition = -200944;
    static constexpr int32_t kErrConditionWithoutThreshold = -200943;
    static constexpr int32_t kErrThresholdWithoutDMA = -200945;
    static constexpr int32_t kErrBuffer6284 = -200215;
    static constexpr int32_t kErrBufferUntimed = -200217;
    static constexpr int32_t kErrBufferWithoutTransfer = -200847;
    static constexpr int32_t kErrBufferSinglePoint = -200690;
    static constexpr int32_t kErrUntimedMechanism = -200218;
    static constexpr int32_t kErrDefaultBuffer6284 = -200260;
    static constexpr int32_t kErrInterruptsWithoutBuffer = -200845;
    static constexpr int32_t kErrPretriggerWithoutBuffer = -200077;
    static constexpr int32_t kErrTimingAttributeKind = -89000;

    static constexpr uint32_t kDeviceFlagProperty = 0x58C00025;
    static constexpr uint32_t kOnboardMemoryProperty = 0x58C003E8;
    static constexpr const char* kDummyRetrieverClassName =
        "nQVELX100::tDummyAICalibrationDataRetriever";

    tAIDeviceExpert();
    ~tAIDeviceExpert() override;

    // iDeviceExpert
    void initialize(nQEXP200::iTaskFacade& facade, nCFGDB::IcfgdbObjectEZPtr configuration,
                    nQSTAT100::tStatus2& status) override;
    // Null clears the link (what a parent does when it goes).
    void setParentExpert(nQEXP200::iDeviceExpert* parent, nQSTAT100::tStatus2& status) override;
    void addChildExpert(nQEXP200::iDeviceExpert* child, nQSTAT100::tStatus2& status) override;
    nQEXP200::iChannelExpert* createChannel(
        const tName& channel, const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
        nQSTAT100::tStatus2& status) override;
    void disableChannel(const tName& channel, nQSTAT100::tStatus2& status) override;
    void exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                nQSTAT100::tStatus2& status) override;
    void analyzeChannels(nQSTAT100::tStatus2& status) override;
    void analyzeTiming(nQSTAT100::tStatus2& status) override;
    // The timing expert and the digitizer in order, the transfer decision with its data path,
    // the timing and subsystem commits, then the channels' time offsets and 8970.
    void compile(nQSTAT100::tStatus2& status) override;

    // iDeviceExpertAccessor
    nQOBJ100::tObject* queryExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                            nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                  nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) override;

    // The task's data terminal (the DMA expert's on the DMA path) and the four control lists
    // of the committed task.
    void addTerminals(nQEXP200::iItemAdder<nQMEX200::tTerminal>& adder, uint32_t& provided,
                      nQSTAT100::tStatus2& status) override;
    void addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;

    // ---- the transfer decision ---------------------------------------------------------------
    // The mechanism when no channel sets 6177.
    int32_t getDefaultTransferMechanism(bool timed, bool singlePoint, nQSTAT100::tStatus2& status);
    // The checks, the buffer, the data path and the store-back into the channels; a report
    // ends it.
    void decideTransfer(tAITransferValues& values, nQSTAT100::tStatus2& status);
    void commitSubsystemSettings(nQSTAT100::tStatus2& status);
    // Whether some list was asked for the accessory sequence (created on the first question).
    bool hasAccessorySequence() const { return mAccessorySequence != nullptr; }

    // ---- the data paths, after the transfer decision --------------------------------------
    // The reader's wait: the buffered stream's or the DMA expert's behaviour from 8754.
    void applyWaitMode(uint32_t bufferMode, bool timed, int32_t mechanism, bool singlePoint,
                       int32_t sampleTimingType, nQSTAT100::tStatus2& status);
    // No buffer: the immediate tap (or its DMA form) with a user-mode tap in front when one
    // serves; the wait-for-next-sample-clock part with single point. Answers the reader.
    uint32_t fillImmediatePath(uint32_t value6284, uint32_t dmaFlag, uint32_t bytesPerScan,
                               int32_t sampleTimingType, bool timed, bool singlePoint,
                               const f64k& sampleRate, uint32_t linkedPrimitive, uint32_t linkKind,
                               uint32_t& linkedDMA, nQSTAT100::tStatus2& status);
    // Interrupts into the kernel-mode stream mirrored by the user-mode stream; the condition
    // is chosen here unless a channel set it. Answers the reader.
    uint32_t fillKernelBufferPath(const tAIBufferedPathFigures& figures, bool conditionSet,
                                  int32_t& condition, nQSTAT100::tStatus2& status);
    // The buffer library's DMA transfer with the DMA tap; condition and threshold as the
    // device FIFO takes them. Answers the reader.
    uint32_t fillDMAPath(const tAIBufferedPathFigures& figures, int32_t& condition,
                         uint32_t& threshold, nQSTAT100::tStatus2& status);
    void withdrawBufferedSettings(nQSTAT100::tStatus2& status);
    void withdrawImmediateSettings(nQSTAT100::tStatus2& status);
    void setDataTerminal(const nQRTL100::tEnvironmentID& environment, uint32_t rawDataWidth,
                         uint32_t primitiveID, nQMEX200::iStreamFlavor* flavor,
                         nQSTAT100::tStatus2& status);

    // iCapsProvider
    const nQVELRLP100::tDeviceModelRecord* getDeviceModelRecord(
        nQSTAT100::tStatus2& status) override;

    // What the expert's compilation and its tests read.
    const nQOBJ100::tGUID& getDevice() const { return mDevice; }
    const tName& getDeviceName() const { return mDeviceName; }
    uint32_t getDeviceFlag() const { return mDeviceFlag; }
    uint32_t getOnboardMemoryBytes() const { return mOnboardMemoryBytes; }
    uint32_t getLastLinkedPrimitiveID() const { return mLastLinkedPrimitiveID; }
    uint32_t getSinglePointFlag() const { return mSinglePointFlag; }
    uint32_t getTerminalChangedFlag() const { return mTerminalChanged; }
    const nQMEX200::tTerminal& getTerminal() const { return mTerminal; }
    tWaitForNextSampleClockExpert* getWaitForNextSampleClockExpert() const {
        return mWaitForNextSampleClock.get();
    }
    nQEXP200::tAttribute<uint64_t>& bufferSize() { return m6252; }
    nQEXP200::tAttributeEnum<nQATTR100::tOverwriteMode>& overwriteMode() { return m4625; }
    nQEXP200::tAttributeEnum<nQATTR100::tWaitMode>& waitMode() { return m8754; }
    nQEXP200::tAttribute<double>& sleepTime() { return m8880; }
    nQEXP200::tAttribute<uint32_t>& attribute8985() { return m8985; }
    nQEXP200::iDeviceExpert* getParentExpert() const { return mParent; }
    const std::vector<nQEXP200::iDeviceExpert*>& getChildExperts() const { return mChildren; }
    tAIDigitizerSubExpert* getDigitizer() const { return mDigitizer.get(); }
    tAITimingExpert* getTimingExpert() const { return mTimingExpert.get(); }
    iAICalibrationDataRetriever* getCalibrationDataRetriever() const { return mRetriever.get(); }
    nQBUFX100::iInputDMADataTransferExpert* getDMAInputExpert() const { return mDMAExpert.get(); }
    nQRTX220::iTerminalUtilities* getTerminalUtilities() const { return mTerminalUtilities.get(); }
    nQMEX200::iStreamFlavor* getInputStreamFlavor() const { return mInputFlavor.get(); }
    nQMEX200::iBufferInputStreamFlavor* getBufferInputStreamFlavor() const {
        return mBufferInputFlavor;
    }
    nQHWC100::tQDCConfiguration* getHardwareConfiguration() const { return mHardware.get(); }
    const tInitializationState& getInitializationState() const { return mInit; }
    tMIOAttributeMap& getAttributeMap() { return mMap; }

  private:
    bool _ready(nQSTAT100::tStatus2& status) const;
    void _initializeSettingsManagers(nQRTX220::iPrimitiveSettingsManager& runtime,
                                     nQSTAT100::tStatus2& status);
    void _createCalibrationDataRetriever(nQSTAT100::tStatus2& status);
    // The DMA tap out of the runtime, and the DMA expert's transfer with it.
    void _withdrawDMATap(nQSTAT100::tStatus2& status);
    void _giveBehavior(int32_t mechanism, uint32_t behavior, nQSTAT100::tStatus2& status);
    void _giveSleepTime(int32_t mechanism, nQSTAT100::tStatus2& status);
    // The single-point part of the immediate path; false when it reported.
    bool _fillSinglePoint(nQVELR100::tAIImmediateTapSettings& primary,
                          nQRTX220::iPrimitiveSettingsManager* runtime,
                          nQSTAT100::tStatus2& status);

    // Declared so that the members die in the order the expert's teardown needs; the owned
    // sub-experts are let go first, explicitly, in the destructor.
    nQOBJ100::tGUID mDevice;
    std::vector<nQEXP200::iDeviceExpert*> mChildren;  // not owned
    nCFGDB::IcfgdbObjectEZPtr mConfiguration;
    tName mDeviceName;
    nQMEX200::tTerminal mTerminal;
    uint32_t mTerminalChanged = 1;

  public:
    // The settings managers in table order.
    tSettingsManager<nQVELR100::tAISubsystemSettings> subsystem;
    tSettingsManager<nQVELR100::tAIDeviceFIFOSettings> deviceFIFO;
    tSettingsManager<nQVELR100::tAIImmediateTapSettings> immediateTap;
    tSettingsManager<nQVELR100::tAIImmediateTapSettings> immediateDMATap;
    tSettingsManager<nQVELR100::tAIWFNSCSettings> waitForNextSampleClock;
    tSettingsManager<nQVELR100::tAIImmediateTapSettings> userImmediateTap;
    tSettingsManager<nQVELR100::tAIImmediateTapSettings> userImmediateDMATap;
    tSettingsManager<nQVELR100::tAIInterruptTapSettings> interruptTap;
    tSettingsManager<nQVELR100::tAIDMATapSettings> dmaTap;
    tSettingsManager<nQBUFR100::tBufferInputStreamUserModeSettings> userModeStream;
    tSettingsManager<nQBUFR100::tBufferInputStreamKernelModeSettings> kernelModeStream;

  private:
    tMIOAttributeMap mMap;
    nQEXP200::tAttribute<uint64_t> m6252{6252};
    nQEXP200::tAttribute<uint64_t> m8970{8970};
    nQEXP200::tAttributeEnum<nQATTR100::tOverwriteMode> m4625{4625};
    nQEXP200::tAttributeEnum<nQATTR100::tWaitMode> m8754{8754};
    nQEXP200::tAttribute<double> m8880{8880};
    nQEXP200::tAttribute<uint32_t> m8903{8903};
    nQEXP200::tAttribute<uint32_t> m8985{8985};

    tInitializationState mInit;
    nQEXP200::iTaskFacade* mFacade = nullptr;    // the framework's, which outlives its experts
    nQEXP200::iDeviceExpert* mParent = nullptr;  // cleared by the parent when it goes
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    std::unique_ptr<nQHWC100::tQDCConfiguration> mHardware;
    std::unique_ptr<nQSIG100::tAccessoryControlOperationSequence> mAccessorySequence;
    std::unique_ptr<tAIDigitizerSubExpert> mDigitizer;
    tBrokeredPtr<tAITimingExpert> mTimingExpert;
    std::unique_ptr<nQBUFX100::iInputDMADataTransferExpert, tFactoryInputDMAExpertDeleter>
        mDMAExpert;
    std::unique_ptr<tWaitForNextSampleClockExpert> mWaitForNextSampleClock;
    std::unique_ptr<nQMEX200::iStreamFlavor, tFactoryStreamFlavorDeleter> mInputFlavor;
    std::unique_ptr<nQMEX200::iStreamFlavor, tFactoryStreamFlavorDeleter> mBufferInputFlavorOwner;
    nQMEX200::iBufferInputStreamFlavor* mBufferInputFlavor = nullptr;  // the one above
    tBrokeredPtr<iAICalibrationDataRetriever> mRetriever;
    tTerminalUtilitiesPtr mTerminalUtilities;
    uint32_t mLastLinkedPrimitiveID = 0xFFFFFFFF;
    uint32_t mOnboardMemoryBytes = 0;
    uint32_t mSinglePointFlag = 0;
    uint32_t mDeviceFlag = 0;
    // Storage lent to each compile's shared channel values for the shared terminal's name.
    nQSTR100::tCaseInsensitiveBasicString<char16_t> mSharedTerminalStorage;
};

}  // namespace nQVELX100

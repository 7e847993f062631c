// The timing expert of every analog input task: its timing attributes, the start, reference and
// pause triggers with the board's analog trigger circuit, the routes of the sample, convert and
// sample-stop signals and of the sample-clock export, and the timing controller's settings of
// the committed task. The sample-clock timebase, reference clock and divisor search are the
// timing base's.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "qexp/iSupportedSyncStrategies.h"
#include "qexp/tAttributeObservable.h"
#include "qmior/ai/tAITimingControllerSettings.h"
#include "qmior/tBrokeredPtr.h"
#include "qmior/tInitializationState.h"
#include "qmiox/ai/tAITimingExpert.h"
#include "qmiox/tAnalogTriggerSubExpert.h"
#include "qmiox/tPauseTriggerExpert.h"
#include "qmiox/tReferenceTriggerExpert.h"
#include "qmiox/tSettingsManager.h"
#include "qmiox/tStartTriggerExpert.h"

namespace nQVELX100 {

class tAISampleLevelTimingExpert : public tAITimingExpert,
                                   public nQEXP200::iSupportedSyncStrategies {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tAISampleLevelTimingExpert";
    static constexpr const char* kSourceFile = "tAISampleLevelTimingExpert";
    static constexpr uint32_t kSecondInitializeLine = 90;
    static constexpr uint32_t kNotInitializedLine = 95;
    static constexpr uint32_t kRateAboveMaximumLine = 937;
    static constexpr uint32_t kRateAboveMaximumWarningLine = 940;
    static constexpr uint32_t kRateBelowMinimumWarningLine = 944;
    static constexpr uint32_t kSamplesOutOfRangeLine = 1060;
    static constexpr uint32_t kSinglePointUnsupportedLine = 1094;
    static constexpr uint32_t kTooFewSamplesLine = 1135;
    static constexpr uint32_t kPosttriggerWithPretriggerLine = 1150;
    static constexpr uint32_t kPosttriggerLine = 1157;
    static constexpr uint32_t kOnDemandSinglePointLine = 1321;

    static constexpr nQATTR100::tAttributeID kAcquisitionTypeID = 4864;
    static constexpr nQATTR100::tAttributeID kSamplesPerChannelID = 4880;
    static constexpr nQATTR100::tAttributeID kSampleTimingTypeID = 4935;
    static constexpr nQATTR100::tAttributeID kSampleClockExportID = 6251;
    static constexpr nQATTR100::tAttributeID kMaximumRateID = 8904;
    static constexpr nQATTR100::tAttributeID kID10592 = 10592;
    static constexpr nQATTR100::tAttributeID kID10911 = 10911;
    static constexpr nQATTR100::tAttributeID kID10910 = 10910;
    static constexpr nQATTR100::tAttributeID kLinkedPrimitiveID = 8784;
    static constexpr nQATTR100::tAttributeID kLinkKindID = 8783;
    static constexpr nQATTR100::tAttributeID kTimeoutID = 9556;
    static constexpr nQATTR100::tAttributeID kBlockMultipleID = 8980;
    static constexpr nQATTR100::tAttributeID kID8941 = 8941;
    static constexpr nQATTR100::tAttributeID kID8942 = 8942;
    static constexpr nQATTR100::tAttributeID kWaitModeID = 8943;
    static constexpr nQATTR100::tAttributeID kSampleOutputTerminalsID = 5731;

    // Values of the attributes above.
    static constexpr int32_t kFinite = 10178;
    static constexpr int32_t kContinuous = 10123;
    static constexpr int32_t kHardwareTimedSinglePoint = 12522;
    static constexpr int32_t kSampleClockTiming = 10388;
    static constexpr int32_t kExportScanInProgress = 10210;
    static constexpr int32_t kExportSampleStart = 10265;
    static constexpr int32_t kFlagValue = 14831;
    static constexpr int32_t kLinkKindOne = 12487;
    static constexpr int32_t kLinkKindTwo = 12530;
    // Stream modes.
    static constexpr int32_t kStreamWithoutReference = 10425;
    static constexpr int32_t kStreamWithReference = 12578;

    tAISampleLevelTimingExpert();
    ~tAISampleLevelTimingExpert() override;

    using tAITimingExpert::initialize;

    // Once. The configuration reference is held while the parts are built, then released; it
    // is released too when initialize is refused or the status already held an error.
    void initialize(nQEXP200::iTaskFacade* taskFacade, nCFGDB::IcfgdbObjectEZPtr device,
                    nQRTX220::iTerminalUtilities* utilities, const nQOBJ100::tGUID& deviceGUID,
                    const nQVELRLP100::tDeviceModelRecord* model,
                    nQSTAT100::tStatus2& status) override;
    void getAnalogTriggerSourceAttributes(nQEXP200::tAttribute<tName>** start,
                                          nQEXP200::tAttribute<tName>** reference,
                                          nQEXP200::tAttribute<tName>** pause,
                                          nQSTAT100::tStatus2& status) override;
    // The channel count is not used.
    void getSampleClockFigures(f64k& rate, double& maximumRate, int32_t& sampleTimingType,
                               uint32_t channelCount, nQSTAT100::tStatus2& status) override;
    void computeTiming(uint32_t filterEnable, uint32_t channelCount, const tAIScanFigures& scan,
                       tAnalogTriggerSource* triggerSource, uint32_t channelsPerGroup, f64k& rate,
                       double& maximumRate, tAITimingFigures& out,
                       nQSTAT100::tStatus2& status) override;
    // Sample-clock timing without a start trigger.
    bool needsSubsystemStart(nQSTAT100::tStatus2& status) override;
    // A non-zero 6284 value hands the runtime this process's id; a linked DMA drops the link.
    void commitTimingSettings(uint32_t value6284, uint32_t linkedDMA,
                              nQSTAT100::tStatus2& status) override;
    void addCommitControlOperations(tControlOperationAdder& adder,
                                    nQSTAT100::tStatus2& status) override;
    // The exact reverse of the commit list.
    void addUncommitControlOperations(tControlOperationAdder& adder,
                                      nQSTAT100::tStatus2& status) override;
    // Nothing to start or stop.
    void addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    // Hardware-timed single point cannot go without a sample clock: -200997.
    virtual void verifyOnDemandTiming(nQSTAT100::tStatus2& status);

    using tTimingExpert::queryTimingAttributePtr;
    nQEXP200::iAttribute* queryTimingAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) override;
    void exportTimingAttributes(nQOBJ100::iObjectWriter& writer,
                                nQSTAT100::tStatus2& status) override;
    void addSupportedSyncStrategies(nQEXP200::iItemAdder<std::string>& adder,
                                    nQSTAT100::tStatus2& status) override;

    const tInitializationState& getInitializationState() const { return mInit; }
    tAnalogTriggerSubExpert* getAnalogTriggerSubExpert() const { return mAnalogTrigger.get(); }
    tStartTriggerExpert* getStartTrigger() const { return mStartTrigger.get(); }
    tReferenceTriggerExpert* getReferenceTrigger() const { return mReferenceTrigger.get(); }
    tPauseTriggerExpert* getPauseTrigger() const { return mPauseTrigger.get(); }
    tRouteExpert* getSampleStopRoute() const { return mSampleStopRoute.get(); }
    tOutputRouteExpert* getSampleOutputRoute() const { return mSampleOutputRoute.get(); }
    tRouteExpert* getConvertClockRoute() const { return mConvertClockRoute.get(); }
    tRouteExpert* getConvertTimebaseRoute() const { return mConvertTimebaseRoute.get(); }
    const tSettingsManager<nQVELR100::tAITimingControllerSettings>& getSettingsManager() const {
        return mSettings;
    }

  private:
    bool _ready(nQSTAT100::tStatus2& status) const;
    void _build(nQEXP200::iTaskFacade* taskFacade, const nCFGDB::IcfgdbObjectEZPtr& device,
                nQSTAT100::tStatus2& status);
    // Step by step as computeTiming runs them.
    void _routeClocks(bool timed, f64k& rate, nQEXP200::tAttribute<tName>*& sourceAttribute,
                      nQSTAT100::tStatus2& status);
    void _checkRate(const f64k& rate, uint32_t scanFlag, nQSTAT100::tStatus2& status);
    void _verifyTriggersAndCounts(bool timed, const f64k& rate, const f64k& timebaseRate,
                                  nQEXP200::tAttribute<tName>* sourceAttribute,
                                  tAnalogTriggerSource* triggerSource, tAITimingFigures& out,
                                  nQSTAT100::tStatus2& status);
    void _checkFiniteCounts(uint64_t samples, uint64_t pretrigger, nQSTAT100::tStatus2& status);
    // The attributes in the order they are bound to the task.
    template <class tVisitor>
    void _forEachAttribute(tVisitor&& visit);

    tInitializationState mInit;
    bool mRunningColumn = false;
    nQVELRLP100::tModelAIRecord const* mAI = nullptr;
    // Declared in the reverse order of their destruction.
    tSettingsManager<nQVELR100::tAITimingControllerSettings> mSettings;
    nQEXP200::tAttributeEnum<nQATTR100::tAcquisitionType> mAcquisitionType{kAcquisitionTypeID};
    nQEXP200::tAttribute<uint64_t> mSamplesPerChannel{kSamplesPerChannelID};
    nQEXP200::tAttributeEnum<nQATTR100::tSampleTimingType> mSampleTimingType{kSampleTimingTypeID};
    nQEXP200::tAttributeEnum<nQATTR100::tExportAction> mSampleClockExport{kSampleClockExportID};
    nQEXP200::tAttribute<double> mMaximumRate{kMaximumRateID};
    nQEXP200::tAttribute<uint32_t> m10592{kID10592};
    nQEXP200::tAttributeObservable<int32_t> m10911{kID10911};
    nQEXP200::tAttributeObservable<int32_t> m10910{kID10910};
    nQEXP200::tAttribute<uint32_t> mLinkedPrimitive{kLinkedPrimitiveID};
    nQEXP200::tAttributeEnum<nQATTR100::tSignal> mLinkKind{kLinkKindID};
    nQEXP200::tAttribute<double> mTimeout{kTimeoutID};
    nQEXP200::tAttribute<uint64_t> mBlockMultiple{kBlockMultipleID};
    nQEXP200::tAttribute<uint32_t> m8941{kID8941};
    nQEXP200::tAttribute<uint32_t> m8942{kID8942};
    nQEXP200::tAttributeEnum<nQATTR100::tWaitMode> mWaitMode{kWaitModeID};
    std::unique_ptr<tStartTriggerExpert> mStartTrigger;
    std::unique_ptr<tReferenceTriggerExpert> mReferenceTrigger;
    std::unique_ptr<tPauseTriggerExpert> mPauseTrigger;
    std::unique_ptr<tRouteExpert> mSampleStopRoute;
    tBrokeredPtr<tOutputRouteExpert> mSampleOutputRoute;
    std::unique_ptr<tRouteExpert> mConvertClockRoute;
    std::unique_ptr<tRouteExpert> mConvertTimebaseRoute;
    std::unique_ptr<tAnalogTriggerSubExpert> mAnalogTrigger;
};

// The finite samples per channel a board allows: from the smallest posttrigger count to the
// largest pretrigger count plus the largest posttrigger count less the extra samples. In 64 bits:
// the newer boards' 32-bit limits add up beyond 32 bits.
struct tFiniteSampleLimits {
    uint64_t minimum;
    uint64_t maximum;
    uint64_t posttriggerMaximum;  // the largest posttrigger count less the extra samples
};
tFiniteSampleLimits finiteSampleLimits(const nQVELRLP100::tModelAIRecord& ai);

}  // namespace nQVELX100

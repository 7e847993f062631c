// The timing expert of every analog output task: the update clock and its rate limits, the
// sample counts, the start and pause triggers with the board's analog trigger circuit, the
// update-clock export route, and the timing part's settings of the committed task. A rate
// written while the task runs goes to the runtime through the update-rate strategy it installs.
#pragma once
#include <cstdint>
#include <memory>

#include "cfgdb/cfgdbObjects.h"
#include "package/tClassFrame.h"
#include "qexp/attributeEnumerations.h"
#include "qexp/iAttributeProvider.h"
#include "qexp/iControlProviderExpert.h"
#include "qexp/tAttribute.h"
#include "qmior/aoRefactor/tAORefactorTimingSettings.h"
#include "qmior/tInitializationState.h"
#include "qmiox/aoRefactor/tUpdateRateCommittalStrategy.h"
#include "qmiox/tAnalogTriggerSubExpert.h"
#include "qmiox/tPauseTriggerExpert.h"
#include "qmiox/tSettingsManager.h"
#include "qmiox/tStartTriggerExpert.h"
#include "qmiox/tTimingExpert.h"

namespace nQVELX100 {

class tAORefactorTimingExpert : public tTimingExpert, public nQEXP200::iAttributeProvider {
    QVELRU_CLASS_FRAME()
  public:
    using tAdder = nQEXP200::iControlProviderExpert::tAdder;

    static constexpr const char* kClassName = "nQVELX100::tAORefactorTimingExpert";
    static constexpr const char* kSourceFile = "qmiox/aoRefactor/tAORefactorTimingExpert";
    static constexpr const char* kSupervisor = "nQVELR100::tAOTimingSupervisor";
    static constexpr uint32_t kSecondInitializeLine = 101;
    static constexpr uint32_t kNotInitializedLine = 106;
    static constexpr uint32_t kRateBelowLowerLine = 323;
    static constexpr uint32_t kSignalWithoutOnDemandLine = 354;
    static constexpr uint32_t kStartTriggerUntimedLine = 596;
    static constexpr uint32_t kPauseTriggerUntimedLine = 612;
    static constexpr uint32_t kRateAboveMaximumLine = 633;
    static constexpr uint32_t kDivisorTooSmallLine = 673;
    static constexpr uint32_t kRateTooHighLine = 687;
    static constexpr uint32_t kSamplesOutOfRangeLine = 792;
    static constexpr uint32_t kOnDemandSinglePointLine = 1133;

    static constexpr int32_t kWarnRateBelowLower = 200027;
    static constexpr int32_t kWarnRateAboveMaximum = 200040;
    static constexpr int32_t kErrOnDemandSinglePoint = -200997;
    static constexpr int32_t kErrSignalWithoutOnDemand = -200831;
    static constexpr int32_t kErrRateTooHighForChannels = -200332;
    static constexpr int32_t kErrTriggerUntimed = -200262;
    static constexpr int32_t kErrSamplesOutOfRange = -200077;

    static constexpr nQATTR100::tAttributeID kSamplesPerChannelID = 4880;
    static constexpr nQATTR100::tAttributeID kAcquisitionTypeID = 4864;
    static constexpr nQATTR100::tAttributeID kSampleTimingTypeID = 4935;
    static constexpr nQATTR100::tAttributeID kMaximumRateID = 8904;
    static constexpr nQATTR100::tAttributeID kID8608 = 8608;
    static constexpr nQATTR100::tAttributeID kID8981 = 8981;
    static constexpr nQATTR100::tAttributeID kID8941 = 8941;
    static constexpr nQATTR100::tAttributeID kID8942 = 8942;
    static constexpr nQATTR100::tAttributeID kWaitModeID = 8943;
    static constexpr nQATTR100::tAttributeID kID12540 = 12540;
    static constexpr nQATTR100::tAttributeID kSampleClockOutputTerminalsID = 5731;

    static constexpr int32_t kFinite = 10178;
    static constexpr int32_t kContinuous = 10123;
    static constexpr int32_t kHardwareTimedSinglePoint = 12522;
    static constexpr int32_t kSampleClockTiming = 10388;
    static constexpr int32_t kOnDemandTiming = 10390;
    static constexpr uint32_t kUpdateRateControl = 257;
    static constexpr uint32_t kDeviceFlagProperty = 0x58C00025;

    tAORefactorTimingExpert();
    ~tAORefactorTimingExpert() override;

    using tTimingExpert::initialize;
    // Once. The configuration object is kept until destruction; the handed reference goes on
    // every path, a refused call and a failed status included.
    virtual void initialize(nQEXP200::iTaskFacade* taskFacade, nCFGDB::IcfgdbObjectEZPtr device,
                            nQRTX220::iTerminalUtilities* utilities,
                            const nQOBJ100::tGUID& deviceGUID,
                            const nQVELRLP100::tDeviceModelRecord* model,
                            nQSTAT100::tStatus2& status);

    // The device expert's compile. Answers whether the task is hardware-timed and the value
    // of 8608; the buffer-size-requested flag is not used.
    void computeTiming(uint32_t channelCount, uint32_t totalBuffer, uint32_t& hardwareTimed,
                       uint32_t& value8608, uint32_t bufferSizeRequested,
                       nQSTAT100::tStatus2& status);
    // Hardware-timed single point cannot go without an update clock: -200997.
    void verifyOnDemandTiming(nQSTAT100::tStatus2& status);
    void selectUpdateClockTimebase(nQSTAT100::tStatus2& status);
    void checkUpdateRate(uint32_t channelCount, nQSTAT100::tStatus2& status);
    void computeTriggerFields(nQEXP200::tAttribute<tName>* sourceAttribute,
                              nQSTAT100::tStatus2& status);
    void fillSampleCounts(uint32_t totalBuffer, nQSTAT100::tStatus2& status);
    // Commits the settings of a hardware-timed task: added the first time, updated later.
    void commitTimingSettings(nQSTAT100::tStatus2& status);
    // Fields 1 to 3 of the wait-for-next-sample-clock settings.
    void fillWaitForNextSampleClockSettings(uint32_t& value8941, uint32_t& value8942,
                                            uint32_t& waitCode, nQSTAT100::tStatus2& status);

    // The device expert's start and stop lists: {timing id, code} only for a hardware-timed
    // task whose 8608 is 0.
    void addStartOperationsFirst(tAdder& adder, nQSTAT100::tStatus2& status);
    void addStartOperationsLast(tAdder& adder, nQSTAT100::tStatus2& status);
    void addStopOperationsFirst(tAdder& adder, nQSTAT100::tStatus2& status);
    void addStopOperationsLast(tAdder& adder, nQSTAT100::tStatus2& status);
    void addCommitControlOperations(tControlOperationAdder& adder,
                                    nQSTAT100::tStatus2& status) override;
    // The reverse of the commit list.
    void addUncommitControlOperations(tControlOperationAdder& adder,
                                      nQSTAT100::tStatus2& status) override;

    using tTimingExpert::queryTimingAttributePtr;
    nQEXP200::iAttribute* queryTimingAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) override;
    void exportTimingAttributes(nQOBJ100::iObjectWriter& writer,
                                nQSTAT100::tStatus2& status) override;

    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                          nQSTAT100::tStatus2& status) override {
        return queryTimingAttributePtr(id, channel, status);
    }
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override {
        return queryTimingAttributePtr(id, status);
    }

    // What the device expert and the tests read.
    const tInitializationState& getInitializationState() const { return mOwnInit; }
    uint32_t getHardwareTimedFlag() const { return mHardwareTimed; }
    uint32_t getInitializedFlag() const { return mInitialized; }
    tSettingsManager<nQVELR100::tAORefactorTimingSettings>& getSettingsManager() {
        return mSettings;
    }
    uint32_t getTimingPrimitiveID() const { return mSettings.primitiveID; }
    tStartTriggerExpert* getStartTrigger() const { return mStartTrigger.get(); }
    tPauseTriggerExpert* getPauseTrigger() const { return mPauseTrigger.get(); }
    tAnalogTriggerSubExpert* getAnalogTriggerSubExpert() const { return mAnalogTrigger.get(); }
    tOutputRouteExpert* getSampleClockOutputRoute() const { return mOutputRoute.get(); }
    tUpdateRateCommittalStrategy* getUpdateRateStrategy() const { return mStrategy.get(); }
    nQEXP200::tAttribute<uint64_t>& samplesPerChannel() { return m4880; }
    nQEXP200::tAttributeEnum<nQATTR100::tAcquisitionType>& acquisitionType() { return m4864; }
    nQEXP200::tAttributeEnum<nQATTR100::tSampleTimingType>& sampleTimingType() { return m4935; }
    nQEXP200::tAttribute<double>& maximumRate() { return m8904; }
    nQEXP200::tAttribute<uint32_t>& attribute8608() { return m8608; }
    nQEXP200::tAttribute<uint64_t>& attribute8981() { return m8981; }

  private:
    bool _ready(nQSTAT100::tStatus2& status) const;
    void _build(nQEXP200::iTaskFacade* taskFacade, nQSTAT100::tStatus2& status);
    // The timing record, or null with -50352 when its list lost its storage.
    nQVELR100::tAORefactorTimingSettings::tTimingRecord* _record(nQSTAT100::tStatus2& status);
    void _addTimingOperation(tAdder& adder, uint32_t code, bool onlyForTimedUpdates,
                             nQSTAT100::tStatus2& status);
    void _installUpdateRateStrategy(nQSTAT100::tStatus2& status);
    void _dropUpdateRateStrategy();
    void _reportChannelRateLimit(uint32_t channelCount, double channelLimit,
                                 double timebaseRate, nQSTAT100::tStatus2& status);
    template <class tVisitor>
    void _forEachAttribute(tVisitor&& visit);

    tInitializationState mOwnInit;
    bool mRunningColumn = false;
    nQEXP200::iTaskFacade* mFacade = nullptr;  // the framework's, which outlives its experts
    const nQVELRLP100::tModelAORecord* mAO = nullptr;
    // Declared in the reverse order of their destruction.
    nCFGDB::IcfgdbObjectEZPtr mConfiguration;
    tSettingsManager<nQVELR100::tAORefactorTimingSettings> mSettings;
    nQEXP200::tAttribute<uint64_t> m4880{kSamplesPerChannelID};
    nQEXP200::tAttributeEnum<nQATTR100::tAcquisitionType> m4864{kAcquisitionTypeID};
    nQEXP200::tAttributeEnum<nQATTR100::tSampleTimingType> m4935{kSampleTimingTypeID};
    nQEXP200::tAttribute<double> m8904{kMaximumRateID};
    nQEXP200::tAttribute<uint32_t> m8608{kID8608};
    nQEXP200::tAttribute<uint64_t> m8981{kID8981};
    nQEXP200::tAttribute<uint32_t> m8941{kID8941};
    nQEXP200::tAttribute<uint32_t> m8942{kID8942};
    nQEXP200::tAttributeEnum<nQATTR100::tWaitMode> m8943{kWaitModeID};
    nQEXP200::tAttribute<uint32_t> m12540{kID12540};
    std::unique_ptr<tOutputRouteExpert> mOutputRoute;
    std::unique_ptr<tPauseTriggerExpert> mPauseTrigger;
    std::unique_ptr<tStartTriggerExpert> mStartTrigger;
    std::unique_ptr<tAnalogTriggerSubExpert> mAnalogTrigger;
    std::unique_ptr<tUpdateRateCommittalStrategy> mStrategy;
    uint32_t mHardwareTimed = 0;
    uint32_t mInitialized = 0;
};

}  // namespace nQVELX100

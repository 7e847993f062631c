// The input range of an AI channel: from the minimum and maximum the user asks for it chooses
// one of the ranges the channel's front end offers, coerces the range and limit attributes,
// and yields the gain that turns a raw code into a value. Where the model allows it, a change
// of the range ends on a committed task selects the range again and tells the digitizer.
#pragma once
#include <cstdint>

#include "qexp/attributeEnumerations.h"
#include "qexp/iAttributeCommittalStrategy.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tAttribute.h"
#include "qmior/tInitializationState.h"
#include "qmior/tScaledValue.h"
#include "qmior/tWatchedPtr.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/iCommittedAttributeChangeHandler.h"
#include "qmiox/f64kInterval.h"
#include "qmiox/tMIOAttributeMap.h"

namespace nQVELX100 {

class tScalingChannelExpert;

class tAIIntervalSubExpert : public nQEXP200::iAttributeCommittalStrategy {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    static constexpr const char* kSourceFile = "tAIIntervalSubExpert";
    static constexpr uint32_t kSecondAttachLine = 120;
    static constexpr uint32_t kNotAttachedLine = 125;
    static constexpr uint32_t kInvertedRequestLine = 189;
    static constexpr uint32_t kNoRangeSelectedLine = 256;
    static constexpr uint32_t kChangeRefusedLine = 376;
    static constexpr uint32_t kNoCandidateLine = 503;
    static constexpr uint32_t kHighAboveRangesLine = 622;
    static constexpr uint32_t kLowBelowRangesLine = 636;

    static constexpr int32_t kErrInvertedRequest = -200082;
    static constexpr int32_t kErrValueNotInRanges = -200077;

    static constexpr nQATTR100::tAttributeID kMinimumID = 6110;
    static constexpr nQATTR100::tAttributeID kMaximumID = 6109;
    static constexpr nQATTR100::tAttributeID kUnitsID = 4244;
    static constexpr nQATTR100::tAttributeID kLowerLimitID = 8901;
    static constexpr nQATTR100::tAttributeID kUpperLimitID = 8902;
    static constexpr nQATTR100::tAttributeID kRangeLowID = 6166;
    static constexpr nQATTR100::tAttributeID kRangeHighID = 6165;
    static constexpr nQATTR100::tAttributeID kResolutionUnitsID = 5988;
    static constexpr nQATTR100::tAttributeID kResolutionID = 5989;

    // What selectRange hands the constraint algorithm.
    struct tFrontEndConfiguration {
        uint32_t bridgeConfigurationCode = 4;
        uint32_t positiveInputCode = 0xFFFFFFFF;
        uint32_t negativeInputCode = 0xFFFFFFFF;
        uint32_t measurementTypeCode = 33;
        uint32_t terminalConfigurationIndex = 5;
    };

    tAIIntervalSubExpert() = default;
    tAIIntervalSubExpert(const tAIIntervalSubExpert&) = delete;
    tAIIntervalSubExpert& operator=(const tAIIntervalSubExpert&) = delete;
    ~tAIIntervalSubExpert() override;

    // The channel name is the owning channel's, which outlives this part.
    void attach(tMIOAttributeMap& map, nQEXP200::iTaskFacade& facade,
                const nQVELRLP100::tDeviceModelRecord* model,
                iCommittedAttributeChangeHandler* digitizer, const tName& channelName,
                uint32_t deviceFlag, nQSTAT100::tStatus2& status);

    // Selects the range unless all nine attributes are verified; the outs may be null and are
    // written only on success.
    void computeInterval(const nQVELR100::tScaledRange** range, double* gain, double* offset,
                         uint32_t measurementClass, tScalingChannelExpert& channel,
                         uint32_t bridgeConfigurationCode,
                         const nQVELRLP100::tModelAIChannelDescriptor* physicalTerminal,
                         uint32_t measurementTypeCode, uint32_t terminalConfigurationIndex,
                         uint32_t adcResolution, f64kInterval* scaledInterval,
                         nQSTAT100::tStatus2& status);
    // Chooses among the front end's candidates the one that covers the request best; the
    // limits come back clipped to the widest candidate. Nothing selected: selected unknown.
    void selectRange(f64kInterval& selected, const f64kInterval& request,
                     const nQVELR100::tScaledRange*& range, f64kInterval& limits,
                     nQSTAT100::tStatus2& status);
    bool isSameInterval(tAIIntervalSubExpert& other, nQSTAT100::tStatus2& status);
    // A range end changed on a committed task; true when the status has failed.
    bool commitAttribute(nQEXP200::iAttribute& attribute, nQSTAT100::tStatus2& status) override;
    void applyCommittedRange(double low, double high, nQSTAT100::tStatus2& status);

    // Given by the excitation sub-expert.
    void setExcitationScaling(uint32_t scaling, double divisor, double multiplier) {
        mExcitationScaling = scaling;
        mExcitationDivisor = divisor;
        mExcitationMultiplier = multiplier;
    }
    uint32_t getExcitationScaling() const { return mExcitationScaling; }
    double getExcitationDivisor() const { return mExcitationDivisor; }
    // True when all nine attributes are verified.
    bool isAllVerified() const { return _allVerified(); }
    // The selected range's nominal scaling from raw codes to volts.
    double getGain() const { return mGain; }
    double getOffset() const { return mOffset; }
    double getExcitationMultiplier() const { return mExcitationMultiplier; }
    const nQVELR100::tScaledRange* getSelectedRange() const { return mSelectedRange; }
    uint32_t getInverted() const { return mInverted; }
    uint32_t getMeasurementClass() const { return mMeasurementClass; }
    const tFrontEndConfiguration& getFrontEndConfiguration() const { return mConfiguration; }

    nQEXP200::tAttribute<double>& minimum() { return m6110; }
    nQEXP200::tAttribute<double>& maximum() { return m6109; }
    nQEXP200::tAttributeEnum<nQATTR100::tVoltageUnits>& units() { return m4244; }
    nQEXP200::tAttribute<double>& lowerLimit() { return m8901; }
    nQEXP200::tAttribute<double>& upperLimit() { return m8902; }
    nQEXP200::tAttribute<double>& rangeLow() { return m6166; }
    nQEXP200::tAttribute<double>& rangeHigh() { return m6165; }
    nQEXP200::tAttributeEnum<nQATTR100::tResolutionType>& resolutionUnits() { return m5988; }
    nQEXP200::tAttribute<double>& resolution() { return m5989; }

  private:
    bool _ready(nQSTAT100::tStatus2& status) const {
        return mInit.check(status, kSourceFile, kNotAttachedLine);
    }
    const nQVELRLP100::tModelAIInputRecord* _frontEnd() const;
    bool _allVerified() const;
    uint32_t _getRangeUnit(nQSTAT100::tStatus2& status);
    f64kInterval _getInputLimits(nQSTAT100::tStatus2& status);
    f64kInterval _getVoltageLimits() const;
    int32_t _bridgeConfiguration(nQSTAT100::tStatus2& status);
    void _writeOuts(const nQVELR100::tScaledRange** range, double* gain, double* offset,
                    f64kInterval* scaledInterval, nQSTAT100::tStatus2& status);

    tInitializationState mInit;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    const nQVELRLP100::tModelAIBridgeRecord* mBridge = nullptr;
    tMIOAttributeMap* mMap = nullptr;  // the owning channel's
    nQEXP200::iTaskFacade* mFacade = nullptr;
    tWatchedPtr<iCommittedAttributeChangeHandler> mDigitizer;
    uint32_t mMeasurementClass = 4;
    nQEXP200::tAttribute<double> m6110{kMinimumID};
    nQEXP200::tAttribute<double> m6109{kMaximumID};
    nQEXP200::tAttributeEnum<nQATTR100::tVoltageUnits> m4244{kUnitsID};
    nQEXP200::tAttribute<double> m8901{kLowerLimitID};
    nQEXP200::tAttribute<double> m8902{kUpperLimitID};
    nQEXP200::tAttribute<double> m6166{kRangeLowID};
    nQEXP200::tAttribute<double> m6165{kRangeHighID};
    nQEXP200::tAttributeEnum<nQATTR100::tResolutionType> m5988{kResolutionUnitsID};
    nQEXP200::tAttribute<double> m5989{kResolutionID};
    uint32_t mExcitationScaling = 0;
    double mExcitationDivisor = 0.0;
    double mExcitationMultiplier = 0.0;
    uint32_t mInverted = 0;
    const nQVELR100::tScaledRange* mSelectedRange = nullptr;  // a candidate of the static table
    double mOffset = 0.0;
    double mGain = 0.0;
    uint32_t mDeviceFlag = 0;
    const tName* mChannelName = nullptr;
    tFrontEndConfiguration mConfiguration;
};

}  // namespace nQVELX100

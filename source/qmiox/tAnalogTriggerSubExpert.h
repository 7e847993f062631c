// The board's analog trigger circuit as one timing expert's triggers share it: a comparator
// pair fed by trigger DACs that compares one signal (a dedicated input or an analog input
// channel of the task) with one or two thresholds.
//
// Every setting of the circuit is claimed: the first trigger that verifies stores its value and
// itself as owner, a later trigger that wants another value fails and both are named. The
// compile step turns the claims into the analog trigger settings of the runtime and releases
// them for the next verification. Levels given in the user's units become 16-bit DAC codes,
// and the level attributes are coerced to what those codes really produce.
#pragma once
#include <cstdint>

#include "cfgdb/cfgdbObjects.h"
#include "qexp/iChannelExpertScaler.h"
#include "qexp/iItemAdder.h"
#include "qexp/tAttribute.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qmior/tAnalogTriggerSettings.h"
#include "qmior/tBrokeredPtr.h"
#include "qmior/tInitializationState.h"
#include "qmior/tScaledValue.h"
#include "qmior/tWatchedPtr.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/f64kInterval.h"
#include "qmiox/iTriggerAttributeDescriptionSetter.h"
#include "qmiox/tSettingsManager.h"
#include "qobj/tGUID.h"
#include "qrtl/tControlOperation.h"
#include "qstat/tStatus2.h"

namespace nQRTX220 {
class iPrimitiveSettingsManager;
class iTerminalUtilities;
}  // namespace nQRTX220

namespace nQVELX100 {

class iAnalogTriggerCalibrationDataRetriever;
class iChipAnalogTriggerSubExpert;
class iRouteSpecifierStrategyParamBlock;
class tScalingChannelExpert;

// The signal a trigger compares: one of the task's analog input channels as the trigger expert
// describes it, or the sub-expert's own record of a dedicated input.
struct tAnalogTriggerSource {
    f64kInterval range;                                // input range, volts
    nQEXP200::iChannelExpertScaler* scaler = nullptr;  // user units <-> volts; null when dedicated
    tScalingChannelExpert* channel = nullptr;          // null when dedicated
    uint32_t channelNumber = 0;
    uint32_t coupling = 10050;
    const nQVELR100::tScaledRange* rangeKey = nullptr;  // key of the calibration lookup
};

class tAnalogTriggerSubExpert {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    using tControlOperationAdder = nQEXP200::iItemAdder<nQRTL100::tControlOperation>;

    // Claimed modes.
    static constexpr uint32_t kModeNone = 0;
    static constexpr uint32_t kModeLevel = 1;  // a level with hysteresis
    static constexpr uint32_t kModeWindow = 2;
    // Level conditions: where the second threshold lies.
    static constexpr uint32_t kConditionBelowLevel = 10093;
    static constexpr uint32_t kConditionAboveLevel = 10107;
    // Window conditions.
    static constexpr uint32_t kWindowEntering = 10199;
    static constexpr uint32_t kWindowLeaving = 10251;
    // Couplings.
    static constexpr uint32_t kCouplingAC = 10045;
    static constexpr uint32_t kCouplingDC = 10050;
    // A level whose threshold lies this far beyond the settable interval is refused.
    static constexpr double kHysteresisTolerance = 1e-6;

    // One claimed setting of the circuit.
    template <class T>
    class tClaimedValue {
      public:
        explicit tClaimedValue(const T& defaultValue)
            : mValue(defaultValue), mDefault(defaultValue) {}

        // Free, or owned by the same trigger: the value and the trigger are stored. Owned by
        // another trigger with another value: -200261, described by the claiming trigger and
        // then by the owner.
        void claim(const T& value, iTriggerAttributeDescriptionSetter& trigger,
                   tTriggerDescriptionOperation describe, nQSTAT100::tStatus2& status);
        // Free again, holding the default.
        void release();

        // A claim whose trigger is gone is free and holds the default.
        const T& get() const { return mOwner.get() != nullptr ? mValue : mDefault; }
        iTriggerAttributeDescriptionSetter* getOwner() const { return mOwner.get(); }

      private:
        tWatchedPtr<iTriggerAttributeDescriptionSetter> mOwner;
        T mValue;
        T mDefault;
    };

    // On a model without analog trigger the object stays inert: it creates no chip sub-expert,
    // retriever or settings and answers that it has no analog trigger. The device reference
    // goes to the calibration-data retriever and is released in any case. Construction is the
    // object's initialization: when it fails (or the status held an error already), every
    // later operation answers -50004 and touches nothing; storage that cannot be had is -50352.
    tAnalogTriggerSubExpert(nQRTX220::iPrimitiveSettingsManager* manager,
                            nCFGDB::IcfgdbObjectEZPtr deviceObject,
                            nQRTX220::iTerminalUtilities* utilities, const nQOBJ100::tGUID& device,
                            iRouteSpecifierStrategyParamBlock* parameterBlock,
                            const nQVELRLP100::tDeviceModelRecord* model,
                            nQSTAT100::tStatus2& status);
    tAnalogTriggerSubExpert(const tAnalogTriggerSubExpert&) = delete;
    tAnalogTriggerSubExpert& operator=(const tAnalogTriggerSubExpert&) = delete;
    ~tAnalogTriggerSubExpert();

    const nQOBJ100::tGUID& getDeviceGUID() const { return mDevice; }
    // 1 when the model has no analog trigger circuit; the timing experts tell their triggers.
    uint32_t getNoAnalogTriggerFlag() const { return mNoAnalogTrigger; }
    iChipAnalogTriggerSubExpert* getChipSubExpert() const { return mChipSubExpert.get(); }
    iAnalogTriggerCalibrationDataRetriever* getRetriever() const { return mRetriever.get(); }

    // Whether the attribute names a terminal that is an analog trigger input of its own.
    bool isDedicatedSource(nQEXP200::tAttribute<tName>& source, nQSTAT100::tStatus2& status);
    // Claims the source and coupling of a trigger. `source` is null when the trigger does not
    // compare a channel of the task; it then comes back pointing at the own source.
    void configureSource(nQEXP200::tAttribute<tName>& source,
                         nQEXP200::tAttribute<int32_t>& coupling,
                         iTriggerAttributeDescriptionSetter& trigger,
                         tAnalogTriggerSource*& sourceRecord, nQSTAT100::tStatus2& status);
    // Claims the codes of a level with hysteresis; coerces both attributes.
    void configureLevelAndHysteresis(uint32_t condition, nQEXP200::tAttribute<double>& level,
                                     nQEXP200::tAttribute<double>& hysteresis,
                                     const tAnalogTriggerSource& source,
                                     iTriggerAttributeDescriptionSetter& trigger,
                                     nQSTAT100::tStatus2& status);
    // Claims the codes of a window; coerces both attributes.
    void configureWindow(uint32_t condition, nQEXP200::tAttribute<double>& top,
                         nQEXP200::tAttribute<double>& bottom, const tAnalogTriggerSource& source,
                         iTriggerAttributeDescriptionSetter& trigger, nQSTAT100::tStatus2& status);
    // The compile step: claims into settings, settings into the runtime, claims released.
    void updateSettings(nQSTAT100::tStatus2& status);
    void addCommitControlOperations(tControlOperationAdder& adder, nQSTAT100::tStatus2& status);
    void addUncommitControlOperations(tControlOperationAdder& adder, nQSTAT100::tStatus2& status);

    // The levels a source range can be set to: one code step at the top (ascending codes) or
    // the bottom (descending codes) is not representable.
    f64kInterval getSettableInterval(const f64kInterval& range, nQSTAT100::tStatus2& status) const;
    // The DAC code of a level in volts over the voltage interval, and the level it really
    // produces. `high` tells the calibration which comparator the code feeds.
    double levelToCode(double level, const f64kInterval& voltage, uint32_t high,
                       const tAnalogTriggerSource& source, double& achieved,
                       nQSTAT100::tStatus2& status);

    // What the claims and the settings hold, for the timing experts and for tests.
    const tClaimedValue<uint32_t>& getClaimedMode() const { return mMode; }
    const tClaimedValue<tName>& getClaimedSource() const { return mSource; }
    const tClaimedValue<uint32_t>& getClaimedCoupling() const { return mCoupling; }
    const tClaimedValue<uint32_t>& getClaimedLevelCondition() const { return mLevelCondition; }
    const tClaimedValue<double>& getClaimedFirstCode() const { return mFirstCode; }
    const tClaimedValue<double>& getClaimedSecondCode() const { return mSecondCode; }
    const tClaimedValue<uint32_t>& getClaimedWindowCondition() const { return mWindowCondition; }
    const tClaimedValue<double>& getClaimedWindowTopCode() const { return mWindowTopCode; }
    const tClaimedValue<double>& getClaimedWindowBottomCode() const { return mWindowBottomCode; }
    const tClaimedValue<f64kInterval>& getClaimedSourceRange() const { return mSourceRange; }
    uint32_t getSourceSelector() const { return mSourceSelector; }
    uint32_t getChannelNumber() const { return mChannelNumber; }
    uint32_t getACCouplingFlag() const { return mACCoupling; }
    double getHysteresisSpan() const { return mHysteresisSpan; }
    double getCodeStep() const { return mCodeStep; }
    const f64kInterval& getCodeInterval() const { return mCodeInterval; }
    const tAnalogTriggerSource& getOwnSource() const { return mOwnSource; }
    const tSettingsManager<nQVELR100::tAnalogTriggerSettings>& getSettingsManager() const {
        return mSettingsManager;
    }

    // Lines of the sub-expert's own reports.
    static constexpr uint32_t kLineNotInitialized = 196;
    static constexpr uint32_t kLineConstructionStorage = 301;

  private:
    void _construct(nCFGDB::IcfgdbObjectEZPtr deviceObject,
                    iRouteSpecifierStrategyParamBlock* parameterBlock, nQSTAT100::tStatus2& status);
    bool _isReady(nQSTAT100::tStatus2& status) const;
    const nQVELRLP100::tModelAnalogTriggerRecord* _record() const;
    uint32_t _invertedDefault() const;
    // Through the source's scaler when it has one.
    static double _scale(const tAnalogTriggerSource& source, double value, uint32_t boundSelector,
                         uint32_t direction, uint32_t mode, uint32_t* flags,
                         nQSTAT100::tStatus2& status);
    double _levelToCalibratedCode(double level, const f64kInterval& voltage, uint32_t high,
                                  const tAnalogTriggerSource& source, double& achieved,
                                  nQSTAT100::tStatus2& status);
    // Out-of-range reports replace a warning, never an error.
    void _reportLevelOutOfRange(nQEXP200::tAttribute<double>& attribute,
                                const tAnalogTriggerSource& source, double lower, double upper,
                                uint32_t inverted, nQSTAT100::tStatus2& status);
    void _reportHysteresisOutOfRange(nQEXP200::tAttribute<double>& hysteresis, double level,
                                     uint32_t condition, const tAnalogTriggerSource& source,
                                     double lower, double upper, uint32_t inverted,
                                     nQSTAT100::tStatus2& status);
    void _reportOutOfRange(nQEXP200::tAttribute<double>& attribute,
                           const tAnalogTriggerSource& source, double allowedLower,
                           double allowedUpper, double lower, double upper, uint32_t inverted,
                           nQSTAT100::tStatus2& status);
    void _releaseClaims();

    nQOBJ100::tGUID mDevice;
    nQRTX220::iPrimitiveSettingsManager* mManager;  // not owned
    const nQVELRLP100::tDeviceModelRecord* mModel;
    uint32_t mNoAnalogTrigger;
    tSettingsManager<nQVELR100::tAnalogTriggerSettings> mSettingsManager;
    tClaimedValue<uint32_t> mMode{kModeNone};
    tClaimedValue<tName> mSource{tName()};
    uint32_t mSourceSelector = 1;
    uint32_t mChannelNumber = 0;
    tClaimedValue<uint32_t> mCoupling{kCouplingDC};
    uint32_t mACCoupling = 0;
    tClaimedValue<uint32_t> mLevelCondition{kConditionBelowLevel};
    tClaimedValue<double> mFirstCode{0.0};
    tClaimedValue<double> mSecondCode{0.0};
    double mHysteresisSpan = 0.0;  // volts
    double mCodeStep = 0.0;        // volts
    tClaimedValue<uint32_t> mWindowCondition{kWindowEntering};
    tClaimedValue<double> mWindowTopCode{0.0};
    tClaimedValue<double> mWindowBottomCode{0.0};
    tClaimedValue<f64kInterval> mSourceRange{f64kInterval()};
    f64kInterval mCodeInterval;
    nQRTX220::iTerminalUtilities* mTerminalUtilities;  // not owned
    tBrokeredPtr<iChipAnalogTriggerSubExpert> mChipSubExpert;
    tAnalogTriggerSource mOwnSource;
    tBrokeredPtr<iAnalogTriggerCalibrationDataRetriever> mRetriever;
    tInitializationState mInitialization;
};

}  // namespace nQVELX100

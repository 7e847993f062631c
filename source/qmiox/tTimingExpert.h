// The sample-clock half of every timing expert: the sample-clock source route, rate and
// divisor, the timebase and reference-clock sub-experts, and the timebase export route.
#pragma once
#include <cstdint>
#include <memory>

#include "package/tClassFrame.h"
#include "qexp/iTaskFacade.h"
#include "qexp/iTimingExpert.h"
#include "qexp/tAttribute.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qmior/tBrokeredPtr.h"
#include "qmior/tInitializationState.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/f64k.h"
#include "qmiox/tRouteExpert.h"
#include "qobj/tClass.h"
#include "qobj/tGUID.h"
#include "qrtx2/iTerminalUtilities.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

class tRefClkSubExpert;
class tTimebaseSubExpert;
class tRTXRouteSpecifierStrategyParamBlock;

// The caller's rounding of timebase periods per sample-clock period.
using tDivisorRounding = uint32_t (*)(double);

inline constexpr double kRateTolerance = 1e-7;

class tTimingExpert : public virtual nQEXP200::iTimingExpert {
    QVELRU_CLASS_FRAME()
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    static constexpr const char* kClassName = "nQVELX100::tTimingExpert";
    static constexpr const char* kSourceFile = "tTimingExpert";
    static constexpr uint32_t kInitializedTwiceLine = 98;
    static constexpr uint32_t kNoModelLine = 102;
    static constexpr uint32_t kNotInitializedLine = 140;
    static constexpr uint32_t kTimebaseRateUnknownLine = 382;
    static constexpr uint32_t kDivisorBelowMinimumLine = 394;
    static constexpr uint32_t kDivisorAboveMaximumLine = 399;
    static constexpr uint32_t kInternalTimebaseRateLine = 435;

    static constexpr nQATTR100::tAttributeID kSampleClockRateID = 4932;
    static constexpr nQATTR100::tAttributeID kSampleClockDivisorID = 6379;
    static constexpr nQATTR100::tAttributeID kSampleClockSourceID = 6226;
    static constexpr nQATTR100::tAttributeID kSampleClockActiveEdgeID = 4865;
    static constexpr nQATTR100::tAttributeID kTimebaseExportID = 5719;
    static constexpr nQATTR100::tAttributeID kReferenceClockExportID = 8814;

    tTimingExpert();
    ~tTimingExpert() override;

    // Builds the sub-experts and routes from the record's timing flags; with an all-zero
    // device GUID only the parameter block is made. Once only: a second call is refused
    // (-50150) and changes nothing; until one succeeds every operation answers -50004.
    virtual void initialize(nQEXP200::iTaskFacade* taskFacade,
                            nQRTX220::iTerminalUtilities* utilities, const nQOBJ100::tGUID& device,
                            const nQVELRLP100::tDeviceModelRecord* model,
                            nQSTAT100::tStatus2& status);
    virtual void addCommitControlOperations(tControlOperationAdder& adder,
                                            nQSTAT100::tStatus2& status);
    virtual void addUncommitControlOperations(tControlOperationAdder& adder,
                                              nQSTAT100::tStatus2& status);
    // Routes the sample clock to the destination and computes divisor and rate. The outputs
    // are optional: the source attribute when the source is external (else null), the rate.
    virtual void verify(uint32_t minimumDivisor, uint32_t maximumDivisor, const tName& destination,
                        nQSTAT100::tStatus2& status, nQEXP200::tAttribute<tName>** sourceAttribute,
                        f64k* rate, tDivisorRounding rounding, uint32_t releaseOnly);

    // Tells whether the sample clock is external and lets the timebase sub-expert verify.
    void verifyTimebase(uint32_t timebaseDivisor, const tName& destination,
                        nQSTAT100::tStatus2& status, f64k* rate, uint32_t releaseOnly);
    // Narrows [*start, *end) of the allowed timebase divisors (a missing or null bound is the
    // expert's own) to those that reach the rate; answers the first divisor of the range.
    uint32_t findDivisorRange(const f64k& requested, double lowFactor, double highFactor,
                              nQSTAT100::tStatus2& status, const uint32_t** start,
                              const uint32_t** end);

    // The framework's timing interface.
    nQOBJ100::tObject* reservedTimingQuery0(nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryTimingAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                  nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryTimingAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) override;
    nQOBJ100::tObject* reservedTimingQuery3(nQSTAT100::tStatus2& status) override;
    void reservedTimingOperation4(nQSTAT100::tStatus2& status) override;
    void exportTimingAttributes(nQOBJ100::iObjectWriter& writer,
                                nQSTAT100::tStatus2& status) override;

    const nQVELRLP100::tDeviceModelRecord* getDeviceModelRecord() const { return mModel; }
    const nQVELRLP100::tModelTimingRecord* getTimingRecord() const { return mTiming; }
    const nQOBJ100::tGUID& getDevice() const { return mDevice; }
    const uint32_t* getAllowedDivisorsBegin() const { return mAllowedDivisorsBegin; }
    const uint32_t* getAllowedDivisorsEnd() const { return mAllowedDivisorsEnd; }
    tRefClkSubExpert* getRefClkSubExpert() const { return mRefClk.get(); }
    tTimebaseSubExpert* getTimebaseSubExpert() const { return mTimebase.get(); }
    nQEXP200::tAttribute<double>& getRateAttribute() { return mRate; }
    nQEXP200::tAttribute<uint32_t>& getDivisorAttribute() { return mDivisor; }
    uint32_t getRateKnown() const { return mRateKnown; }
    uint32_t getExternalSource() const { return mExternalSource; }
    void setExternalSource(uint32_t external) { mExternalSource = external; }
    tEdgeInvertableInputRouteExpert* getSourceRoute() const { return mSourceRoute.get(); }
    tOutputRouteExpert* getExportRoute() const { return mExportRoute.get(); }
    // "20MHzTimebase" or "10MHzRefClock"; null without an export route.
    const tName* getExportSource() const { return mExportSource; }
    tRTXRouteSpecifierStrategyParamBlock* getParameterBlock() const {
        return mParameterBlock.get();
    }

  protected:
    void _createTimebaseSubExpert(nQEXP200::iTaskFacade* taskFacade, nQSTAT100::tStatus2& status);
    // False, with -50004, until an initialize succeeded.
    bool _isReady(nQSTAT100::tStatus2& status) const {
        return mInit.check(status, kSourceFile, kNotInitializedLine);
    }
    // verify's sample-clock rate from an onboard timebase: the divisor for the rate unless the
    // user set one, then the rate it gives; false when it stopped.
    bool _computeOnboardRate(uint32_t minimumDivisor, uint32_t maximumDivisor,
                             tDivisorRounding rounding, nQSTAT100::tStatus2& status);
    void _checkInternalTimebaseRates(nQSTAT100::tStatus2& status);

    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    const nQVELRLP100::tModelTimingRecord* mTiming = nullptr;
    nQRTX220::iTerminalUtilities* mTerminalUtilities = nullptr;
    nQOBJ100::tGUID mDevice;
    const uint32_t* mAllowedDivisorsBegin = nullptr;
    const uint32_t* mAllowedDivisorsEnd = nullptr;
    std::unique_ptr<tRefClkSubExpert> mRefClk;
    tBrokeredPtr<tTimebaseSubExpert> mTimebase;
    nQEXP200::tAttribute<double> mRate{kSampleClockRateID};
    uint32_t mRateKnown = 0;
    nQEXP200::tAttribute<uint32_t> mDivisor{kSampleClockDivisorID};
    uint32_t mExternalSource = 0;
    std::unique_ptr<tEdgeInvertableInputRouteExpert> mSourceRoute;
    std::unique_ptr<tOutputRouteExpert> mExportRoute;
    const tName* mExportSource = nullptr;
    std::unique_ptr<tRTXRouteSpecifierStrategyParamBlock> mParameterBlock;
    tInitializationState mInit;
};

// Narrows [start, end) of a zero-terminated divisor list to the divisors whose timebase
// (nominal / d) can produce the requested rate with a sample-clock divisor between the low and
// the high factor, and answers the first divisor of the result (0 for an empty range).
uint32_t narrowDivisorRange(const f64k& requested, const f64k& nominal, double lowFactor,
                            double highFactor, const uint32_t*& start, const uint32_t*& end);

// -200997: hardware-timed single point (4864 = 12522) asked of on-demand timing (4935 = 10390),
// with both attributes and values as the timing experts report them.
void reportOnDemandSinglePoint(const char* sourceFile, uint32_t line, nQSTAT100::tStatus2& status);

// rounding(timebase rate / user rate), clamped to [minimum, maximum]: below the minimum
// -200332, above the maximum the warning 200017 (only over success). A quotient that is not a
// number is out of range like one below the minimum.
uint32_t computeSampleClockDivisor(double timebaseRate, double userRate, uint32_t minimum,
                                   uint32_t maximum, tDivisorRounding rounding,
                                   nQSTAT100::tStatus2& status);

}  // namespace nQVELX100

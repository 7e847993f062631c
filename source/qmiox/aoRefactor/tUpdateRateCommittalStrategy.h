// Applies a new update rate to a running analog output task: the rate becomes a timebase
// divisor, sent to the task's timing part with one control instead of a recommit.
#pragma once
#include <cstdint>
#include <memory>

#include "qexp/iAttributeCommittalStrategy.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tAttribute.h"
#include "qmiox/f64kInterval.h"
#include "qmiox/tTimingExpert.h"
#include "qrtl/tControlOperation.h"

namespace nQVELX100 {

class tUpdateRateCommittalStrategy : public nQEXP200::iAttributeCommittalStrategy {
  public:
    static constexpr const char* kSourceFile = "qmiox/aoRefactor/tUpdateRateCommittalStrategy";
    static constexpr uint32_t kRateAboveMaximumLine = 118;
    static constexpr uint32_t kRateBelowMinimumLine = 125;

    static constexpr int32_t kErrRateNotPossible = -200490;
    static constexpr int32_t kWarnRateRaised = 200027;
    static constexpr nQATTR100::tAttributeID kUpdateRateID = 4932;
    static constexpr nQATTR100::tAttributeID kTimebaseRateID = 4867;

    // The timing expert that makes the strategy owns both attributes and deletes the strategy
    // before either of them goes. The interval comes from the coerced timebase rate.
    tUpdateRateCommittalStrategy(uint32_t timingPrimitiveID, uint32_t controlCode,
                                 nQEXP200::iTaskFacade& facade,
                                 nQEXP200::tAttribute<double>* timebaseRate, double updateRate,
                                 uint32_t minimumDivisor, uint32_t maximumDivisor,
                                 nQEXP200::iAttribute* divisor, nQSTAT100::tStatus2& status);
    ~tUpdateRateCommittalStrategy() override;
    tUpdateRateCommittalStrategy(const tUpdateRateCommittalStrategy&) = delete;
    tUpdateRateCommittalStrategy& operator=(const tUpdateRateCommittalStrategy&) = delete;

    // False when the new rate is in effect (and for any attribute but the update rate); true
    // when it could not be applied directly.
    bool commitAttribute(nQEXP200::iAttribute& attribute, nQSTAT100::tStatus2& status) override;

    double getRequestedRate() const { return mRequested; }
    double getAppliedRate() const { return mApplied; }
    const f64kInterval& getInterval() const { return mInterval; }
    const nQRTL100::tControlOperation* getControlOperation() const { return mOperation.get(); }
    tDivisorRounding getRounding() const { return mRounding; }

  private:
    void _reportRateNotPossible(double timebaseRate, nQSTAT100::tStatus2& status) const;

    nQEXP200::iTaskFacade* mFacade;  // the framework's, which outlives its experts
    double mRequested = 0.0;
    double mApplied = 0.0;
    f64kInterval mInterval;
    nQEXP200::tAttribute<double>* mTimebaseRate;  // the timing expert's; see the constructor
    std::unique_ptr<nQRTL100::tControlOperation> mOperation;
    nQEXP200::tAttribute<uint32_t>* mDivisor = nullptr;  // the timing expert's
    tDivisorRounding mRounding = nullptr;
};

}  // namespace nQVELX100

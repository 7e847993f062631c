// The timebases of the newer generation: fixed rates, each a divisor of the nominal rate.
#pragma once
#include <cstdint>
#include <memory>

#include "qexp/tAttribute.h"
#include "qmiox/tTimebaseSubExpert.h"

namespace nQVELX100 {

class tFixedFreqTimebaseSubExpert : public tTimebaseSubExpert {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tFixedFreqTimebaseSubExpert";
    static constexpr const char* kSourceFile = "tFixedFreqTimebaseSubExpert";
    static constexpr uint32_t kInitializedTwiceLine = 88;
    static constexpr uint32_t kNotInitializedLine = 140;
    static constexpr uint32_t kRateDisagreesWithSourceLine = 193;
    static constexpr uint32_t kNoSuchTimebaseLine = 212;

    tFixedFreqTimebaseSubExpert();
    ~tFixedFreqTimebaseSubExpert() override;

    void initialize(nQEXP200::iTaskFacade* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                    const nQOBJ100::tGUID* device, const nQVELRLP100::tModelTimingRecord* timing,
                    iRouteSpecifierStrategyParamBlock* parameterBlock,
                    nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;
    void exportAttributes(nQOBJ100::iObjectWriter& writer, nQSTAT100::tStatus2& status) override;
    void routeMasterTimebase(nQSTAT100::tStatus2& status) override;
    // Answers also on a failed status: it depends on the board alone.
    f64k getNominalRate(nQSTAT100::tStatus2& status) override;
    f64k getExpectedRate(nQSTAT100::tStatus2& status) override;
    void verify(uint32_t timebaseDivisor, const tName& destination, nQSTAT100::tStatus2& status,
                uint32_t externalSampleClock, uint32_t releaseOnly) override;
    f64k getRate(nQSTAT100::tStatus2& status) override;
    void addCommitControlOperations(tControlOperationAdder& adder,
                                    nQSTAT100::tStatus2& status) override;
    void addUncommitControlOperations(tControlOperationAdder& adder,
                                      nQSTAT100::tStatus2& status) override;

    nQEXP200::tAttribute<double>& getRateAttribute() { return mRate; }
    tEdgeInvertableInputRouteExpert* getSourceRoute() const { return mSourceRoute.get(); }

  private:
    // False, with -50004, until an initialize succeeded.
    bool _isReady(nQSTAT100::tStatus2& status) const {
        return mInit.check(status, kSourceFile, kNotInitializedLine);
    }
    nQEXP200::tAttribute<double> mRate{kTimebaseRateID};
    uint32_t mRateKnown = 0;
    std::unique_ptr<tEdgeInvertableInputRouteExpert> mSourceRoute;
};

}  // namespace nQVELX100

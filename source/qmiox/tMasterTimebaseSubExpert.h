// The timebases of the older generation: the master timebase divided by a master-timebase
// divisor.
#pragma once
#include <cstdint>
#include <memory>

#include "qexp/tAttribute.h"
#include "qmiox/tTimebaseSubExpert.h"

namespace nQVELX100 {

// Holds the master rate, the timebase rate and the divisor as three separate attributes, and owns
// one input route for the master source and one for the timebase source. The two rates each have a
// flag of their own that says whether the value has been determined. Readiness is tracked by the
// base class and tested through _isReady.
class tMasterTimebaseSubExpert : public tTimebaseSubExpert {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tMasterTimebaseSubExpert";
    static constexpr const char* kSourceFile = "tMasterTimebaseSubExpert";
    // These are fixed numbers, not __LINE__, so moving code does not change what is reported. Each
    // belongs with kSourceFile, the way _isReady passes kNotInitializedLine.
    static constexpr uint32_t kInitializedTwiceLine = 96;
    static constexpr uint32_t kNotInitializedLine = 150;
    static constexpr uint32_t kMasterRateDisagreesLine = 198;
    static constexpr uint32_t kDivisorDisagreesWithSourceLine = 306;
    static constexpr uint32_t kRateDisagreesWithSourceLine = 313;
    static constexpr uint32_t kMasterRateUnknownLine = 332;
    static constexpr uint32_t kDivisorWithoutMasterNameLine = 358;
    static constexpr uint32_t kRateWithoutMasterNameLine = 364;
    static constexpr uint32_t kDivisorNotListedLine = 436;

    // kMasterRateID and kMasterDivisorID are bound to their fields below. The timebase rate uses
    // kTimebaseRateID, which is inherited and not declared here.
    static constexpr nQATTR100::tAttributeID kMasterRateID = 5269;
    static constexpr nQATTR100::tAttributeID kMasterSourceID = 4931;
    static constexpr nQATTR100::tAttributeID kMasterDivisorID = 4869;

    tMasterTimebaseSubExpert();
    ~tMasterTimebaseSubExpert() override;

    void initialize(nQEXP200::iTaskFacade* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                    const nQOBJ100::tGUID* device, const nQVELRLP100::tModelTimingRecord* timing,
                    iRouteSpecifierStrategyParamBlock* parameterBlock,
                    nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;
    void exportAttributes(nQOBJ100::iObjectWriter& writer, nQSTAT100::tStatus2& status) override;
    void routeMasterTimebase(nQSTAT100::tStatus2& status) override;
    // The master rate once it is known.
    f64k getNominalRate(nQSTAT100::tStatus2& status) override;
    f64k getExpectedRate(nQSTAT100::tStatus2& status) override;
    void verify(uint32_t timebaseDivisor, const tName& destination, nQSTAT100::tStatus2& status,
                uint32_t externalSampleClock, uint32_t releaseOnly) override;
    f64k getRate(nQSTAT100::tStatus2& status) override;
    void addCommitControlOperations(tControlOperationAdder& adder,
                                    nQSTAT100::tStatus2& status) override;
    void addUncommitControlOperations(tControlOperationAdder& adder,
                                      nQSTAT100::tStatus2& status) override;

    // These three return the members themselves, not copies, so a change made through the
    // reference changes this object's state.
    nQEXP200::tAttribute<double>& getMasterRateAttribute() { return mMasterRate; }
    nQEXP200::tAttribute<double>& getRateAttribute() { return mTimebaseRate; }
    nQEXP200::tAttribute<uint32_t>& getDivisorAttribute() { return mDivisor; }
    // The route stays owned by this object. The pointer is null while no route is held and must
    // not be deleted or kept beyond this object's life.
    tInputRouteExpert* getMasterSourceRoute() const { return mMasterSourceRoute.get(); }
    tEdgeInvertableInputRouteExpert* getSourceRoute() const { return mTimebaseSourceRoute.get(); }

  private:
    // False, with -50004, until an initialize succeeded.
    bool _isReady(nQSTAT100::tStatus2& status) const {
        return mInit.check(status, kSourceFile, kNotInitializedLine);
    }
    // The master-timebase name of a divisor, or null.
    const char16_t* _findMasterTimebaseName(uint32_t divisor) const;
    // The master-timebase name as a name to route from, built once and kept while it reads
    // the same.
    const tName& _masterRouteName(const char16_t* masterName);
    void _reportMasterSourceAndRate(nQSTAT100::tStatus2& status);
    // The line is a parameter, unlike in the two neighbouring reports, so the caller decides which
    // place the error names.
    void _reportSourceAndDivisor(uint32_t line, nQSTAT100::tStatus2& status);
    void _reportRatesAndDivisor(nQSTAT100::tStatus2& status);
    bool _checkMasterDivisor(uint32_t divisor, nQSTAT100::tStatus2& status);

    nQEXP200::tAttribute<double> mMasterRate{kMasterRateID};
    // A double cannot show by its value that it was never determined, so this flag says it; it
    // starts at 0, meaning unknown.
    uint32_t mMasterRateKnown = 0;
    std::unique_ptr<tInputRouteExpert> mMasterSourceRoute;
    nQEXP200::tAttribute<double> mTimebaseRate{kTimebaseRateID};
    uint32_t mTimebaseRateKnown = 0;
    nQEXP200::tAttribute<uint32_t> mDivisor{kMasterDivisorID};
    std::unique_ptr<tEdgeInvertableInputRouteExpert> mTimebaseSourceRoute;
    // Backs the reference that _masterRouteName returns, so the name outlives the call. A later
    // call with another master name can change the text behind a reference obtained earlier.
    tName mMasterRouteName;
};

}  // namespace nQVELX100

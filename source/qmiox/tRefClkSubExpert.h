// The reference clock of a newer board: the terminal that supplies it, its rate, and the two
// routes that hand them to the routing library (the source to "RefClock", a rate terminal
// such as "10MHzRefClockRate" to "RefClockRate").
#pragma once
#include <cstdint>
#include <memory>

#include "qexp/iTaskFacade.h"
#include "qexp/tAttribute.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tRouteExpert.h"
#include "qobj/tGUID.h"
#include "qrtx2/iTerminalUtilities.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

class tRefClkSubExpert {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    static constexpr const char* kSourceFile = "tRefClkSubExpert";
    static constexpr uint32_t kOnboardRateDisagreesLine = 181;
    static constexpr uint32_t k10MHzRateDisagreesLine = 192;
    static constexpr uint32_t k20MHzRateDisagreesLine = 201;
    static constexpr uint32_t kRateUnknownLine = 210;

    static constexpr nQATTR100::tAttributeID kRateID = 4885;
    static constexpr nQATTR100::tAttributeID kSourceID = 4886;

    // The routes are made only on a good status, from a parameter block of their own.
    tRefClkSubExpert(nQEXP200::iTaskFacade* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                     const nQOBJ100::tGUID* device, const nQVELRLP100::tModelTimingRecord* timing,
                     nQSTAT100::tStatus2& status);
    ~tRefClkSubExpert();
    tRefClkSubExpert(const tRefClkSubExpert&) = delete;
    tRefClkSubExpert& operator=(const tRefClkSubExpert&) = delete;

    // Decides source and rate and routes both.
    void verify(nQSTAT100::tStatus2& status);
    // The timing record's rate terminal of a rate (within 1e-7), or null.
    const char16_t* findRateTerminal(double rate, nQSTAT100::tStatus2& status) const;

    nQEXP200::tAttribute<double>& getRateAttribute() { return mRate; }
    tRouteExpert* getRateRoute() const { return mRateRoute.get(); }
    tInputRouteExpert* getSourceRoute() const { return mSourceRoute.get(); }

  private:
    void _reportSourceAndRate(int32_t code, uint32_t line, nQSTAT100::tStatus2& status);
    // False, with -200744, when the task asked for a rate other than the source's own.
    bool _checkRequestedRate(double sourceRate, uint32_t line, nQSTAT100::tStatus2& status);
    bool _isSame(const tName& source, const tName& terminal, nQSTAT100::tStatus2& status) const;

    nQRTX220::iTerminalUtilities* mTerminalUtilities;
    nQOBJ100::tGUID mDevice;  // a copy: the caller's GUID may go first
    const nQVELRLP100::tModelTimingRecord* mTiming;
    nQEXP200::tAttribute<double> mRate{kRateID};
    std::unique_ptr<tRouteExpert> mRateRoute;
    std::unique_ptr<tInputRouteExpert> mSourceRoute;
};

}  // namespace nQVELX100

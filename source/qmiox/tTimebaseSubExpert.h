// The sample-clock timebase of a timing expert: which terminal drives it, at which rate, and
// how it reaches the sample-clock timebase terminal. One concrete class per generation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "package/tClassFrame.h"
#include "qexp/iAttribute.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tAttribute.h"
#include "qexp/tAttributeID.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qmior/tInitializationState.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/f64k.h"
#include "qmiox/tRouteExpert.h"
#include "qobj/iObjectStream.h"
#include "qobj/tGUID.h"
#include "qobj/tObject.h"
#include "qrtx2/iTerminalUtilities.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

class iRouteSpecifierStrategyParamBlock;

class tTimebaseSubExpert : public virtual nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    static constexpr const char* kClassName = "nQVELX100::tTimebaseSubExpert";

    // Attribute ids.
    static constexpr nQATTR100::tAttributeID kTimebaseRateID = 4867;
    static constexpr nQATTR100::tAttributeID kTimebaseSourceID = 4872;
    static constexpr nQATTR100::tAttributeID kTimebaseActiveEdgeID = 6380;

    tTimebaseSubExpert() = default;
    ~tTimebaseSubExpert() override;

    // Keeps terminal utilities, device and timing record (also on a failed status). A concrete
    // sub-expert initializes once: a second call is refused (-50150) and changes nothing; until
    // one succeeds its operations answer -50004.
    virtual void initialize(nQEXP200::iTaskFacade* taskFacade,
                            nQRTX220::iTerminalUtilities* utilities, const nQOBJ100::tGUID* device,
                            const nQVELRLP100::tModelTimingRecord* timing,
                            iRouteSpecifierStrategyParamBlock* parameterBlock,
                            nQSTAT100::tStatus2& status);
    virtual nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) = 0;
    virtual void exportAttributes(nQOBJ100::iObjectWriter& writer, nQSTAT100::tStatus2& status) = 0;
    virtual void routeMasterTimebase(nQSTAT100::tStatus2& status) = 0;
    // The rate the board's timebases are derived from.
    virtual f64k getNominalRate(nQSTAT100::tStatus2& status) = 0;
    // The timebase rate the current settings will give, before verification.
    virtual f64k getExpectedRate(nQSTAT100::tStatus2& status) = 0;
    // The divisor is the first timebase divisor of the range the timing expert left.
    virtual void verify(uint32_t timebaseDivisor, const tName& destination,
                        nQSTAT100::tStatus2& status, uint32_t externalSampleClock,
                        uint32_t releaseOnly) = 0;
    // The verified timebase rate; unset while it cannot be told.
    virtual f64k getRate(nQSTAT100::tStatus2& status) = 0;
    virtual void addCommitControlOperations(tControlOperationAdder& adder,
                                            nQSTAT100::tStatus2& status) = 0;
    virtual void addUncommitControlOperations(tControlOperationAdder& adder,
                                              nQSTAT100::tStatus2& status) = 0;

    const nQVELRLP100::tModelTimingRecord* getTimingRecord() const { return mTiming; }

  protected:
    // The divisor of the first of the board's timebases that the source denotes; 0 when none
    // does or the status is failed.
    uint32_t _findSourceDivisor(const tName& source, nQSTAT100::tStatus2& status);
    // The nominal rate of the timing record; 0.0 without one.
    double _nominalRate() const;
    // The device, or the zero GUID for a sub-expert that was never given one.
    const nQOBJ100::tGUID& _device() const { return mDevice; }

    // What both generations do with their timebase source route and timebase rate.
    // Reports -200308, source and rate disagree, at the line of sourceFile.
    static void _reportSourceAndRate(const char* sourceFile, uint32_t line,
                                     tEdgeInvertableInputRouteExpert& sourceRoute,
                                     nQEXP200::tAttribute<double>& rate,
                                     nQSTAT100::tStatus2& status);
    // Gives back what the route's strategy holds; the route is compiled again next time.
    static void _releaseSourceRoute(tEdgeInvertableInputRouteExpert& sourceRoute,
                                    nQSTAT100::tStatus2& status);
    // The rate once it is known; unset while it cannot be told or on a failed status.
    static f64k _knownRate(uint32_t rateKnown, nQEXP200::tAttribute<double>& rate,
                           nQSTAT100::tStatus2& status);

    // Opens a concrete initialize: what the base keeps is kept the first time, also on a failed
    // status; false when the initialize may not go on.
    bool _beginInitialize(nQEXP200::iTaskFacade* taskFacade,
                          nQRTX220::iTerminalUtilities* utilities, const nQOBJ100::tGUID* device,
                          const nQVELRLP100::tModelTimingRecord* timing,
                          iRouteSpecifierStrategyParamBlock* parameterBlock,
                          nQSTAT100::tStatus2& status, const char* sourceFile, uint32_t line);

    tInitializationState mInit;
    nQRTX220::iTerminalUtilities* mTerminalUtilities = nullptr;
    nQOBJ100::tGUID mDevice;  // a copy: the caller's GUID may go first
    const nQVELRLP100::tModelTimingRecord* mTiming = nullptr;
    // The timebase names as strings, kept from one search to the next.
    std::vector<std::u16string> mKeptNames;
};

// The timebase divisor's entry in the timing record's parallel lists of divisors and names:
// the name, or null when the divisor is not listed or the names end first.
const char16_t* findTimebaseName(const uint32_t* divisors, const char16_t* const* names,
                                 uint32_t divisor);

}  // namespace nQVELX100

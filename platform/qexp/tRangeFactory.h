// Shared range instances, one per flyweight.
#pragma once
#include <cstdint>

#include "qexp/iRange.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qexp/tContinuousRangeFlyweight.h"
#include "qexp/tDiscreteRangeFlyweight.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

// Each answer is the one instance for that flyweight; it reads the flyweight's values
// whenever it is used and lives as long as the library. Null with an error in the status, or
// with -50352 when no instance can be made.
class tRangeFactory {
  public:
    static iRange<int32_t>* getRangeInstancePtr(const tDiscreteRangeFlyweight<int32_t>& flyweight,
                                                nQSTAT100::tStatus2& status);
    static iRange<uint32_t>* getRangeInstancePtr(const tDiscreteRangeFlyweight<uint32_t>& flyweight,
                                                 nQSTAT100::tStatus2& status);
    static iRange<uint64_t>* getRangeInstancePtr(const tDiscreteRangeFlyweight<uint64_t>& flyweight,
                                                 nQSTAT100::tStatus2& status);
    static iRange<double>* getRangeInstancePtr(const tDiscreteRangeFlyweight<double>& flyweight,
                                               nQSTAT100::tStatus2& status);
    // Listed texts, for case-insensitive string attributes.
    static iRange<nQSTR100::tCaseInsensitiveBasicString<char16_t>>* getRangeInstancePtr(
        const tDiscreteRangeFlyweight<const char16_t*>& flyweight, nQSTAT100::tStatus2& status);
    static iRange<double>* getRangeInstancePtr(const tContinuousRangeFlyweight<double>& flyweight,
                                               nQSTAT100::tStatus2& status);
    static iRange<uint32_t>* getRangeInstancePtr(
        const tContinuousRangeFlyweight<uint32_t>& flyweight, nQSTAT100::tStatus2& status);
    static iRange<uint64_t>* getRangeInstancePtr(
        const tContinuousRangeFlyweight<uint64_t>& flyweight, nQSTAT100::tStatus2& status);
};

}  // namespace nQEXP200

// Descriptions of a refused attribute value: not one of a list, or outside an interval.
#pragma once
#include <cstdint>
#include <vector>

#include "qmior/tGenericStatusDescription.h"

namespace nQVELR100::nQGLORN_1_0 {

// Items 43 (attribute id), 36 (requested value), 19 (valid values).
template <class T>
class tDiscreteRangeErrorDescription : public tGenericStatusDescription {
  public:
    tDiscreteRangeErrorDescription(const T& requested, uint32_t attributeID,
                                   const std::vector<T>& validValues, nQSTAT100::tStatus2& status);
};

// Items 43, 36, 115 (upper bound), 116 (lower bound).
template <class T>
class tContinuousRangeErrorDescription : public tGenericStatusDescription {
  public:
    tContinuousRangeErrorDescription(const T& requested, uint32_t attributeID, const T& lower,
                                     const T& upper, nQSTAT100::tStatus2& status);
};

// Defined for int32_t and double (discrete) and for uint64_t and double (continuous); the
// case-insensitive string form lives with the string type.

}  // namespace nQVELR100::nQGLORN_1_0

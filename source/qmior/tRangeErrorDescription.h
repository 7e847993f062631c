// Descriptions of a refused attribute value: not one of a list, or outside an interval.
#pragma once
#include <cstdint>
#include <vector>

#include "qexp/tCaseInsensitiveBasicString.h"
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

// Defined for these types only.
template <>
tDiscreteRangeErrorDescription<int32_t>::tDiscreteRangeErrorDescription(
    const int32_t& requested, uint32_t attributeID, const std::vector<int32_t>& validValues,
    nQSTAT100::tStatus2& status);
template <>
tDiscreteRangeErrorDescription<double>::tDiscreteRangeErrorDescription(
    const double& requested, uint32_t attributeID, const std::vector<double>& validValues,
    nQSTAT100::tStatus2& status);
// The items carry the texts as plain wide strings.
template <>
tDiscreteRangeErrorDescription<nQSTR100::tCaseInsensitiveBasicString<char16_t>>::
    tDiscreteRangeErrorDescription(
        const nQSTR100::tCaseInsensitiveBasicString<char16_t>& requested, uint32_t attributeID,
        const std::vector<nQSTR100::tCaseInsensitiveBasicString<char16_t>>& validValues,
        nQSTAT100::tStatus2& status);
extern template class tContinuousRangeErrorDescription<uint64_t>;
extern template class tContinuousRangeErrorDescription<double>;

}  // namespace nQVELR100::nQGLORN_1_0

// What the AO channel's DAC selection reads from the board's AO record, and its tolerance
// rules and code tables.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELX100::nAOSelection {

inline constexpr double kTolerance = 1e-7;
inline constexpr int32_t kExternalSource = 10167;
inline constexpr uint32_t kReferenceCodeLine = 723;
inline constexpr uint32_t kOffsetCodeLine = 752;
// Also the regular code of the 0.0 offset in kOffsetCodes, so a caller must tell a failed lookup
// by the status and not by the code.
inline constexpr uint32_t kNoCode = 7;

// Equality is tested first because the difference of two equal infinities is NaN, which would fail
// the tolerance test.
inline bool isNear(double a, double b) { return a == b || std::fabs(a - b) < kTolerance; }
// Below by at least the tolerance: 4.99999999 against 5.0 differs by about 1e-8 and so counts as
// near, neither below nor above.
inline bool isBelow(double a, double b) {
    return a != b && std::fabs(a - b) >= kTolerance && a < b;
}
inline bool isAbove(double a, double b) {
    return a != b && std::fabs(a - b) >= kTolerance && a > b;
}
// Lets a value pass that falls short of b by less than the tolerance.
inline bool isNotBelow(double a, double b) { return isNear(a, b) || a > b; }

struct tValueCode {
    double value;
    uint32_t code;
};
// The rows lie much further apart than kTolerance, so a value can be near one row at most and
// their order does not affect the result.
inline constexpr tValueCode kReferenceCodes[] = {{10.0, 0}, {5.0, 1}, {2.0, 5}, {1.0, 6}};
inline constexpr tValueCode kOffsetCodes[] = {{5.0, 1}, {0.0, 7}};

// The first row near the value; -50150 on the line given and 7 for a value in no row.
template <std::size_t N>
uint32_t lookUpCode(const tValueCode (&table)[N], double value, uint32_t line,
                    const char* sourceFile, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return kNoCode;
    for (const tValueCode& row : table)
        if (isNear(row.value, value)) return row.code;
    nQVELR100::setError(status, nQVELR100::kErrNotSupported, sourceFile, line);
    return kNoCode;
}

// The AO record's figures the selection uses, with its lists as vectors.
struct tAOLimits {
    // Copies the lists, so the vectors do not depend on the record's arrays afterwards; copying
    // can throw std::bad_alloc. A null list pointer leaves its vector empty whatever the count
    // says.
    explicit tAOLimits(const nQVELRLP100::tModelAORecord& ao)
        : unipolar(ao.unipolarFlag != 0),
          unipolarLow(ao.unipolarLowerLimit),
          unipolarHigh(ao.unipolarUpperLimit),
          dacLow(ao.outputLowerLimit),
          dacHigh(ao.outputUpperLimit),
          outputLow(ao.referenceLowerLimit),
          outputHigh(ao.referenceUpperLimit),
          externalLow(ao.externalInputLowerLimit),
          externalHigh(ao.externalInputUpperLimit),
          fixed(ao.fixedDACRange != nullptr && ao.fixedDACRange->enabled != 0),
          fixedLow(fixed ? ao.fixedDACRange->low : 0.0),
          fixedHigh(fixed ? ao.fixedDACRange->high : 0.0) {
        if (ao.externalReference != nullptr)
            references.assign(ao.externalReference, ao.externalReference + ao.referenceCount);
        if (ao.offsetValues != nullptr)
            offsets.assign(ao.offsetValues, ao.offsetValues + ao.offsetCount);
    }
    // A record without values reads as 0.0.
    double firstReference() const { return references.empty() ? 0.0 : references.front(); }
    double lastReference() const { return references.empty() ? 0.0 : references.back(); }
    double firstOffset() const { return offsets.empty() ? 0.0 : offsets.front(); }

    bool unipolar;
    double unipolarLow, unipolarHigh;
    // Filled from the record's output limits, while outputLow and outputHigh take its reference
    // limits.
    double dacLow, dacHigh;
    double outputLow, outputHigh;
    double externalLow, externalHigh;
    // Must stay declared before fixedLow and fixedHigh: members are initialized in declaration
    // order, and those two read this flag to decide whether fixedDACRange may be dereferenced.
    bool fixed;
    double fixedLow, fixedHigh;
    std::vector<double> references;
    std::vector<double> offsets;
};

}  // namespace nQVELX100::nAOSelection

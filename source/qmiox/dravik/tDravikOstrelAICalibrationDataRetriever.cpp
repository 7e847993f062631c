/*
 * Builds the polynomial that scales AI readings for one range and channel, and appends its
 * coefficients, lowest order first, to the caller's vector. initialize has to run first, because
 * it hands the device and model to mStored, which supplies both the stored floats and the table of
 * limits. getScalingCoefficients then takes midpoints of the limits or combines stored values, and
 * passes the result to _validate, which swaps an offset or gain outside its limits for the nominal
 * one. Errors travel in the status: a negative code stops the work, while a replaced coefficient
 * leaves a warning.
 */
#include "qmiox/dravik/tDravikOstrelAICalibrationDataRetriever.h"

#include <new>

#include "qmior/status.h"
#include "qmiorlp/tCalRanges.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tDravikOstrelAICalibrationDataRetriever, iAICalibrationDataRetriever)

namespace {

constexpr const char* kSource = "qmiox/dravik/tDravikOstrelAICalibrationDataRetriever";

using tContentMap = nQVELP100::tDravikOstrelEEPROMContentMap;

// The kinds of the polynomial's terms, lowest order first.
constexpr uint32_t kTermKinds[] = {tContentMap::kKindOffset, tContentMap::kKindGain,
                                   tContentMap::kKindSecondOrder, tContentMap::kKindThirdOrder};

// The blocks of the channel's own gain and offset, and those of its polynomial.
constexpr uint32_t kModeChannelScaling = 0;
constexpr uint32_t kModePolynomial = 1;

// Inside [lower, upper]; a NaN is not.
bool withinLimits(double value, double lower, double upper) {
    return value >= lower && value <= upper;
}

}  // namespace

void tDravikOstrelAICalibrationDataRetriever::initialize(
    nCFGDB::IcfgdbObjectEZPtr device, const nQVELRLP100::tDeviceModelRecord* model,
    nQSTAT100::tStatus2& status) {
    mStored.initialize(device.get(), model, kSource, status);
}

void tDravikOstrelAICalibrationDataRetriever::getScalingCoefficients(
    std::vector<double>& coefficients, const nQVELR100::tScaledRange* range, uint32_t /*mode*/,
    const std::u16string& physicalChannel, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // The vector may already hold values, so first marks where this call's coefficients begin;
    // _validate and the rollback after a failed allocation both count from it.
    const std::size_t first = coefficients.size();
    try {
        if (mStored.hasNoData()) {
            const nQVELRLP100::tCalRangeRow* row =
                nQVELRLP100::tCalRanges::findByRange(mStored.getCalibrationRanges(), range, status);
            if (status.code < 0) return;
            if (row == nullptr) {
                nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSource, __LINE__);
                return;
            }
            const nQVELRLP100::tCalValueRecord& limits = *row->values;
            // Offset limits of -0.5 and 0.3 give -0.1, which lies inside them, so _validate leaves
            // a midpoint of ordered limits alone.
            coefficients.push_back((limits.offsetMaximum + limits.offsetMinimum) / 2);
            coefficients.push_back((limits.gainMaximum + limits.gainMinimum) / 2);
        } else {
            uint32_t channel = 0;
            uint32_t digitCount = 0;
            // A name without trailing digits leaves channel 0.
            parseTrailingChannelNumber(physicalChannel, channel, digitCount, status);
            if (status.code < 0) return;
            const nQVELRLP100::tCalRanges* table = mStored.getCalibrationRanges();
            if (table == nullptr) {
                nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
                return;
            }
            // readF32 returns 0 at once when the status has already failed, so o and g need no
            // check between them: a failure keeps the loop below from running, and the test after
            // it returns.
            const float o = mStored.readF32(tContentMap::kKindOffset, tContentMap::kLayoutAI,
                                            channel, range, kModeChannelScaling, status);
            const float g = mStored.readF32(tContentMap::kKindGain, tContentMap::kLayoutAI, channel,
                                            range, kModeChannelScaling, status);
            // The table's first word is the order of the AI polynomial.
            const uint32_t order = table->reservedWords[0];
            // Collected apart from the output, so a read that fails midway leaves the caller's
            // vector as it was.
            std::vector<float> terms;
            for (uint32_t i = 0; i <= order && status.code >= 0; ++i) {
                // kTermKinds has four entries, enough for orders 0 to 3. An order of 4 reads four
                // terms and then fails here instead of indexing past the array.
                if (i >= std::size(kTermKinds)) {
                    nQVELR100::setError(status, kErrStoredDataShort, kSource, __LINE__);
                    break;
                }
                const float p = mStored.readF32(kTermKinds[i], tContentMap::kLayoutAI, channel,
                                                range, kModePolynomial, status);
                // Folds o + g * (p0 + p1 * x + ...) into one polynomial: the gain multiplies each
                // term, the offset joins the constant alone. With o = 0.5, g = 2 and p = {0.1, 3}
                // the terms are {0.7, 6}.
                const float scaled = p * g;
                terms.push_back(i == 0 ? scaled + o : scaled);
            }
            if (status.code < 0) return;
            for (float term : terms) coefficients.push_back(static_cast<double>(term));
        }
        _validate(coefficients, first, range, status);
    } catch (const std::bad_alloc&) {
        coefficients.resize(first);
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
    }
}

void tDravikOstrelAICalibrationDataRetriever::_validate(std::vector<double>& coefficients,
                                                        std::size_t first,
                                                        const nQVELR100::tScaledRange* range,
                                                        nQSTAT100::tStatus2& status) const {
    for (std::size_t k = 0; k < 2; ++k) {
        const nQVELRLP100::tCalRangeRow* row =
            nQVELRLP100::tCalRanges::findByRange(mStored.getCalibrationRanges(), range, status);
        if (status.code < 0) return;
        if (row == nullptr) {
            nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSource, __LINE__);
            return;
        }
        // A polynomial of order 0 has no gain term, so the check ends after the offset.
        if (first + k >= coefficients.size()) return;
        const nQVELRLP100::tCalValueRecord& limits = *row->values;
        const double lower = k == 0 ? limits.offsetMinimum : limits.gainMinimum;
        const double upper = k == 0 ? limits.offsetMaximum : limits.gainMaximum;
        const double nominal = k == 0 ? limits.offsetNominal : limits.gainNominal;
        double& coefficient = coefficients[first + k];
        if (withinLimits(coefficient, lower, upper)) continue;
        coefficient = nominal;
        // Higher terms belong to the rejected fit, so they are cleared with it. With a gain limit
        // of 1.1 and a nominal gain of 1, {0.1, 9, 0.2, 0.3} becomes {0.1, 1, 0, 0}; an offset
        // inside its limits stays.
        for (std::size_t higher = first + 2; higher < coefficients.size() && higher < first + 4;
             ++higher)
            coefficients[higher] = 0.0;
        nQVELR100::setWarning(status, kWarnAICoefficientReplaced, kSource, __LINE__);
    }
}

}  // namespace nQVELX100

/*
 * Supplies the offset and gain that scale AO output for a range id and channel, appended to the
 * caller's vector in that order. initialize has to come first, since mStored provides the stored
 * floats and the table of limits. getCoefficients picks one of three sources: fixed identity
 * values, the table's nominal values when the store has no data, or the stored floats checked
 * against the table. It also sets mIdentity, which getGain reads, so getGain's answer depends on
 * the calls made before it.
 */
#include "qmiox/dravik/tDravikOstrelAOCalibrationDataRetriever.h"

#include <new>

#include "qmior/status.h"
#include "qmiorlp/tCalRanges.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tDravikOstrelAOCalibrationDataRetriever, iAOCalibrationDataRetriever)

namespace {

constexpr const char* kSource = "qmiox/dravik/tDravikOstrelAOCalibrationDataRetriever";

using tContentMap = nQVELP100::tDravikOstrelEEPROMContentMap;

constexpr uint32_t kModeDACScaling = 0;

// Range ids whose output is not calibrated: the coefficients are the identity.
bool isIdentityRange(uint32_t rangeID) {
    switch (rangeID) {
        case 2:
        case 3:
        case 4:
        case 8:
        case 9:
        case 10:
        case 11:
            return true;
        default:
            return false;
    }
}

// The stored blocks' range of a calibration range id; null for an id without blocks.
const nQVELR100::tScaledRange* storedRange(uint32_t rangeID) {
    switch (rangeID) {
        case 0:
            return nQVELRLP100::kRangeBipolar10V;
        case 1:
            return nQVELRLP100::kRangeBipolar5V;
        case 5:
            return nQVELRLP100::kRangeBipolar2V;
        case 6:
            return nQVELRLP100::kRangeBipolar1V;
        default:
            return nullptr;
    }
}

}  // namespace

void tDravikOstrelAOCalibrationDataRetriever::initialize(
    nCFGDB::IcfgdbObjectEZPtr device, const nQVELRLP100::tDeviceModelRecord* model,
    nQSTAT100::tStatus2& status) {
    mStored.initialize(device.get(), model, kSource, status);
}

double tDravikOstrelAOCalibrationDataRetriever::getOffset(nQSTAT100::tStatus2& /*status*/) {
    return 0.0;
}

double tDravikOstrelAOCalibrationDataRetriever::getGain(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0.0;
    return mIdentity != 0 ? 0.0 : 1.0;
}

void tDravikOstrelAOCalibrationDataRetriever::getCoefficients(std::vector<double>& coefficients,
                                                              uint32_t rangeID, uint32_t channel,
                                                              nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    const std::size_t first = coefficients.size();
    try {
        // Identity ids are settled before mStored is touched, so they need neither stored data nor
        // a row in the table.
        if (isIdentityRange(rangeID)) {
            // Nothing in this class sets the flag back, so a later request for a calibrated range
            // leaves it at 1.
            mIdentity = 1;
            coefficients.push_back(0.0);
            coefficients.push_back(1.0);
            return;
        }
        const nQVELRLP100::tCalRanges* table = mStored.getCalibrationRanges();
        const auto id = static_cast<int32_t>(rangeID);
        if (mStored.hasNoData()) {
            const nQVELRLP100::tCalIdRow* row =
                nQVELRLP100::tCalRanges::findById(table, id, status);
            if (status.code < 0) return;
            if (row == nullptr) {
                nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSource, __LINE__);
                return;
            }
            // Nominal values are taken as they stand, with no limit check and no warning.
            coefficients.push_back(row->values->offsetNominal);
            coefficients.push_back(row->values->gainNominal);
            return;
        }
        // The table is searched by id, but the stored blocks are found by range, so the id has to
        // be translated first. Id 7, for example, is neither an identity id nor mapped to a range,
        // and fails here once stored data is in use.
        const nQVELR100::tScaledRange* range = storedRange(rangeID);
        if (range == nullptr) {
            nQVELR100::setError(status, kErrStoredDataShort, kSource, __LINE__);
            return;
        }
        // A failed first read makes the second return 0 without touching the store, so one status
        // check after both is enough, and no value is appended on failure.
        const float c0 = mStored.readF32(tContentMap::kKindOffset, tContentMap::kLayoutAO, channel,
                                         range, kModeDACScaling, status);
        const float c1 = mStored.readF32(tContentMap::kKindGain, tContentMap::kLayoutAO, channel,
                                         range, kModeDACScaling, status);
        if (status.code < 0) return;
        coefficients.push_back(static_cast<double>(c0));
        coefficients.push_back(static_cast<double>(c1));

        const nQVELRLP100::tCalIdRow* row = nQVELRLP100::tCalRanges::findById(table, id, status);
        if (status.code < 0) return;
        if (row == nullptr) {
            nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSource, __LINE__);
            return;
        }
        // The arrays put offset at index 0 and gain at index 1, matching the order in which the
        // coefficients were appended.
        const nQVELRLP100::tCalValueRecord& limits = *row->values;
        const double lower[2] = {limits.offsetMinimum, limits.gainMinimum};
        const double upper[2] = {limits.offsetMaximum, limits.gainMaximum};
        const double nominal[2] = {limits.offsetNominal, limits.gainNominal};
        for (std::size_t k = 0; k < 2; ++k) {
            // Counting from first skips values the caller already had in the vector.
            double& coefficient = coefficients[first + k];
            // A NaN is outside its limits too.
            if (coefficient >= lower[k] && coefficient <= upper[k]) continue;
            // Offset and gain are judged separately. With gain limits 0.9 to 1.1 and a nominal
            // gain of 1, a stored gain of 1.2 becomes 1 while a good offset is kept; the warning
            // is raised for each value replaced.
            coefficient = nominal[k];
            nQVELR100::setWarning(status, kWarnAOCoefficientReplaced, kSource, __LINE__);
        }
    } catch (const std::bad_alloc&) {
        // Drops whatever this call had appended; shrinking a vector needs no memory, so it cannot
        // fail in turn.
        coefficients.resize(first);
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
    }
}

}  // namespace nQVELX100

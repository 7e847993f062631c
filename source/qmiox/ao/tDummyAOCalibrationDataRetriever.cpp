/*
 * Stands in where no calibration is stored: initialize accepts its arguments and does nothing, the
 * gain and offset are read back from the interface's public fields, and the coefficients are fixed
 * for any range and channel.
 */
#include "qmiox/ao/tDummyAOCalibrationDataRetriever.h"

#include <new>

#include "qmior/status.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tDummyAOCalibrationDataRetriever, iAOCalibrationDataRetriever)

tDummyAOCalibrationDataRetriever::tDummyAOCalibrationDataRetriever() = default;
tDummyAOCalibrationDataRetriever::~tDummyAOCalibrationDataRetriever() = default;

void tDummyAOCalibrationDataRetriever::initialize(nCFGDB::IcfgdbObjectEZPtr,
                                                  const nQVELRLP100::tDeviceModelRecord*,
                                                  nQSTAT100::tStatus2&) {}

double tDummyAOCalibrationDataRetriever::getOffset(nQSTAT100::tStatus2&) { return offset; }

double tDummyAOCalibrationDataRetriever::getGain(nQSTAT100::tStatus2&) { return gain; }

void tDummyAOCalibrationDataRetriever::getCoefficients(std::vector<double>& coefficients, uint32_t,
                                                       uint32_t, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    try {
        // Room for both values is taken first, so the two push_backs below cannot reallocate and
        // the list gains either the whole pair or nothing.
        coefficients.reserve(coefficients.size() + 2);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    // With c0 = 0.0 and c1 = 1.0, a value of 2.5 stays 0.0 + 1.0 × 2.5 = 2.5.
    coefficients.push_back(0.0);
    coefficients.push_back(1.0);
}

}  // namespace nQVELX100

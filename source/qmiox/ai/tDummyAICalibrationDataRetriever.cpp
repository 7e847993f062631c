/*
 * Stands in for calibration data by answering each scaling request with the same nominal offset
 * and gain, whatever the range, mode or channel. initialize keeps the model record and probes the
 * device's store; the scaling call uses neither.
 */
#include "qmiox/ai/tDummyAICalibrationDataRetriever.h"

#include <new>

#include "qmior/getCfgdbU32Property.h"
#include "qmior/status.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tDummyAICalibrationDataRetriever, iAICalibrationDataRetriever)

namespace {
constexpr uint32_t kDeviceFlagProperty = 0x58C00025;
}

tDummyAICalibrationDataRetriever::tDummyAICalibrationDataRetriever() = default;
tDummyAICalibrationDataRetriever::~tDummyAICalibrationDataRetriever() = default;

void tDummyAICalibrationDataRetriever::initialize(nCFGDB::IcfgdbObjectEZPtr device,
                                                  const nQVELRLP100::tDeviceModelRecord* model,
                                                  nQSTAT100::tStatus2& status) {
    // Only the first call needs a model: once one is kept, a later call may pass null or another
    // record without effect.
    if (mModel == nullptr) {
        if (model == nullptr) {
            nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, kNoModelLine);
            return;
        }
        mModel = model;
    }
    if (!device) {
        nQVELR100::setCode(status, nQVELR100::kErrNullPointer);
        return;
    }
    // Only that the store answers matters here; the value is the channel experts' concern.
    getCfgdbU32Property(device, kDeviceFlagProperty, status);
}

void tDummyAICalibrationDataRetriever::getScalingCoefficients(std::vector<double>& coefficients,
                                                              const nQVELR100::tScaledRange*,
                                                              uint32_t, const std::u16string&,
                                                              nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    try {
        // Reserving first means the two appends below can't reallocate, so the caller gets both
        // values or neither. A vector of 2 reserves 4.
        coefficients.reserve(coefficients.size() + 2);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return;
    }
    // Offset goes before gain, after whatever the caller already collected.
    coefficients.push_back(nominalOffset);
    coefficients.push_back(nominalGain);
}

}  // namespace nQVELX100

// The AO channel's DAC record and its output chain from volts to DAC codes.
#include <cmath>
#include <new>
#include <vector>

#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ao/iAOCalibrationDataRetriever.h"
#include "qmiox/aoRefactor/tAORefactorChannelExpert.h"

namespace nQVELX100 {

namespace {

// Turns the results of the last verification into hardware terms: a settings record for the DAC,
// and a chain of expressions from volts to codes. Both methods read the selection, and the chain
// also needs the DAC and output ranges, so verify() has to succeed first. The chain applies the
// calibration polynomial's first two terms and then the gain in codes per volt. Its links point at
// members of the channel, so it is usable only while the channel lives.
constexpr int32_t kErrInvalidRecord = -50003;
constexpr uint32_t kInvalidRecordLine = 585;
constexpr uint32_t kCoefficientsAllocationLine = 631;
constexpr uint32_t kAttributeAllocationLine = 636;
constexpr uint32_t kBipolarCoding = 4;
constexpr uint32_t kUnipolarCoding = 3;

}  // namespace

const nQVELR100::tAO_DACSettings::tChannelRecord& tAORefactorChannelExpert::getDACRecord(
    uint32_t mode, nQSTAT100::tStatus2& status) {
    // With an error already held, the record goes back exactly as the last call left it. The
    // caller gets a reference to the member, so the next call rewrites what it sees.
    if (status.code < 0) return mDACRecord;
    mDACRecord.dacIndex = mDACIndex;
    mDACRecord.updateMode = static_cast<int32_t>(mode);
    // The third field carries the bipolar flag.
    mDACRecord.referenceKind = static_cast<int32_t>(mSelection.bipolar);
    const uint32_t flag307 = m307.getCoercedValue(status);
    if (status.code >= 0) mDACRecord.attribute307Flag = flag307 != 0 ? 1 : 0;
    if (status.code >= 0) mDACRecord.referenceCode = static_cast<int32_t>(mSelection.referenceCode);
    if (status.code >= 0) mDACRecord.offsetCode = static_cast<int32_t>(mSelection.offsetCode);
    addChannelNameToStatus(status);
    return mDACRecord;
}

void tAORefactorChannelExpert::configureOutputScaling(uint32_t writerPrimitiveID,
                                                      uint32_t byteOffset,
                                                      nQSTAT100::tStatus2& status) {
    const auto* ao = mModel != nullptr ? mModel->analogOutput : nullptr;
    if (ao == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile, 0);
        addChannelNameToStatus(status);
        return;
    }
    mDataSpecification.setPrimitiveID(writerPrimitiveID, status);
    mDataSpecification.setByteOffset(byteOffset, status);
    // 2^b only for a count a 32-bit word can shift to; the width must be positive.
    const uint32_t bits = ao->resolution;
    // Zero bits would make the bipolar shift count bits - 1 wrap around, and a shift by 32 or more
    // is undefined for this type.
    if (bits < 1 || bits > 31) {
        nQVELR100::setError(status, kErrInvalidRecord, kSourceFile, kInvalidRecordLine);
        addChannelNameToStatus(status);
        return;
    }
    const double full = static_cast<double>(uint32_t{1} << bits);
    const double width = mDACRange.getWidth(status);
    // Written as a negation so that a NaN width is refused together with zero and negative ones,
    // before the division.
    if (status.code >= 0 && !(width > 0.0)) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 0);
    }
    if (status.code < 0) {
        addChannelNameToStatus(status);
        return;
    }
    // Codes per volt: 16 bits over -10 to 10 V give 65536 / 20 = 3276.8.
    const double gain = full / width;
    const bool bipolar = mSelection.bipolar == 1;
    const uint32_t coding = bipolar ? kBipolarCoding : kUnipolarCoding;
    const double codes = bipolar ? static_cast<double>(uint32_t{1} << (bits - 1)) : full;
    // The largest output; an external reference or a model without its top code stops a code short.
    const double outputMaximum = mOutputRange.getUpper(status);
    double coercedMaximum = outputMaximum;
    if (mSelection.externalReference == 0 && ao->topCodeFlag != 0 && ao->topCodeFlag != 1) {
        nQVELR100::setError(status, kErrInvalidRecord, kSourceFile, kInvalidRecordLine);
        addChannelNameToStatus(status);
        return;
    }
    if (mSelection.externalReference != 0 || ao->topCodeFlag == 1) {
        // One code below full scale: 16 bits bipolar have 32768 codes above zero, so an upper
        // bound of 10 V gives 10 * (1 - 1/32768) = 9.99969482421875 V.
        const double top = (1.0 - 1.0 / codes) * mDACRange.getUpper(status);
        coercedMaximum = outputMaximum > top ? top : outputMaximum;
    }
    const double coercedMinimum = mOutputRange.getValue(status);
    mDataSpecification.setDataCoding(coding, status);
    // The nominal gain and the offset voltage go to the calibration data retriever.
    if (status.code >= 0 && mRetriever != nullptr) {
        // Set before the retriever is queried below; it is the device expert's object and not this
        // channel's own, so the fields are written again on every configuration.
        mRetriever->gain = gain;
        mRetriever->offset = 0.0;
    }
    const double offsetVoltage = m8789.getCoercedValue(status);
    if (status.code >= 0 && mRetriever != nullptr) mRetriever->offsetVoltage = offsetVoltage;
    if (mRetriever == nullptr)
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSourceFile, 0);
    try {
        // The calibration's coefficients and the retriever's gain and offset.
        mCoefficients.clear();
        if (status.code >= 0)
            mRetriever->getCoefficients(mCoefficients, mSelection.referenceCode, mDACIndex, status);
        const double g = status.code >= 0 ? mRetriever->getGain(status) : 0.0;
        const double o = status.code >= 0 ? mRetriever->getOffset(status) : 0.0;
        // The full coefficient list goes to the polynomial, which is not linked into the chain
        // here; the calibration stage takes only the offset and slope, with zero for a missing
        // one.
        mPolynomial.setScalingValues(mCoefficients, status);
        const double c0 = mCoefficients.size() > 0 ? mCoefficients[0] : 0.0;
        const double c1 = mCoefficients.size() > 1 ? mCoefficients[1] : 0.0;
        mCalibrationStage.setScalingValues(c1, c0, status);
        mGainStage.setScalingValues(g, o, status);
        mGainStage.setOutputPtr(&mDataSpecification, status);
        // The combined coefficients, given to 6449 only when they changed.
        std::vector<double> combined;
        try {
            // Both stages folded into one, constant term first: g * (c1 * x + c0) + o. With g =
            // 3276.8, o = 0, c0 = 0.001 and c1 = 1.0002 this gives 3.2768 and 3277.45536.
            combined = {g * c0 + o, g * c1};
        } catch (const std::bad_alloc&) {
            nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                                kCoefficientsAllocationLine);
        }
        // Equal values alone do not skip the update: another state or an attached committal
        // strategy also leads to a new write.
        if (status.code >= 0 && !(m6449.getState() == 2 && m6449.peekCoercedValue() == combined &&
                                  m6449.getCommittalStrategy() == nullptr)) {
            try {
                m6449.setUserDesiredValue(combined, status);
            } catch (const std::bad_alloc&) {
                nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                                    kAttributeAllocationLine);
            }
        }
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
    // The chain: the limit check, the calibration, the gain, then the raw data.
    if (status.code >= 0) {
        // The first pair keeps the requested maximum, the second the one lowered by a code, for
        // example 10 and 9.99969482421875. After an error, limits and links from an earlier call
        // stay in place.
        mLimitVerifying.setScaledLimits(coercedMinimum, outputMaximum, status);
        mLimitVerifying.setCoercedScaledLimits(coercedMinimum, coercedMaximum, status);
        mLimitVerifying.setOutputPtr(&mCalibrationStage, status);
        mCalibrationStage.setOutputPtr(&mGainStage, status);
    }
    addChannelNameToStatus(status);
}

}  // namespace nQVELX100

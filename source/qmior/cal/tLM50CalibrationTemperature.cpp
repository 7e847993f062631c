/*
 * Measures the board temperature by averaging analog samples and converting the average in two
 * steps, raw to volts and volts to degrees. getTemperature checks the sensor kind, calls
 * readRawTemperature and passes the average to the scalar. The samples come through a lent AI
 * runtime manager if one is set, otherwise through one built for this reading and closed after it.
 */
#include "qmior/cal/tLM50CalibrationTemperature.h"

#include <cstring>
#include <new>
#include <vector>

#include "qmior/cal/managers/tAIRuntimeManager.h"
#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tLM50CalibrationTemperature, nQCAL100::iCalibrationTemperature)

namespace {

constexpr uint32_t kHandleLine = 61;
constexpr uint32_t kModelLine = 140;
constexpr uint32_t kSetting = 1;

template <class T>
double sumOf(const std::vector<uint8_t>& buffer, uint32_t count) {
    double sum = 0.0;
    for (uint32_t i = 0; i < count; ++i) {
        T value;
        // The buffer is plain bytes, so each sample is copied out instead of read through a cast
        // pointer.
        std::memcpy(&value, buffer.data() + i * sizeof(T), sizeof(T));
        sum += static_cast<double>(value);
    }
    return sum;
}

}  // namespace

tLM50CalibrationTemperature::tLM50CalibrationTemperature(
    nQRTL120::iDriverHandle& handle, const nQVELRLP100::tDeviceModelRecord* model,
    iCalibrationTemperatureDataScalar* scalar, uint32_t simulated, nQSTAT100::tStatus2& status)
    : mModel(model), mScalar(scalar), mSimulated(simulated) {
    if (status.code < 0) return;
    mDevice = handle.getDeviceGUID(status);
    try {
        mHost = handle.getHostName(status);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kHandleLine);
        return;
    }
    if (status.code < 0) return;
    // The clone is owned here, so later readings do not depend on the caller's handle. It stays
    // null if an earlier step failed.
    mDriver.reset(handle.clone(status));
}

tLM50CalibrationTemperature::~tLM50CalibrationTemperature() = default;

double tLM50CalibrationTemperature::getTemperature(nQSTAT100::tStatus2& status) {
    if (status.code < 0 || mSimulated != 0) return 0.0;
    if (mModel == nullptr || mModel->calibration == nullptr ||
        mModel->calibration->temperatureSensorKind != kLM50SensorKind) {
        setError(status, kErrNoReading, kSourceFile, kSensorKindLine);
        return 0.0;
    }
    const double raw = readRawTemperature(status);
    if (status.code < 0) return 0.0;
    if (mScalar == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kModelLine);
        return 0.0;
    }
    const double volts = mScalar->scale(raw, status);
    if (status.code < 0) return 0.0;
    // The sensor gives 0.5 V at 0 degrees and 0.01 V per degree: 0.75 V becomes (0.75 - 0.5) * 100
    // = 25 degrees.
    return (volts - 0.5) * 100.0;
}

double tLM50CalibrationTemperature::readRawTemperature(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0.0;
    if (mModel == nullptr || mModel->analogInput == nullptr ||
        mModel->analogInput->frontEnd == nullptr || mModel->analogInput->frontEnd->adc == nullptr ||
        mModel->analogInput->frontEnd->input == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kModelLine);
        return 0.0;
    }
    const nQVELRLP100::tModelAIFrontEndRecord& frontEnd = *mModel->analogInput->frontEnd;
    // Up to 16 bits a sample takes 2 bytes, above that 4, so the 1000 samples fill 2000 or all
    // 4000 bytes of the buffer.
    const bool narrow = frontEnd.adc->resolution <= 16;
    std::unique_ptr<tAIRuntimeManager> own;
    std::vector<uint8_t> samples;
    try {
        // Room for the widest samples the average reads, zeroed.
        samples.resize(size_t{4} * kSamples);
        if (mAIRuntimeManager == nullptr)
            own = std::make_unique<tAIRuntimeManager>(mDriver.get(), mModel, status);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kModelLine);
        return 0.0;
    }
    iAIRuntimeManager& manager = own ? *own : *mAIRuntimeManager;
    // A lent manager keeps the width its owner set. The samples are still decoded by the
    // converter's resolution, so the two must agree.
    if (own) own->setDataWidth(narrow ? 2 : 4, status);
    manager.readSample(kSource, kConfiguration, frontEnd.input->inputRange, kSetting,
                       frontEnd.fastestSamplePeriod, kSamples, status, 0, 0, 0);
    const uint32_t count = manager.acquire(samples.data(), status);
    // A short acquisition is an error, not a smaller average; the division below therefore runs
    // only with all 1000 samples.
    if (count != kSamples)
        setError(status, kErrNoReading, kSourceFile, narrow ? kShort16BitLine : kShort32BitLine);
    double average = 0.0;
    if (status.code >= 0)
        average = (narrow ? sumOf<int16_t>(samples, count) : sumOf<int32_t>(samples, count)) /
                  count;
    if (own) {
        // The manager built here is closed after a failed reading too, under a separate status so
        // that the earlier error is not passed into the close.
        nQSTAT100::tStatus2 closing;
        own->close(closing);
        mergeStatus(status, closing);
    }
    return status.code < 0 ? 0.0 : average;
}

}  // namespace nQVELR100

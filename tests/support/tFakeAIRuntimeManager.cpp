/*
 * Answers AI acquisitions from the shared signal model. readSamples only stores a configuration;
 * acquire then takes the latest one and asks the model for a code per scan and channel, so an
 * acquisition without an earlier configuration yields no scans.
 */
#include "support/tFakeAIRuntimeManager.h"

#include <cstring>

#include "qmior/status.h"

namespace nQVELRU_TEST {

void tFakeAIRuntimeManager::readSamples(uint32_t source, uint32_t configuration,
                                        const nQVELR100::tScaledRange* range, uint32_t setting,
                                        uint32_t divisor, uint32_t scans,
                                        const std::vector<uint32_t>& channels,
                                        nQSTAT100::tStatus2& status, uint32_t setting2,
                                        uint32_t setting3) {
    if (status.code < 0) return;
    mReadings.push_back({source, configuration,
                         range != nullptr ? *range : nQVELR100::tScaledRange{}, setting, divisor,
                         scans, channels, setting2, setting3});
}

uint32_t tFakeAIRuntimeManager::acquire(uint8_t* destination, nQSTAT100::tStatus2& status) {
    // Neither case counts as an acquisition, so neither uses up a scripted failure.
    if (status.code < 0 || mReadings.empty()) return 0;
    ++mAcquisitions;
    // The count was just raised, so it is at least 1 and the initial mFailAt of 0 does not match.
    // After 3 acquisitions, failAcquisition(2) sets 5: the fourth passes and the fifth fails.
    if (mAcquisitions == mFailAt) {
        nQVELR100::setCode(status, mFailCode);
        return 0;
    }
    const tReading& reading = mReadings.back();
    const auto& model = nQEXP200::testing::aiSignalModel();
    const size_t n = reading.channels.size();
    nQEXP200::testing::tAISampleRequest request;
    request.device = mDevice;
    request.positiveInput = static_cast<int32_t>(reading.source);
    request.negativeInput = static_cast<int32_t>(reading.configuration);
    request.rangeMinimum = nQVELR100::tScaledValue::toDouble(reading.range.minimum);
    request.rangeMaximum = nQVELR100::tScaledValue::toDouble(reading.range.maximum);
    for (uint32_t k = 0; k < reading.scans; ++k) {
        for (size_t j = 0; j < n; ++j) {
            request.position = static_cast<uint32_t>(j);
            request.scan = k;
            const int16_t value = model ? static_cast<int16_t>(model(request)) : 0;
            // Scans follow one another with their channels side by side. With 2 channels, scan 3
            // of channel 1 lands at byte 2 * (3 * 2 + 1) = 14.
            std::memcpy(destination + 2 * (k * n + j), &value, sizeof value);
        }
    }
    return reading.scans;
}

}  // namespace nQVELRU_TEST

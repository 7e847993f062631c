// The acquisition set-up an older-generation calibrator shares with its library and gain
// readers: which channels a reading covers, on which range, how many samples, and where the
// samples of a reading go.
#pragma once
#include <cstdint>
#include <vector>

#include "qmior/tScaledValue.h"

namespace nQVELR100 {

struct tCalibrationAcquisitionSettings {
    uint32_t currentChannel = 0;     // read by single-channel readings
    std::vector<uint32_t> channels;  // read by multi-channel readings
    uint32_t frontEndSettingB = 0;   // passed through to the AI runtime unchanged
    uint32_t frontEndSettingA = 0;
    uint32_t sampleClockDivisor = 0;
    uint32_t samplesPerChannel = 0;
    const tScaledRange* range = nullptr;  // one of the shared range constants
    int16_t* sampleBuffer = nullptr;      // the library's sample buffer
    uint32_t channelCount = 0;
};

}  // namespace nQVELR100

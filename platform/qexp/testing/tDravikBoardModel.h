// A test control of the qexp stand-in, never included by the plug-in.
// A linear model of a newer (Dravik) board as its calibration sees it, given to the simulated
// AI chain as its signal model: per input channel a gain error, an offset and a small cubic;
// the calibration PWM's level in proportion to its duty (read from the PWM parts' journal),
// centred on half duty, through a main path and the attenuated path of the small ranges; the
// on-board reference; the LM50 temperature; an external reference on the input terminals; and
// the analog outputs looped back from the codes they were given.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "qexp/testing.h"
#include "qobj/tGUID.h"

namespace nQEXP200::testing {

struct tDravikBoardModel {
    nQOBJ100::tGUID device;
    // Input side, per channel: raw = x + cubic x^3, x = offset + gainError * ideal codes.
    std::array<double, 4> gainError = {1.0021, 0.9984, 1.0007, 0.9993};
    std::array<double, 4> offsetCodes = {11.0, -7.0, 3.0, -14.0};
    double cubic = 2e-13;  // per code squared
    double referenceVolts = 5.0;
    double externalVolts = 0.0;
    double pwmVoltsPerDuty = 20.0;       // main path, 0 V at half duty
    double smallPathVoltsPerDuty = 4.0;  // the path of the small ranges
    double temperatureCelsius = 35.0;
    // Output side, per channel: code = aoOffsetCodes + aoCodesPerVolt * volts.
    std::array<double, 4> aoCodesPerVolt = {3244.36, 3250.0, 3238.5, 3247.1};
    std::array<double, 4> aoOffsetCodes = {5.0, -3.0, 2.0, -1.0};
    // The last code an output channel was given; by default the output-stream journal.
    std::function<std::optional<int16_t>(uint32_t)> aoCode;

    // The volts at the input of a reading: by source (the scan-list entry's positive input)
    // and, for the PWM, its last register value.
    double inputVolts(uint32_t source, uint32_t position) const;
    // The raw code of one sample, cut to 16 bits.
    int64_t sample(const tAISampleRequest& request) const;
    // The raw code channel `position` reads for `volts` on a range of half-width `rangeMaximum`.
    double rawCode(uint32_t position, double volts, double rangeMaximum) const;
    // The PWM's duty fraction from its last register value; 0.5 (no level) when off or unset.
    double pwmDuty() const;
    // This model, copied, as the chain's signal model.
    tAISignalModel signal() const;
};

// The last code of the channel in the output-stream journal.
std::optional<int16_t> lastAOWrittenCode(uint32_t channel);

}  // namespace nQEXP200::testing

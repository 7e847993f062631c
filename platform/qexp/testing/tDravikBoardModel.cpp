/*
 * Simulates the analog side of a board, so that calibration code reads samples that depend on what
 * it wrote. For each sample, the scan entry's positive input selects a voltage, which may come
 * from the current PWM setting or the last analog output code. Offset, gain and cubic errors then
 * turn the voltage into a raw code, which is rounded and cut to 16 bits. signal() wraps this path
 * as the model the simulated input chain calls.
 */
#include "qexp/testing/tDravikBoardModel.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qrtl/testing.h"

namespace nQEXP200::testing {

namespace {
constexpr uint32_t kZero = 257, kReference = 261, kTemperature = 264, kSmallPWM = 271, kPWM = 272,
                   kTerminals = 0, kLoopBackBase = 300, kLoopBackSame = 332;
}

std::optional<int16_t> lastAOWrittenCode(uint32_t channel) {
    const std::string prefix =
        "nQVELR100::tAORefactorRuntimeManager::" + std::to_string(channel) + "::";
    // Searched from the newest code back, so the latest write wins. The closing "::" in the prefix
    // keeps channel 1 from matching channel 10.
    const auto& codes = nQEXP200::testing::aoWrittenCodes();
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        if (it->stream.rfind(prefix, 0) == 0) return static_cast<int16_t>(it->code);
    return std::nullopt;
}

double tDravikBoardModel::pwmDuty() const {
    const auto values = nQRTL100::testing::calPWMValues(device);
    // With nothing written the duty is 0.5, which avoids 0/0 and puts both PWM sources at 0 V.
    if (values.empty() || values.back() == 0) return 0.5;
    // One word packs both phases: 0x00010003 gives 3 / (3 + 1) = 0.75.
    const double high = values.back() & 0xFFFFu;
    const double low = values.back() >> 16;
    return high / (high + low);
}

double tDravikBoardModel::inputVolts(uint32_t source, uint32_t position) const {
    const auto outputVolts = [&](uint32_t channel) {
        const auto code = aoCode ? aoCode(channel) : lastAOWrittenCode(channel);
        if (!code || channel >= aoCodesPerVolt.size()) return 0.0;
        // Inverts the output's offset and gain: code 3210 with offset 10 and 3200 codes per volt
        // is 1 V.
        return (*code - aoOffsetCodes[channel]) / aoCodesPerVolt[channel];
    };
    switch (source) {
        case kZero:
            return 0.0;
        case kReference:
            return referenceVolts;
        case kTemperature:
            return 0.5 + temperatureCelsius / 100.0;
        case kPWM:
            return pwmVoltsPerDuty * (pwmDuty() - 0.5);
        case kSmallPWM:
            return smallPathVoltsPerDuty * (pwmDuty() - 0.5);
        case kTerminals:
            return externalVolts;
        case kLoopBackSame:
            return outputVolts(position);
        default:
            // Sources 300 to 303 read outputs 0 to 3.
            if (source >= kLoopBackBase && source < kLoopBackBase + 4)
                return outputVolts(source - kLoopBackBase);
            return 0.0;
    }
}

double tDravikBoardModel::rawCode(uint32_t position, double volts, double rangeMaximum) const {
    const uint32_t c = position < gainError.size() ? position : 0;
    const double ideal = volts / rangeMaximum * 32768.0;
    // The gain is a factor, 1.0 being exact: 5 V in a 10 V range is ideally 16384, and an offset
    // of 4 makes it 16388.
    const double x = offsetCodes[c] + gainError[c] * ideal;
    return x + cubic * x * x * x;
}

int64_t tDravikBoardModel::sample(const nQEXP200::testing::tAISampleRequest& request) const {
    const double volts = inputVolts(static_cast<uint32_t>(request.positiveInput), request.position);
    const double maximum = request.rangeMaximum > 0.0 ? request.rangeMaximum : 10.0;
    const double code = std::round(rawCode(request.position, volts, maximum));
    // Limited before the cast: 12 V in a 10 V range, with no errors, comes to 39322 and answers
    // 32767.
    return static_cast<int64_t>(std::fmin(32767.0, std::fmax(-32768.0, code)));
}

nQEXP200::testing::tAISignalModel tDravikBoardModel::signal() const {
    // The board does not change during an acquisition: each channel's code is worked out at
    // the first scan and answered again for the others.
    auto codes = std::make_shared<std::vector<int64_t>>();
    // The model is captured by value, so later changes to this object do not reach the signal.
    // Copies of the signal share one code table, refreshed at scan 0 of each acquisition.
    return [model = *this, codes](const nQEXP200::testing::tAISampleRequest& request) {
        if (request.scan == 0 || request.position >= codes->size()) {
            if (request.position >= codes->size()) codes->resize(request.position + 1, 0);
            (*codes)[request.position] = model.sample(request);
        }
        return (*codes)[request.position];
    };
}

}  // namespace nQEXP200::testing

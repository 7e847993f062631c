#include "qexp/testing/tOlderBoardModel.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "qrtl/testing.h"

namespace nQEXP200::testing {

namespace {

namespace R = nQRTL100::testing;

constexpr double kFullScale = 20.0;
// Relative gain per caldac step, and offset codes (12-bit) per step, by caldac address.
constexpr double kOffsetStep[2] = {0.25, 0.05};
constexpr double kAOGainStep[2] = {0.0005, 0.0001};
constexpr double kAOOffsetVoltsStep[2] = {0.0005, 0.0001};
constexpr uint32_t kMidCode = 128;

double duty(uint32_t value) {
    const double high = value & 0xFFFF;
    const double low = value >> 16;
    return low + high == 0 ? 0.0 : high / (low + high);
}

// The PWM value as steps of the calibration source: the raw value below 16 bits, else the
// duty cycle of the (low << 16) | high ticks over 200 steps.
double pwmSteps(uint32_t value) { return value <= 0xFFFF ? value : 200.0 * duty(value); }

}  // namespace

tOlderBoardModel::tOlderBoardModel(const nQOBJ100::tGUID& device, uint32_t adcBits,
                                   uint32_t dacBits, std::string boardCalibrator)
    : codeBits(adcBits),
      mDevice(device),
      mBoardCalibrator(std::move(boardCalibrator)),
      mADCBits(adcBits),
      mDACBits(dacBits) {}

tOlderBoardModel::tState tOlderBoardModel::snapshot() const {
    tState state;
    const auto pwm = R::calPWMValues(mDevice);
    state.pwmValue = pwm.empty() ? 0 : pwm.back();
    for (uint32_t bank = 0; bank < kChannels; ++bank)
        for (uint32_t address = 0; address < 8; ++address) {
            uint32_t code = kMidCode;
            if (!R::caldacCode(mDevice, R::tRefVoltageController::kAI, address, bank, code))
                code = kMidCode;
            state.aiCaldacs[bank][address] = code;
            if (bank < kOutputs) {
                if (!R::caldacCode(mDevice, R::tRefVoltageController::kAO, address, bank, code))
                    code = kMidCode;
                state.aoCaldacs[bank][address] = code;
            }
        }
    std::string guid;
    mDevice.toString(guid);
    for (const auto& written : nQEXP200::testing::aoWrittenCodes())
        for (uint32_t output = 0; output < kOutputs; ++output)
            if (written.stream ==
                "nQVELR100::tAORefactorRuntimeManager::" + std::to_string(output) + "::" + guid)
                state.aoCodes[output] = static_cast<int16_t>(written.code);
    return state;
}

double tOlderBoardModel::_aoVolts(uint32_t output, const tState& state) const {
    if (output >= kOutputs) return 0.0;
    const uint32_t* caldac = state.aoCaldacs[output];
    const double gain = (1.0 + aoGainErrors[output]) *
                        (1.0 + kAOGainStep[0] * (double(caldac[0]) - kMidCode)) *
                        (1.0 + kAOGainStep[1] * (double(caldac[1]) - kMidCode));
    const double offset = aoOffsetVolts[output] +
                          kAOOffsetVoltsStep[0] * (double(caldac[6]) - kMidCode) +
                          kAOOffsetVoltsStep[1] * (double(caldac[7]) - kMidCode);
    const double nominal = state.aoCodes[output] / std::ldexp(1.0, int(mDACBits) - 1) * 10.0;
    return nominal * gain + offset;
}

double tOlderBoardModel::meanCode(const tOlderBoardReading& reading, const tState& state) const {
    const uint32_t c = reading.channel % kChannels;
    double volts = 0.0;
    if (reading.source == 261 && reading.configuration == 257)
        volts = sourceVoltsPerStep * pwmSteps(state.pwmValue) + referenceVolts;
    else if (reading.source == 271 || reading.source == 272)
        volts = sourceVoltsPerStep * 200.0 * duty(state.pwmValue) *
                (reading.source == 271 ? middleSourceScale : 1.0);
    else if (reading.source == 0 && reading.configuration == 8)
        volts = externalVolts;
    else if (reading.source >= 300 && reading.configuration == 256)
        volts = _aoVolts(reading.source - 300, state);
    const uint32_t* caldac = state.aiCaldacs[c];
    const double gain = (1.0 + gainErrors[c]) *
                        (1.0 + gainSteps[0] * (double(caldac[0]) - kMidCode)) *
                        (1.0 + gainSteps[1] * (double(caldac[1]) - kMidCode));
    const double scale = std::ldexp(1.0, int(codeBits) - 12);
    double offset = offsets[c] + kOffsetStep[0] * (double(caldac[6]) - kMidCode) +
                    kOffsetStep[1] * (double(caldac[7]) - kMidCode);
    if (reading.frontEndMode == 1) offset += mode1Offset;
    if (reading.frontEndMode == 2) offset += mode2Offset;
    const double codesPerVolt = std::ldexp(1.0, int(codeBits)) / kFullScale;
    const double rangeGain = reading.rangeMaximum > 0 ? 10.0 / reading.rangeMaximum : 1.0;
    return gain * volts * codesPerVolt * rangeGain + offset * scale;
}

int64_t tOlderBoardModel::sample(double mean, uint64_t k, bool isSigned) {
    // A low-discrepancy dither: the fractional parts of k x the golden ratio.
    constexpr double kGolden = 0.6180339887498949;
    const double spread = (k + 0.5) * kGolden;
    const double dither = spread - std::floor(spread);
    const double value = std::floor(mean + dither);
    const double top = isSigned ? std::numeric_limits<int16_t>::max() : 65535.0;
    const double bottom = isSigned ? std::numeric_limits<int16_t>::min() : 0.0;
    return static_cast<int64_t>(std::fmin(top, std::fmax(bottom, value)));
}

nQEXP200::testing::tAISignalModel tOlderBoardModel::signalModel() const {
    // Per acquisition: the state at its first sample and each entry's mean, computed once.
    struct tCache {
        tState state;
        std::vector<double> means;
    };
    auto cache = std::make_shared<tCache>();
    return [this, cache](const nQEXP200::testing::tAISampleRequest& request) -> int64_t {
        if (request.scan == 0) {
            if (request.position == 0) {
                cache->state = snapshot();
                cache->means.clear();
            }
            tOlderBoardReading reading;
            reading.source = static_cast<uint32_t>(request.positiveInput);
            reading.configuration = static_cast<uint32_t>(request.negativeInput);
            reading.channel = request.channelIndex;
            reading.frontEndMode = request.filterIndex;
            reading.rangeMaximum = request.rangeMaximum;
            if (cache->means.size() <= request.position) cache->means.resize(request.position + 1);
            cache->means[request.position] = meanCode(reading, cache->state);
        }
        const double mean =
            request.position < cache->means.size() ? cache->means[request.position] : 0.0;
        return sample(mean, request.scan, request.isSigned);
    };
}

void tOlderBoardModel::fitToCalibrator() {
    const std::string& calibrator = mBoardCalibrator;
    if (calibrator == "nQVELR100::tZ864_Z874BoardCalibrator") {
        referenceVolts = 7.0;
        externalVolts = 7.5;
        middleSourceScale = 0.25;
        gainSteps[0] = -0.01 / 128;
        codeBits = 16;
    } else if (calibrator == "nQVELR100::tZ880Calibrator") {
        referenceVolts = 4.0;
        externalVolts = 4.5;
    } else if (calibrator == "nQVELR100::tZ8xxNoPellunBoardCalibrator") {
        externalVolts = 7.5;
    }
}

int16_t tOlderBoardModel::storedReference() const {
    const double full = std::ldexp(1.0, int(mADCBits));
    const double quarter = full / 4;
    return static_cast<int16_t>(
        std::lround((200.0 * sourceVoltsPerStep * full / 20.0 - quarter) * 256.0));
}

}  // namespace nQEXP200::testing

#include "qexp/testing/tOlderBoardModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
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

// A low-discrepancy dither: the fractional parts of k x the golden ratio.
constexpr double kGolden = 0.6180339887498949;

double dither(uint64_t k) {
    const double spread = (k + 0.5) * kGolden;
    return spread - std::floor(spread);
}

// Below this scan the dither's floor is an int32 truncation (the spread is positive).
constexpr uint64_t kTruncatedScans = uint64_t{1} << 31;
// The signal model keeps the dithers of the scans below this one (8 MB).
constexpr uint64_t kTabledScans = uint64_t{1} << 20;

double truncatedDither(uint32_t k) {
    const double spread = (k + 0.5) * kGolden;
    return spread - static_cast<int32_t>(spread);
}

// The dithered value cut to a sample.
int64_t held(double value, bool isSigned) {
    const double top = isSigned ? std::numeric_limits<int16_t>::max() : 65535.0;
    const double bottom = isSigned ? std::numeric_limits<int16_t>::min() : 0.0;
    return static_cast<int64_t>(std::fmin(top, std::fmax(bottom, std::floor(value))));
}

// How the samples of one mean fall. A dither lies in [0, 1), and the sample only rises with
// it: from `low` at 0 to `high` just below 1. Where the two are neighbours, every dither from
// `threshold` on gives `high`, every one below it `low`.
struct tCut {
    bool known = false;
    double mean = 0.0;
    bool isSigned = true;
    // Else the samples are worked out one by one; never so within the 16-bit ranges, where a
    // mean's last bit lies far below the dither's.
    bool twoValued = true;
    int64_t low = 0;
    int64_t high = 0;
    double threshold = 0.0;
};

double fromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

uint64_t toBits(double value) { return std::bit_cast<uint64_t>(value); }

tCut cutFor(double mean, bool isSigned) {
    tCut cut;
    cut.known = true;
    cut.mean = mean;
    cut.isSigned = isSigned;
    const double belowOne = std::nextafter(1.0, 0.0);
    cut.low = held(mean + 0.0, isSigned);
    cut.high = held(mean + belowOne, isSigned);
    if (cut.high == cut.low) return cut;
    if (cut.high != cut.low + 1) {
        cut.twoValued = false;
        return cut;
    }
    // The smallest dither that gives `high`: a search over the bits of [0, 1), in which the
    // order of the non-negative doubles is the order of their bits.
    uint64_t below = toBits(0.0);
    uint64_t from = toBits(belowOne);
    while (from - below > 1) {
        const uint64_t middle = below + (from - below) / 2;
        if (held(mean + fromBits(middle), isSigned) == cut.high)
            from = middle;
        else
            below = middle;
    }
    cut.threshold = fromBits(from);
    return cut;
}

// A block of samples from their dithers: a loop of fixed length over arrays that do not overlap,
// which the compiler turns into vector code.
constexpr uint32_t kBlockSamples = 64;

void fillBlock(const double* __restrict dithers, int64_t* __restrict codes, double threshold,
               int64_t low, int64_t high) {
    for (uint32_t i = 0; i < kBlockSamples; ++i) codes[i] = dithers[i] >= threshold ? high : low;
}

// Samples firstScan .. firstScan + count - 1; `dithers`, when given, holds their dithers.
void fill(const tCut& cut, uint64_t firstScan, uint32_t count, int64_t* codes,
          const double* dithers = nullptr) {
    if (!cut.twoValued || firstScan + count > kTruncatedScans) {
        for (uint32_t i = 0; i < count; ++i)
            codes[i] = held(cut.mean + dither(firstScan + i), cut.isSigned);
    } else if (cut.low == cut.high) {
        std::fill(codes, codes + count, cut.low);
    } else if (dithers != nullptr) {
        uint32_t i = 0;
        for (; i + kBlockSamples <= count; i += kBlockSamples)
            fillBlock(dithers + i, codes + i, cut.threshold, cut.low, cut.high);
        for (; i < count; ++i) codes[i] = dithers[i] >= cut.threshold ? cut.high : cut.low;
    } else {
        const int64_t low = cut.low;
        const double threshold = cut.threshold;
        // truncatedDither() written out: this loop runs for every sample of an unoptimised
        // build's calibrations.
        const double end = static_cast<double>(firstScan) + count;
        int64_t* code = codes;
        for (double k = static_cast<double>(firstScan); k < end; k += 1.0) {
            const double spread = (k + 0.5) * kGolden;
            *code++ = low + (spread - static_cast<int32_t>(spread) >= threshold);
        }
    }
}

bool sameCut(const tCut& cut, double mean, bool isSigned) {
    return cut.known && cut.isSigned == isSigned && toBits(cut.mean) == toBits(mean);
}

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
    std::string streams[kOutputs];
    for (uint32_t output = 0; output < kOutputs; ++output)
        streams[output] =
            "nQVELR100::tAORefactorRuntimeManager::" + std::to_string(output) + "::" + guid;
    // Each output's last code: the written codes from the newest back.
    bool found[kOutputs] = {};
    uint32_t left = kOutputs;
    const auto& written = nQEXP200::testing::aoWrittenCodes();
    for (auto code = written.rbegin(); code != written.rend() && left != 0; ++code)
        for (uint32_t output = 0; output < kOutputs; ++output)
            if (!found[output] && code->stream == streams[output]) {
                state.aoCodes[output] = static_cast<int16_t>(code->code);
                found[output] = true;
                --left;
                break;
            }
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
    return held(mean + dither(k), isSigned);
}

void tOlderBoardModel::samples(double mean, uint64_t firstScan, uint32_t count, bool isSigned,
                               int64_t* codes) {
    fill(cutFor(mean, isSigned), firstScan, count, codes);
}

nQEXP200::testing::tAISignalModel tOlderBoardModel::signalModel() const {
    // Per acquisition: the state at its first sample and each entry's mean, computed once,
    // and how the samples of each entry's mean fall, once it was asked for a run.
    struct tCache {
        tState state;
        std::vector<double> means;
        std::vector<tCut> cuts;
        std::vector<double> dithers;  // by scan
    };
    auto cache = std::make_shared<tCache>();
    const auto take = [this, cache](const nQEXP200::testing::tAISampleRequest& request) {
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
    };
    const auto meanAt = [cache](uint32_t position) {
        return position < cache->means.size() ? cache->means[position] : 0.0;
    };
    auto sampleOne = [take, meanAt](const nQEXP200::testing::tAISampleRequest& request) {
        if (request.scan == 0) take(request);
        return sample(meanAt(request.position), request.scan, request.isSigned);
    };
    auto run = [take, meanAt, cache](const nQEXP200::testing::tAISampleRequest& first,
                                     uint32_t count, int64_t* codes) {
        if (first.scan == 0) take(first);
        const double mean = meanAt(first.position);
        auto& cuts = cache->cuts;
        auto& dithers = cache->dithers;
        const uint64_t end = uint64_t{first.scan} + count;
        try {
            // The dithers of every scan seen so far, shared by every entry and acquisition.
            if (end <= kTabledScans && dithers.size() < end) {
                const auto from = static_cast<uint32_t>(dithers.size());
                dithers.resize(std::min(kTabledScans, std::max<uint64_t>(end, 2 * from)));
                for (uint32_t k = from; k < dithers.size(); ++k) dithers[k] = truncatedDither(k);
            }
            if (cuts.size() <= first.position) cuts.resize(first.position + 1);
            if (!sameCut(cuts[first.position], mean, first.isSigned))
                cuts[first.position] = cutFor(mean, first.isSigned);
        } catch (const std::bad_alloc&) {
            // Without room to keep them, the run is worked out from scratch.
            fill(cutFor(mean, first.isSigned), first.scan, count, codes);
            return;
        }
        fill(cuts[first.position], first.scan, count, codes,
             end <= dithers.size() ? dithers.data() + first.scan : nullptr);
    };
    return {std::move(sampleOne), std::move(run)};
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

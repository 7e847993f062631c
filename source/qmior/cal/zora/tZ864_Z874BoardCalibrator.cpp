/*
 * Calibrates the ranges listed in the device model one after another, with the calibration PWM's
 * duty cycle as the yardstick. For each range a table entry picks the sweep, and a
 * volts-per-percent gain turns the sweep into a deviation that the coarse and fine gain caldacs
 * remove; the offsets follow with the PWM off. That gain is measured on one range and reused on
 * the next, so the order of the ranges matters. Opening the runtimes must come first, since it
 * sets the ADC width used for all code sizes.
 */
#include "qmior/cal/zora/tZ864_Z874BoardCalibrator.h"

#include <cmath>
#include <vector>

#include "qmior/cal/aoRefactor/tAORefactorCalPWMGainReader.h"
#include "qmior/status.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

namespace {

using Z = tZ864_Z874BoardCalibrator;
using L = tAORefactorSoftwareCalibrationLibrary;
namespace T = nQVELRLP100;

constexpr uint32_t kResetCaldacs[] = {0, 6, 1, 7};
constexpr uint32_t kOffsetCaldacs[] = {6, 7};
constexpr uint32_t kCoarseGainCaldac = 0;
constexpr uint32_t kFineGainCaldacs[] = {1};
constexpr tReferenceAnchoredBoardCalibrator::tBoard kBoard = {
    Z::kSampleClockDivisor, Z::kSamplesPerChannel, kResetCaldacs, 0};

// How each range is trimmed: the sweep's source, start and step, and the code span in volts.
struct tRangeTrim {
    // The code size follows from spanVolts: 20 V over 65536 codes is about 305 microvolts. With
    // nine sweep points, a start of 10 and a step of 10 reach 90 percent, and 30 with a step of 5
    // reaches 70.
    const tScaledRange* range;
    uint32_t source;
    double startPercent;
    double stepPercent;
    double spanVolts;
};

// Matches by content, not by address, but the entry returned points to the table's own range
// constant. This is what lets calibrateAI compare trim->range by pointer afterwards. An unknown or
// null range gives nullptr.
const tRangeTrim* trimOf(const tScaledRange* range) {
    static const tRangeTrim kTrims[] = {
        {T::kRangeBipolar10V, L::kScaledPWMGainSource, 10, 10, 20.0},
        {T::kRangeBipolar5V, L::kScaledPWMGainSource, 30, 5, 10.0},
        {T::kRangeBipolar2500mV, L::kPWMGainSource, 10, 10, 5.0},
        {T::kRangeBipolar1250mV, L::kPWMGainSource, 30, 5, 2.5},
    };
    for (const tRangeTrim& trim : kTrims) {
        int32_t code = 0;
        if (range != nullptr && isEqualScaledRange(*range, *trim.range, code)) return &trim;
    }
    return nullptr;
}

// Gives nullptr when a link of the record is missing. The array it returns is walked up to a null
// pointer, so it must end with one.
const tScaledRange* const* modelRanges(const T::tDeviceModelRecord* model) {
    if (model == nullptr || model->analogInput == nullptr ||
        model->analogInput->frontEnd == nullptr || model->analogInput->frontEnd->input == nullptr ||
        model->analogInput->frontEnd->input->rangeSet == nullptr)
        return nullptr;
    return model->analogInput->frontEnd->input->rangeSet->candidates;
}

}  // namespace

QVELRU_DEFINE_CLASS_FRAME(tZ864_Z874BoardCalibrator, tOstrelBoardCalibrator)

tZ864_Z874BoardCalibrator::tZ864_Z874BoardCalibrator()
    : tReferenceAnchoredBoardCalibrator(kBoard) {}

void Z::openRuntimes(const tCalibrationRuntimeManagers& managers,
                     tRefactorDacCalibrator* dacCalibrator,
                     tAORefactorSoftwareCalibrationLibrary* library,
                     const nQVELRLP100::tDeviceModelRecord* model, nQSTAT100::tStatus2& status) {
    _openRuntimes(managers, dacCalibrator, library, model, nullptr, status);
    if (!_hasParts(status)) return;
    // If the model record is incomplete, mADCBits keeps its value, which is 16 from construction.
    if (mModel != nullptr && mModel->analogInput != nullptr &&
        mModel->analogInput->frontEnd != nullptr && mModel->analogInput->frontEnd->adc != nullptr) {
        // The 14-bit boards deliver 16-bit codes.
        const uint32_t bits = mModel->analogInput->frontEnd->adc->resolution;
        mADCBits = bits == 14 ? 16 : bits;
    }
    mLibrary->setSettleMillisecondsPerPercent(kSettleMillisecondsPerPercent);
    _appendChannels(status);
}

void Z::_prepareAdjustment(nQSTAT100::tStatus2& status) {
    _resetCaldacs(status);
    _sizeSampleBuffer(status);
    if (status.code >= 0) mSettings.range = T::kRangeBipolar10V;
}

// Expects the caldacs in their starting state for this range. The coarse gain is computed from one
// reading per channel instead of being searched, and has to be written before the fine search,
// which then needs to remove just the remainder. The codes array must hold channelCount entries
// and is overwritten by each step.
void Z::_trimRange(const tScaledRange* range, tAORefactorCalPWMGainReader& reader,
                   double nominalCodeSize, uint32_t* codes, nQSTAT100::tStatus2& status) {
    if (!_hasParts(status)) return;
    mSettings.range = range;
    const uint32_t n = mSettings.channelCount;
    std::vector<double> deviations;
    try {
        deviations.assign(n, 0.0);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kCodesStorageLine);
        return;
    }
    reader.readValues(n, deviations.data(), status);
    for (uint32_t c = 0; c < n && status.code >= 0; ++c) {
        const uint32_t code = coarseGainCode(deviations[c], nominalCodeSize, status);
        _writeCaldac(kCoarseGainCaldac, kAIMode, c, code, status);
        _writeCoefficient(kCoarseGainCaldac, kAIMode, c, range, code, status);
    }
    // The reader answers deviations from the nominal code size, so the search aims at 0.
    _calibrateCaldacsAndStore(kFineGainCaldacs, reader, 0.0, range, codes, status);
    if (_hasParts(status)) mLibrary->switchPWMOff(status);
    _trimOffsets(kOffsetCaldacs, range, codes, status);
}

// The reference argument is not used; the volts come from the PWM gain measured on +/-10 V.
void Z::calibrateAI(double, nQSTAT100::tStatus2& status) {
    std::vector<uint32_t> codes;
    if (!_allocateCodes(codes, status)) return;
    const tScaledRange* const* ranges = modelRanges(mModel);
    if (ranges == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kUnknownRangeLine);
        return;
    }
    const double codes16 = std::ldexp(1.0, static_cast<int>(mADCBits));
    // Volts per percent of duty cycle, carried from range to range.
    double gain = 0.0;
    for (const tScaledRange* const* at = ranges; *at != nullptr && status.code >= 0; ++at) {
        const tRangeTrim* trim = trimOf(*at);
        if (trim == nullptr) {
            setError(status, kErrNotSupported, kSourceFile, kUnknownRangeLine);
            return;
        }
        if (trim->range == T::kRangeBipolar10V) {
            mSettings.range = T::kRangeBipolar10V;
            gain = mLibrary->measureScaledPWMGain(L::kScaledPWMGainSource, kTimebaseHz, kPWMHz, 5,
                                                  95, status);
        } else if (trim->range == T::kRangeBipolar2500mV) {
            // The unscaled source is measured on +/-5 V, so that range must have been trimmed
            // already. The caldacs are reset after this measurement and not before it, because it
            // relies on the +/-5 V codes still in them.
            mSettings.range = T::kRangeBipolar5V;
            const double codesPerPercent =
                mLibrary->measurePWMGain(L::kPWMGainSource, kTimebaseHz, kPWMHz, 10, 90, status);
            // Converts codes to volts over the 10 V span of +/-5 V. With 16 bits, 327.68 codes per
            // percent become 327.68 * 10 / 65536 = 0.05 V per percent, which +/-1.25 V then
            // reuses.
            gain = codesPerPercent * 10.0 / codes16;
            _resetCaldacs(status);
        } else {
            _resetCaldacs(status);
        }
        const tAORefactorCalPWMGainReader::tSweep sweep = {trim->source,
                                                           kTimebaseHz,
                                                           kPWMHz,
                                                           trim->startPercent,
                                                           trim->stepPercent,
                                                           kSweepPoints,
                                                           kSweepSettleMilliseconds};
        // Built anew for each range, since the sweep, the gain and the nominal code size can all
        // differ from the previous one.
        tAORefactorCalPWMGainReader reader(mLibrary, sweep, gain, trim->spanVolts / codes16);
        _trimRange(trim->range, reader, trim->spanVolts / codes16, codes.data(), status);
    }
}

}  // namespace nQVELR100

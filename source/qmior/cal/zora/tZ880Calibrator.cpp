/*
 * Trims the analog input of a board with a single +/-5 V range. openRuntimes fixes that range,
 * _prepareAdjustment resets the caldacs and sizes the buffer, and calibrateAI searches the gain
 * caldac before trimming the offset one. The steps share mLibrary and pass errors along in the
 * status.
 */
#include "qmior/cal/zora/tZ880Calibrator.h"

#include <vector>

#include "qmior/cal/aoRefactor/tAORefactorCalPWMGainReader.h"
#include "qmiorlp/tCalRanges.h"

namespace nQVELR100 {

namespace {

using Z = tZ880Calibrator;
using L = tAORefactorSoftwareCalibrationLibrary;

// Holds the caldacs of both lists below, so what calibrateAI trims is also what gets reset.
constexpr uint32_t kResetCaldacs[] = {0, 6};
constexpr uint32_t kOffsetCaldacs[] = {6};
constexpr uint32_t kGainCaldacs[] = {0};
// 10 V over 16 bits, about 152.6 microvolts a code.
constexpr double kNominalCodeSize = 10.0 / 65536;
constexpr tReferenceAnchoredBoardCalibrator::tBoard kBoard = {
    Z::kSampleClockDivisor, Z::kSamplesPerChannel, kResetCaldacs, Z::kResetBanks};

}  // namespace

QVELRU_DEFINE_CLASS_FRAME(tZ880Calibrator, tOstrelBoardCalibrator)

tZ880Calibrator::tZ880Calibrator() : tReferenceAnchoredBoardCalibrator(kBoard) {}

void Z::openRuntimes(const tCalibrationRuntimeManagers& managers,
                     tRefactorDacCalibrator* dacCalibrator,
                     tAORefactorSoftwareCalibrationLibrary* library,
                     const nQVELRLP100::tDeviceModelRecord* model, nQSTAT100::tStatus2& status) {
    _openRuntimes(managers, dacCalibrator, library, model, nQVELRLP100::kRangeBipolar5V, status);
    _appendChannels(status);
}

void Z::_prepareAdjustment(nQSTAT100::tStatus2& status) {
    _resetCaldacs(status);
    _sizeSampleBuffer(status);
}

void Z::calibrateAI(double, nQSTAT100::tStatus2& status) {
    std::vector<uint32_t> codes;
    // The buffer is filled out once here and its address serves both trims below, so codes must
    // not be resized in between.
    if (!_allocateCodes(codes, status)) return;
    const tScaledRange* range = nQVELRLP100::kRangeBipolar5V;
    const double gain =
        mLibrary->measureScaledPWMGain(L::kScaledPWMGainSource, kTimebaseHz, kPWMHz, 5, 95, status);
    const tAORefactorCalPWMGainReader::tSweep sweep = {
        L::kScaledPWMGainSource, kTimebaseHz, kPWMHz, 5, 20, kSweepPoints,
        kSweepSettleMilliseconds};
    tAORefactorCalPWMGainReader reader(mLibrary, sweep, gain, kNominalCodeSize);
    // The measured gain went into the reader beforehand, so the search aims at 0.0 and not at a
    // gain.
    _calibrateCaldacsAndStore(kGainCaldacs, reader, 0.0, range, codes.data(), status);
    if (_hasParts(status)) mLibrary->switchPWMOff(status);
    _trimOffsets(kOffsetCaldacs, range, codes.data(), status);
}

}  // namespace nQVELR100

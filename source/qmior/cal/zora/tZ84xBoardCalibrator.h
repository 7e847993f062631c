// What the Z840 and Z850 calibrators share: the set-up of the runtimes, the range tables, the
// stored reference and its encoding, the caldac resets, the frames of self-calibration and
// adjustment, and the analog output calibration.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "qmior/cal/aoRefactor/iInputReader.h"
#include "qmior/cal/zora/tOstrelBoardCalibrator.h"

namespace nQVELR100 {

class tZ84xBoardCalibrator : public tOstrelBoardCalibrator {
  public:
    static constexpr const char* kSourceFile = "qmior/cal/zora/tZ84xBoardCalibrator";
    static constexpr uint32_t kReferenceOutOfRangeLine = 88;

    static constexpr uint32_t kRangeCount = 8;
    static constexpr uint32_t kBipolar10VIndex = 2;
    static constexpr uint32_t kBipolar5VIndex = 3;
    // Per range index: the AI range, its gain and the PWM value of its high reading.
    static const tScaledRange* const kRanges[kRangeCount];
    static constexpr double kGains[kRangeCount] = {0.2, 0.5, 1, 2, 5, 10, 20, 50};
    static constexpr uint32_t kPWMLevels[kRangeCount] = {200, 200, 200, 160, 64, 32, 16, 6};

    static constexpr uint32_t kSampleClockDivisor = 41;
    static constexpr uint32_t kSamplesPerChannel = 20000;
    static constexpr uint32_t kDacSettleMilliseconds = 50;
    static constexpr uint32_t kFinalSettleMilliseconds = 500;
    static constexpr uint32_t kAOGainCaldacs[2] = {0, 1};
    static constexpr uint32_t kAOOffsetCaldacs[2] = {6, 7};
    static constexpr uint32_t kAOResetCaldacs[4] = {0, 1, 6, 7};

    // What tells the two boards apart.
    struct tBoard {
        uint32_t adcBits;
        std::span<const uint32_t> aiGainCaldacs;  // trimmed in this order
        std::span<const uint32_t> aiOffsetCaldacs;
        std::span<const uint32_t> aiResetCaldacs;  // per channel, in this order
        int32_t aoCode;                            // written as +code and -code
    };

    // The volts per PWM step of the calibration source that a stored value encodes, for an
    // ADC of the bits.
    static double decodeReference(int16_t stored, uint32_t bits);
    // The stored value of a reference: one that is not finite, or whose encoding leaves the
    // 16-bit range, is -200157 and 0.
    static int16_t encodeReference(double reference, uint32_t bits, nQSTAT100::tStatus2& status);

    void openRuntimes(const tCalibrationRuntimeManagers& managers,
                      tRefactorDacCalibrator* dacCalibrator,
                      tAORefactorSoftwareCalibrationLibrary* library,
                      const nQVELRLP100::tDeviceModelRecord* model,
                      nQSTAT100::tStatus2& status) override;
    void selfCalibrate(nQSTAT100::tStatus2& status) override;
    void adjustToReference(double externalVolts, nQSTAT100::tStatus2& status) override;
    void calibrateAO(nQSTAT100::tStatus2& status) override;

  protected:
    explicit tZ84xBoardCalibrator(const tBoard& board) : mBoard(board) {
        mSettings.channelCount = 4;
    }

    // The calibration source's volts per PWM step, measured against the external reference.
    virtual double _measureExternalReference(double externalVolts, nQSTAT100::tStatus2& status) = 0;

    // 2^bits codes over 20 V.
    double _codesPerVolt() const;
    void _resetAICaldacs(nQSTAT100::tStatus2& status);
    void _resetAOCaldacs(nQSTAT100::tStatus2& status);
    // The offset of one front-end mode on +/-10 V, trimmed on the first offset caldac and
    // stored under the id.
    void _trimFrontEndModeOffset(uint32_t frontEndMode, uint32_t id, uint32_t* codes,
                                 nQSTAT100::tStatus2& status);
    // The high-range pass: +/-50 V and +/-20 V trimmed channel by channel on the high-minus-
    // zero reading.
    void _calibrateHighRanges(double reference, nQSTAT100::tStatus2& status);

    const tBoard& mBoard;
};

}  // namespace nQVELR100

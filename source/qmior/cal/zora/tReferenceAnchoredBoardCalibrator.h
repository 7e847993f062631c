// What the Z864_Z874 and Z880 calibrators share: gains anchored on the on-board reference,
// stored as a 4-byte float in field 14689, and on the calibration PWM run from a 60 MHz
// timebase at 40 kHz; the frames of self-calibration and adjustment; gain and offset searches
// on every channel at once. These boards have no analog outputs.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "qmior/cal/aoRefactor/iInputReader.h"
#include "qmior/cal/zora/tOstrelBoardCalibrator.h"

namespace nQVELR100 {

class tReferenceAnchoredBoardCalibrator : public tOstrelBoardCalibrator {
  public:
    static constexpr const char* kSourceFile = "qmior/cal/zora/tReferenceAnchoredBoardCalibrator";
    static constexpr uint32_t kReferenceNotFiniteLine = 71;
    static constexpr uint32_t kCoarseNotFiniteLine = 84;

    static constexpr double kTimebaseHz = 60e6;
    static constexpr double kPWMHz = 40e3;
    static constexpr uint32_t kReferenceBytes = 4;
    // Codes of the coarse gain caldac per unit of relative code-size deviation.
    static constexpr double kCoarseCodesPerDeviation = 12800.0;

    // What tells the two boards apart.
    struct tBoard {
        uint32_t sampleClockDivisor;
        uint32_t samplesPerChannel;
        std::span<const uint32_t> resetCaldacs;  // per channel, in this order
        uint32_t resetBanks;                     // 0: every AI channel of the model
    };

    // The coarse gain caldac's code for a channel's code-size deviation: 128 - d / nominal x
    // 12800, cut to its integer part and held to 0 .. 255 (a caldac cannot reach beyond, and a
    // wrapped code would move the gain the wrong way). Not finite: -200157 and 128.
    static uint32_t coarseGainCode(double deviation, double nominalCodeSize,
                                   nQSTAT100::tStatus2& status);

    void selfCalibrate(nQSTAT100::tStatus2& status) override;
    void adjustToReference(double externalVolts, nQSTAT100::tStatus2& status) override;
    void calibrateAO(nQSTAT100::tStatus2&) override {}

  protected:
    explicit tReferenceAnchoredBoardCalibrator(const tBoard& board) : mBoard(board) {}

    // Keeps the parts, fills the settings (the range only when given), opens the AI, caldac
    // and PWM runtimes and lists the model's channels.
    void _openRuntimes(const tCalibrationRuntimeManagers& managers,
                       tRefactorDacCalibrator* dacCalibrator,
                       tAORefactorSoftwareCalibrationLibrary* library,
                       const nQVELRLP100::tDeviceModelRecord* model, const tScaledRange* range,
                       nQSTAT100::tStatus2& status);
    // Before the external measurement: the caldacs reset and the buffer sized at least.
    virtual void _prepareAdjustment(nQSTAT100::tStatus2& status) = 0;

    void _resetCaldacs(nQSTAT100::tStatus2& status);
    void _sizeSampleBuffer(nQSTAT100::tStatus2& status);
    // The offsets of the caldacs listed, on the internal ground of every channel on the range.
    void _trimOffsets(std::span<const uint32_t> addresses, const tScaledRange* range,
                      uint32_t* codes, nQSTAT100::tStatus2& status);

    const tBoard& mBoard;
};

}  // namespace nQVELR100

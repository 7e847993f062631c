// The calibrator of the PCI-Z820 and PCI-Z822 boards (12-bit analog input, six ranges, two
// 16-bit analog outputs): every AI channel trimmed range by range on its own with the two-point
// PWM reader, the stored reference held in 12-bit codes, then the analog outputs, offset first.
#pragma once
#include <cstdint>

#include "qmior/cal/zora/tOstrelBoardCalibrator.h"

namespace nQVELR100 {

class tZ8xxNoPellunBoardCalibrator : public tOstrelBoardCalibrator {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tZ8xxNoPellunBoardCalibrator";
    static constexpr const char* kSourceFile = "qmior/cal/zora/tZ8xxNoPellunBoardCalibrator";
    static constexpr uint32_t kReferenceOutOfRangeLine = 74;

    static constexpr uint32_t kRangeCount = 6;
    static const tScaledRange* const kRanges[kRangeCount];
    static constexpr double kGains[kRangeCount] = {1, 2, 5, 10, 20, 50};
    static constexpr uint32_t kPWMLevels[kRangeCount] = {200, 160, 64, 32, 16, 6};
    static constexpr double kSourceVolts[kRangeCount] = {5, 4, 1.6, 0.8, 0.4, 0.15};

    static constexpr uint32_t kSamplesPerChannel = 20000;
    static constexpr uint32_t kDacSettleMilliseconds = 50;
    static constexpr uint32_t kExternalSettle = 250;  // ms after each PWM change
    static constexpr int32_t kAOCode = 32112;
    static constexpr double kAOGainTarget = 4014;

    // The source amplitude at PWM 200 in codes of the +/-10 V range: r / 256 + 1024.
    static double decodeReference(int16_t stored);
    // The low 16 bits of the integer part of (ref - 1024) x 256; a value that is not finite or
    // whose integer part leaves -32768 .. 32767 is -200157 and 0.
    static int16_t encodeReference(double reference, nQSTAT100::tStatus2& status);

    tZ8xxNoPellunBoardCalibrator() = default;

    void openRuntimes(const tCalibrationRuntimeManagers& managers,
                      tRefactorDacCalibrator* dacCalibrator,
                      tAORefactorSoftwareCalibrationLibrary* library,
                      const nQVELRLP100::tDeviceModelRecord* model,
                      nQSTAT100::tStatus2& status) override;
    void selfCalibrate(nQSTAT100::tStatus2& status) override;
    void adjustToReference(double externalVolts, nQSTAT100::tStatus2& status) override;
    void calibrateAI(double reference, nQSTAT100::tStatus2& status) override;
    void calibrateAO(nQSTAT100::tStatus2& status) override;

  private:
    // The source amplitude in codes, measured against the external reference on channel 0.
    double _measureExternalReference(double externalVolts, nQSTAT100::tStatus2& status);
};

}  // namespace nQVELR100

// What the two Ostrel calibrators of the newer generation share: the duty cycles of the
// linearity sweep, each channel's linearity tables, polynomial and PWM amplitudes, the library's
// parameters before a sweep, the per-calibration gain-offset pairs and the PWM switched off.
#pragma once
#include <cstdint>
#include <vector>

#include "qmior/dravik/cal/calibrators/tDravikBoardCalibrator.h"
#include "qmior/dravik/cal/tDravikSWCalibrationLib.h"

namespace nQVELR100 {

// Percent; entries i and 28 - i sum to 100.
inline constexpr tLinearityTable kDravikPWMDutyCycleTable = {
    3.45,  6.19,  9.02,  11.94, 14.95, 18.05, 21.24, 24.52, 27.89, 31.35,
    34.9,  38.54, 42.27, 46.09, 50.0,  53.91, 57.73, 61.46, 65.1,  68.65,
    72.11, 75.48, 78.76, 81.95, 85.05, 88.06, 90.98, 93.81, 96.55};

class tDravikOstrelCalibratorParts : public tDravikBoardCalibrator {
  public:
    static constexpr uint32_t kSampleClockDivisor = 83;
    static constexpr uint32_t kPWMTimebase = 40000000;
    static constexpr double kPWMSettleScale = 30000.0;
    static constexpr uint32_t kTablesLine = 88;
    static constexpr uint32_t kNoLibraryLine = 97;
    static constexpr uint32_t kAOChannelsLine = 233;

    // The base's, then per channel the tables, the polynomial and the two amplitudes.
    void initialize(tMIOEEPROMRuntimeManager* eeprom, iAIRuntimeManager* ai, iAORuntimeManager* ao,
                    tCalPWMRuntimeManager* pwm, tDravikSWCalibrationLib* library,
                    const nQVELRLP100::tDeviceModelRecord* model,
                    nQSTAT100::tStatus2& status) override;

    // Against the reference value stored in the EEPROM, or against an external one.
    void selfCalibrate(nQSTAT100::tStatus2& status) override { _calibrate(nullptr, status); }
    void adjustToReference(double reference, nQSTAT100::tStatus2& status) override {
        _calibrate(&reference, status);
    }
    // The gain and offset of every range and output, from the reference value.
    virtual void runCalibration(nQSTAT100::tStatus2& status) = 0;

  protected:
    // One calibration's pairs of every channel, per range.
    struct tRangePairs {
        std::vector<tGainOffsetPair> bipolar10V, bipolar5V, bipolar2V, bipolar1V;
    };

    tDravikOstrelCalibratorParts() = default;

    // The board's linearity sweep, parameters set first.
    virtual void _sweepLinearity(nQSTAT100::tStatus2& status) = 0;
    // Samples per reading of the reference measurement.
    virtual uint32_t _referenceSamples() const = 0;
    // The sweep; the reference value read, or measured against the external reference; the run.
    void _calibrate(const double* externalReference, nQSTAT100::tStatus2& status);

    // The library with the sweep's parameters set; null (with -200157) when there is none.
    tDravikSWCalibrationLib* _prepareLibrary(nQSTAT100::tStatus2& status);
    // The library, or null with -200157; nothing over an error.
    tDravikSWCalibrationLib* _libraryFor(nQSTAT100::tStatus2& status);
    // Pairs for every channel on each range; false with -50352 when they cannot be had.
    bool _allocatePairs(tRangePairs& pairs, nQSTAT100::tStatus2& status) const;
    // The PWM off through its runtime manager (the library's duty is not told), then the
    // library's settle time.
    void _switchPWMOff(tDravikSWCalibrationLib& library, nQSTAT100::tStatus2& status);
    // The channel's polynomial in volts; -50150 for a channel without one.
    bool _polynomialInVolts(uint32_t channel, const tRangePairs& pairs, tCubicPolynomial& result,
                            nQSTAT100::tStatus2& status) const;

    std::vector<tLinearityTable> mRawTables;
    std::vector<tLinearityTable> mLinearTables;
    std::vector<tCubicPolynomial> mPolynomials;
    std::vector<double> mAmplitudes10V;
    std::vector<double> mAmplitudes5V;  // the PXIe-Z866 only
};

}  // namespace nQVELR100

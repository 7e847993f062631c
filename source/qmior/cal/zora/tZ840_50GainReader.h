// Reads the calibration source of the Z840 and Z850 boards at a high PWM value and at 0: the
// difference, for the current channel or for every channel of the list.
#pragma once
#include <cstdint>
#include <vector>

#include "qmior/cal/aoRefactor/iInputReader.h"

namespace nQVELR100 {

class tAORefactorSoftwareCalibrationLibrary;

class tZ840_50GainReader : public iInputReader {
  public:
    static constexpr const char* kSourceFile = "qmior/cal/zora/tZ840_50GainReader";
    static constexpr uint32_t kNoLibraryLine = 36;
    static constexpr uint32_t kStorageLine = 43;
    static constexpr uint32_t kTooManyValuesLine = 71;

    static constexpr uint32_t kSource = 261;
    static constexpr uint32_t kConfiguration = 257;
    static constexpr uint32_t kHighValue = 200;
    static constexpr uint32_t kSingleSettle = 100;  // ms after a PWM change
    static constexpr uint32_t kMultiSettle = 300;

    // Room for `count` readings at each level (-50352 when there is none). Single-channel
    // readings go into the library's sample buffer.
    tZ840_50GainReader(tAORefactorSoftwareCalibrationLibrary* library, uint32_t source,
                       uint32_t configuration, uint32_t highValue, uint32_t count,
                       nQSTAT100::tStatus2& status);

    // The high minus the zero reading of each channel of the list; more values than the
    // reader has room for: -50150.
    void readValues(uint32_t count, double* out, nQSTAT100::tStatus2& status) override;
    // The same for the current channel.
    double readGain(uint32_t argument, nQSTAT100::tStatus2& status) override;

    void setHighValue(uint32_t value) { mHighValue = value; }
    uint32_t getHighValue() const { return mHighValue; }
    uint32_t getLastValue() const { return mLastValue; }

  private:
    bool _ready(nQSTAT100::tStatus2& status) const;
    // The PWM to the value unless it holds it already, then the settle.
    void _setLevel(uint32_t value, uint32_t settleMs, nQSTAT100::tStatus2& status);

    tAORefactorSoftwareCalibrationLibrary* mLibrary;
    uint32_t mSource;
    uint32_t mConfiguration;
    uint32_t mHighValue;
    std::vector<double> mZero;
    std::vector<double> mHigh;
    uint32_t mLastValue = 0;
};

}  // namespace nQVELR100

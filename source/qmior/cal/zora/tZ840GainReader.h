// Reads the code size of every Z840 channel against the calibration source: a sweep of PWM
// values, each channel's readings fitted to a line, its slope answered.
#pragma once
#include <cstdint>
#include <vector>

#include "qmior/cal/aoRefactor/iInputReader.h"

namespace nQVELR100 {

class tAORefactorSoftwareCalibrationLibrary;

class tZ840GainReader : public iInputReader {
  public:
    static constexpr const char* kSourceFile = "qmior/cal/zora/tZ840GainReader";
    static constexpr uint32_t kNotOfferedLine = 38;
    static constexpr uint32_t kNoLibraryLine = 45;
    static constexpr uint32_t kStorageLine = 52;
    static constexpr uint32_t kTooManyValuesLine = 80;

    static constexpr uint32_t kInitialPoints = 41;
    static constexpr uint32_t kSettleMilliseconds = 40;

    // Arrays for 41 points per channel (-50352 when there is no room).
    tZ840GainReader(tAORefactorSoftwareCalibrationLibrary* library, uint32_t source,
                    uint32_t configuration, uint32_t firstValue, uint32_t step, uint32_t points,
                    uint32_t channelCount, nQSTAT100::tStatus2& status);

    // The slope of each channel in codes per PWM unit; more values than channels: -50150.
    void readValues(uint32_t count, double* out, nQSTAT100::tStatus2& status) override;
    // -50150: the reader answers per channel.
    double readGain(uint32_t argument, nQSTAT100::tStatus2& status) override;

    void setStep(uint32_t step) { mStep = step; }
    // A new count replaces the point arrays (-50352 when there is no room; then no points).
    void setPoints(uint32_t points, nQSTAT100::tStatus2& status);
    uint32_t getStep() const { return mStep; }
    uint32_t getPoints() const { return mPoints; }

  private:
    void _allocate(uint32_t points, nQSTAT100::tStatus2& status);

    tAORefactorSoftwareCalibrationLibrary* mLibrary;
    uint32_t mSource;
    uint32_t mConfiguration;
    uint32_t mFirstValue;
    uint32_t mStep;
    uint32_t mPoints = 0;
    uint32_t mChannelCount;
    std::vector<std::vector<double>> mY;  // per channel, per point
    std::vector<double> mX;
    std::vector<double> mReadings;
};

}  // namespace nQVELR100

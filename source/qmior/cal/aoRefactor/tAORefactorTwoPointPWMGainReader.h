// Reads one channel at two calibration PWM values: the difference of the two means.
#pragma once
#include <cstdint>

#include "qmior/cal/aoRefactor/iInputReader.h"

namespace nQVELR100 {

class tAORefactorSoftwareCalibrationLibrary;

class tAORefactorTwoPointPWMGainReader : public iInputReader {
  public:
    static constexpr const char* kSourceFile =
        "qmior/cal/aoRefactor/tAORefactorTwoPointPWMGainReader";
    static constexpr uint32_t kNotOfferedLine = 33;
    static constexpr uint32_t kNoLibraryLine = 39;
    static constexpr uint32_t kSettleMilliseconds = 250;

    // The readings are acquired into the library's sample buffer.
    tAORefactorTwoPointPWMGainReader(tAORefactorSoftwareCalibrationLibrary* library,
                                     uint32_t source, uint32_t configuration, uint32_t secondValue,
                                     uint32_t firstValue)
        : mLibrary(library),
          mSource(source),
          mConfiguration(configuration),
          mSecondValue(secondValue),
          mFirstValue(firstValue) {}

    // -50256: the reader answers one value.
    void readValues(uint32_t count, double* out, nQSTAT100::tStatus2& status) override;
    // The mean at the second value minus the mean at the first.
    double readGain(uint32_t argument, nQSTAT100::tStatus2& status) override;

    void setSecondValue(uint32_t value) { mSecondValue = value; }

  private:
    tAORefactorSoftwareCalibrationLibrary* mLibrary;
    uint32_t mSource;
    uint32_t mConfiguration;
    uint32_t mSecondValue;
    uint32_t mFirstValue;
};

}  // namespace nQVELR100

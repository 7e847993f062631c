// Reads each channel's code size against the calibration PWM: a duty-cycle sweep fitted per
// channel, answered as the deviation from the nominal code size in volts.
#pragma once
#include <cstdint>

#include "qmior/cal/aoRefactor/iInputReader.h"

namespace nQVELR100 {

class tAORefactorSoftwareCalibrationLibrary;

class tAORefactorCalPWMGainReader : public iInputReader {
  public:
    static constexpr const char* kSourceFile = "qmior/cal/aoRefactor/tAORefactorCalPWMGainReader";
    static constexpr uint32_t kNotOfferedLine = 29;
    static constexpr uint32_t kNoLibraryLine = 36;
    static constexpr uint32_t kStorageLine = 44;

    struct tSweep {
        uint32_t source = 0;
        double timebaseHz = 0.0;
        double pwmHz = 0.0;
        double startPercent = 0.0;
        double stepPercent = 0.0;
        uint32_t points = 0;
        uint32_t settleMilliseconds = 0;
    };

    // pwmGain in volts per percent, nominalCodeSize in volts per code.
    tAORefactorCalPWMGainReader(tAORefactorSoftwareCalibrationLibrary* library, const tSweep& sweep,
                                double pwmGain, double nominalCodeSize)
        : mLibrary(library), mSweep(sweep), mPWMGain(pwmGain), mNominalCodeSize(nominalCodeSize) {}

    // out[i] = PWM gain / slope of channel i - nominal code size.
    void readValues(uint32_t count, double* out, nQSTAT100::tStatus2& status) override;
    // -50256: the reader answers per channel.
    double readGain(uint32_t argument, nQSTAT100::tStatus2& status) override;

  private:
    tAORefactorSoftwareCalibrationLibrary* mLibrary;
    tSweep mSweep;
    double mPWMGain;
    double mNominalCodeSize;
};

}  // namespace nQVELR100

// A test control of the qexp stand-in, never included by the plug-in.
// A model of an older-generation board's analog front end for calibration tests: what the AI
// converter reads from each AI front-end source, given the caldac codes, the calibration PWM
// value and the analog output codes the stand-ins received. Each caldac moves its channel's
// gain or offset monotonically, the PWM value drives the calibration source and the analog
// outputs loop back, so every caldac search converges when the errors are the defaults.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qexp/testing.h"
#include "qobj/tGUID.h"

namespace nQEXP200::testing {

// One reading of the AI converter: the AI front-end source and configuration codes, the AI
// channel, the front-end mode and the range.
struct tOlderBoardReading {
    uint32_t source = 0;
    uint32_t configuration = 0;
    uint32_t channel = 0;
    uint32_t frontEndMode = 0;
    double rangeMaximum = 10.0;  // volts; the ranges are symmetric
};

class tOlderBoardModel {
  public:
    static constexpr uint32_t kChannels = 8;
    static constexpr uint32_t kOutputs = 4;

    // What the stand-ins hold for the board at one moment.
    struct tState {
        uint32_t pwmValue = 0;
        uint32_t aiCaldacs[kChannels][8] = {};  // [channel][address]
        uint32_t aoCaldacs[kOutputs][8] = {};
        int32_t aoCodes[kOutputs] = {};
    };

    // The converter's and the DACs' resolutions in bits, and the class name of the board
    // calibrator the model is fitted to.
    tOlderBoardModel(const nQOBJ100::tGUID& device, uint32_t adcBits, uint32_t dacBits,
                     std::string boardCalibrator);

    tState snapshot() const;
    // The converter's reading, in codes, before it is cut to a sample.
    double meanCode(const tOlderBoardReading& reading, const tState& state) const;
    double meanCode(const tOlderBoardReading& reading) const {
        return meanCode(reading, snapshot());
    }
    // Sample k of a reading: the mean dithered so that many samples average back to it, held
    // within the 16-bit samples of a bipolar (signed) or unipolar (unsigned) range.
    static int64_t sample(double mean, uint64_t k, bool isSigned = true);
    // Samples firstScan .. firstScan + count - 1 of a reading, each exactly what sample()
    // answers, without working out the floor of every one.
    static void samples(double mean, uint64_t firstScan, uint32_t count, bool isSigned,
                        int64_t* codes);

    // The model as the simulated AI chain asks it, sample by sample: the scan-list entry's
    // positive input is the source, its negative input the configuration, its channel the AI
    // channel, its filter index the front-end mode; the state is taken afresh at the first
    // sample of each acquisition. It answers runs of scans too, to the same codes. The model
    // must outlive the chain's use of it.
    nQEXP200::testing::tAISignalModel signalModel() const;

    // The errors and sources within reach of the model's board calibrator: the boards that
    // anchor on their on-board reference get one, an attenuated middle PWM path, a coarse gain
    // caldac of 1 % over 128 codes that lowers the gain (16-bit codes on the 14-bit boards),
    // and an external reference within the model's reference range.
    void fitToCalibrator();

    // The stored reference value (EEPROM field 14689) that encodes the calibration source.
    int16_t storedReference() const;

    // The board's errors, tests may change them. Offsets in codes of a 12-bit converter.
    std::vector<double> gainErrors{0.012, -0.009, 0.018, -0.015, 0.004, -0.003, 0.01, -0.01};
    std::vector<double> offsets{3.2, -2.7, 5.1, -4.4, 1.5, -1.1, 2.2, -2.2};
    double mode1Offset = 6.0;
    double mode2Offset = -5.0;
    std::vector<double> aoGainErrors{0.011, -0.013, 0.0, 0.0};
    std::vector<double> aoOffsetVolts{0.012, -0.008, 0.0, 0.0};
    double sourceVoltsPerStep = 0.0251;  // the calibration source per PWM step
    double externalVolts = 5.0;          // on the external input of AI channel 0
    // The on-board reference that source 261 reads beside the calibration source.
    double referenceVolts = 0.0;
    // What the middle calibration PWM path (271) passes of the high one (272).
    double middleSourceScale = 1.0;
    // Relative gain per step of the gain caldacs 0 and 1.
    double gainSteps[2] = {0.0005, 0.0001};
    // The bits of the codes the converter delivers (a 14-bit converter may deliver 16-bit codes).
    uint32_t codeBits;

  private:
    double _aoVolts(uint32_t output, const tState& state) const;

    nQOBJ100::tGUID mDevice;
    std::string mBoardCalibrator;
    uint32_t mADCBits;
    uint32_t mDACBits;
};

}  // namespace nQEXP200::testing

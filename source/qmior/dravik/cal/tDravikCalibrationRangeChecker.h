// Whether an analog output channel, with its calibrated gain and offset applied, still reaches
// its whole output range inside the DAC's codes.
#pragma once
#include <cstdint>

#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

class tDravikCalibrationRangeChecker {
  public:
    static constexpr const char* kSourceFile = "qmior/dravik/cal/tDravikCalibrationRangeChecker";
    static constexpr uint32_t kPolarityLine = 41;
    static constexpr uint32_t kNoAORecordLine = 30;

    static constexpr int32_t kUnipolar = 0;
    static constexpr int32_t kBipolar = 1;

    // gain in codes per volt, offset in codes at 0 V. The top of the output range must stay
    // half a code below the highest code; with the model's bipolar flag the bottom must stay
    // half a code above the lowest. A polarity mode other than 0 or 1 is -200157 and false; a
    // model without an analog output record -50004 and false; false over an error.
    static bool isWithinDACRange(double gain, double offset, uint32_t unused, int32_t polarityMode,
                                 uint32_t channel, const nQVELRLP100::tDeviceModelRecord* model,
                                 nQSTAT100::tStatus2& status);
};

}  // namespace nQVELR100

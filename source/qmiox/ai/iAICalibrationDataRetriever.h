// The interface of the AI calibration-data retrievers. For now it carries only the routine the
// retrievers share; their virtual operations join it with the retrievers.
#pragma once
#include <cstdint>
#include <string>

#include "qstat/tStatus2.h"

namespace nQVELX100 {

class iAICalibrationDataRetriever {
  public:
    // Splits the trailing decimal digits off a physical channel name ("Dev1/ai3" gives 3).
    // Answers 1 with the number when there are digits and at most 9 significant ones, else 0
    // with number 0. The digit count is the number of digits when they carry leading zeros,
    // else 0. A name without a non-digit character fails with -50150 and writes neither out.
    static uint32_t parseTrailingChannelNumber(const std::u16string& name, uint32_t& number,
                                               uint32_t& digitCount, nQSTAT100::tStatus2& status);
};

}  // namespace nQVELX100

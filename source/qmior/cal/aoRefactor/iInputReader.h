// A gain reader: turns a set-up of the calibration runtimes into one number, or one number
// per channel, that a calibration DAC search compares with its target.
#pragma once
#include <cstdint>

#include "qstat/tStatus2.h"

namespace nQVELR100 {

class iInputReader {
  public:
    virtual ~iInputReader() = default;
    // One value per channel into out[0 .. count - 1].
    virtual void readValues(uint32_t count, double* out, nQSTAT100::tStatus2& status) = 0;
    // One value; the argument is handed on by the search and read by no reader.
    virtual double readGain(uint32_t argument, nQSTAT100::tStatus2& status) = 0;

  protected:
    iInputReader() = default;
    iInputReader(const iInputReader&) = default;
    iInputReader& operator=(const iInputReader&) = default;
};

}  // namespace nQVELR100

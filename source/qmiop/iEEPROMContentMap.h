// Where each calibration coefficient lies in a board's stored calibration area.
#pragma once
#include <cstdint>

#include "qmior/tScaledValue.h"
#include "qstat/tStatus2.h"

namespace nQVELP100 {

class iEEPROMContentMap {
  public:
    virtual ~iEEPROMContentMap() = default;

    // Writes the header that describes the area into `buffer`.
    virtual void exportHeader(uint8_t* buffer, uint32_t size, nQSTAT100::tStatus2& status) = 0;
    // Takes the header from `buffer` and recomputes everything derived from it.
    virtual void importHeader(const uint8_t* buffer, uint32_t size,
                              nQSTAT100::tStatus2& status) = 0;
    virtual uint32_t getHeaderSize() = 0;
    // 1: offsets count from the start of the EEPROM; 0: from the start of the area.
    virtual void setAbsoluteOffsets(uint32_t flag, nQSTAT100::tStatus2& status) = 0;
    virtual uint32_t getAbsoluteOffsets() = 0;
    // Offset and size of the block of a coefficient kind in a table layout, for one index
    // (channel), range and mode.
    virtual void getBlockOffset(uint32_t kind, uint32_t layout, uint32_t index,
                                const nQVELR100::tScaledRange* range, uint32_t mode,
                                uint32_t& offset, uint32_t& size, nQSTAT100::tStatus2& status) = 0;
    // The size word the header keeps for the area.
    virtual uint16_t getHeaderWord(uint32_t areaID, nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQVELP100

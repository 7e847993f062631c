// The calibration DACs of a board: trim codes written one at a time, and their loading
// switched off and on, through the board's reference-voltage controllers.
#pragma once
#include <cstdint>

#include "qstat/tStatus2.h"

namespace nQVELR100 {

class iCaldacRuntimeManager {
  public:
    // Slots in order.
    virtual ~iCaldacRuntimeManager() = default;
    virtual void open(nQSTAT100::tStatus2& status) = 0;
    // The status stands second here.
    virtual void setWriteParameters(uint32_t address, nQSTAT100::tStatus2& status, uint32_t mode,
                                    uint32_t bank) = 0;
    virtual void writeCaldac(uint32_t value, nQSTAT100::tStatus2& status) = 0;
    virtual void disableLoading(nQSTAT100::tStatus2& status) = 0;
    virtual void disableLoadingFirst(nQSTAT100::tStatus2& status) = 0;
    virtual void disableLoadingSecond(nQSTAT100::tStatus2& status) = 0;
    virtual void enableLoading(nQSTAT100::tStatus2& status) = 0;
    virtual void enableLoadingFirst(nQSTAT100::tStatus2& status) = 0;
    virtual void enableLoadingSecond(nQSTAT100::tStatus2& status) = 0;
    virtual void close(nQSTAT100::tStatus2& status) = 0;

  protected:
    iCaldacRuntimeManager() = default;
    iCaldacRuntimeManager(const iCaldacRuntimeManager&) = default;
    iCaldacRuntimeManager& operator=(const iCaldacRuntimeManager&) = default;
};

}  // namespace nQVELR100

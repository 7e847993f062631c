// The static-DIO capabilities with the board's correlated-DIO record, which the clocked
// checks and stream builders read.
#pragma once
#include "qmiox/dio/tMIODigDeviceCapabilities.h"

namespace nQVELX100 {

class tCDIODeviceCapabilities : public tMIODigDeviceCapabilities {
    QVELRU_CLASS_FRAME()
  public:
    tCDIODeviceCapabilities();
    ~tCDIODeviceCapabilities() override;

    // The static-DIO capabilities' initialize; with a good status it keeps the record.
    void initialize(nCFGDB::IcfgdbObjectEZPtr configuration, nQSTAT100::tStatus2& status) override;

    // Null until initialize, and on boards without correlated digital I/O.
    const nQVELRLP100::tModelCDIORecord* getCDIORecord() const { return mCDIO; }

  private:
    const nQVELRLP100::tModelCDIORecord* mCDIO = nullptr;  // a table record, never freed
};

}  // namespace nQVELX100

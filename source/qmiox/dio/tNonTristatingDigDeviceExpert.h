// The static digital device expert of lines that cannot be tristated: its channels are
// tNonTristatingDigChannelExpert.
#pragma once
#include "package/tClassFrame.h"
#include "qmiox/dio/tMIODigDeviceExpert.h"

namespace nQVELX100 {

class tNonTristatingDigDeviceExpert : public tMIODigDeviceExpert {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tNonTristatingDigDeviceExpert";
    static constexpr const char* kSourceFile = "qmiox/dio/tNonTristatingDigDeviceExpert";

    tNonTristatingDigDeviceExpert();
    ~tNonTristatingDigDeviceExpert() override;

  protected:
    // Made by its registered class; an object of another class is -89000 and deleted
    // through its class again.
    nQDIGX100::tDigChannelExpert* _createChannelExpert(nQSTAT100::tStatus2& status) override;
};

}  // namespace nQVELX100

// The channel expert of lines that cannot be tristated (the output lines of PCI-Z890's port
// 1): its tristate attribute is 0 and allows only 0.
#pragma once
#include "package/tClassFrame.h"
#include "qdig/tDigChannelExpert.h"
#include "qexp/tDiscreteRangeFlyweight.h"

namespace nQVELX100 {

class tNonTristatingDigChannelExpert : public nQDIGX100::tDigChannelExpert {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tNonTristatingDigChannelExpert";

    // Shared by every instance; each constructor fills it.
    static nQEXP200::tDiscreteRangeFlyweight<uint32_t> sTristateRange;

    tNonTristatingDigChannelExpert();
    ~tNonTristatingDigChannelExpert() override;

  protected:
    // State 0, the verified mark cleared, 0 in all three values, the single-value range.
    void _setTristateDefaultAndRange(nQEXP200::tAttribute<uint32_t>& tristate,
                                     nQSTAT100::tStatus2& status) override;
};

}  // namespace nQVELX100

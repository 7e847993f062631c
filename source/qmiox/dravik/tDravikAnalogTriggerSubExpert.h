// The analog trigger's chip part on the newer Dravik board: two dedicated inputs, "APFI0" and
// "APFI1", chosen by the source selector; nothing is shared and nothing is routed.
#pragma once
#include <cstdint>

#include "qmiox/iChipAnalogTriggerSubExpert.h"

namespace nQVELX100 {

class tDravikAnalogTriggerSubExpert : public iChipAnalogTriggerSubExpert {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tDravikAnalogTriggerSubExpert";

    static constexpr uint32_t kSelectorAPFI0 = 2;
    static constexpr uint32_t kSelectorAPFI1 = 3;

    tDravikAnalogTriggerSubExpert() = default;
    ~tDravikAnalogTriggerSubExpert() override;

    // The selector of APFI0 or APFI1; any other source is -50150 and keeps the selector.
    void setSource(const tName& source, iTriggerAttributeDescriptionSetter& trigger,
                   nQSTAT100::tStatus2& status) override;
    void claimDigitalSource(const tName& terminal, iTriggerAttributeDescriptionSetter& trigger,
                            nQSTAT100::tStatus2& status) override;
    uint32_t getSourceSelector(nQSTAT100::tStatus2& status) override;
    void updateSettings(nQSTAT100::tStatus2& status) override;
    void releaseSettings(nQSTAT100::tStatus2& status) override;
    void resetClaims(nQSTAT100::tStatus2& status) override;
    void addCommitControlOperations(tControlOperationAdder& adder,
                                    nQSTAT100::tStatus2& status) override;
    void addUncommitControlOperations(tControlOperationAdder& adder,
                                      nQSTAT100::tStatus2& status) override;

  private:
    uint32_t mSourceSelector = 1;
};

}  // namespace nQVELX100

// A task's reference trigger: an analog edge trigger routed to "ai/ReferenceTrigger" that
// hands the timing expert its count of pretrigger samples, and that needs the timing
// expert's attribute 4864 at 10178 whenever it is in use.
#pragma once
#include <cstdint>

#include "qmiox/tAnalogEdgeTriggerExpert.h"

namespace nQVELX100 {

class tReferenceTriggerExpert : public tAnalogEdgeTriggerExpert {
  public:
    static constexpr nQATTR100::tAttributeID kTriggerTypeID = 5145;
    static constexpr nQATTR100::tAttributeID kOutputTerminalsID = 1424;
    static constexpr nQATTR100::tAttributeID kDigitalSourceID = 5172;
    static constexpr nQATTR100::tAttributeID kDigitalEdgeID = 5168;
    static constexpr tAnalogTriggerAttributeIDs kAnalogIDs = {5156, 5155, 5154, 5153, 8757,
                                                              5158, 5159, 5161, 5160, 6231};
    static constexpr nQATTR100::tAttributeID kCountID = 5189;
    // The value of the timing expert's attribute 4864 that allows a reference trigger.
    static constexpr int32_t kReferenceTimingMode = 10178;

    tReferenceTriggerExpert(nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                            const nQOBJ100::tGUID& device,
                            iRouteSpecifierStrategyParamBlock* parameterBlock,
                            uint32_t hasAnalogTrigger, nQSTAT100::tStatus2& status);
    ~tReferenceTriggerExpert() override;

    // The count first.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;

    // The three names are the trigger's own and are not read. `count` is 0 without a
    // reference trigger, else the count attribute's value (written also after a failed
    // verification of the trigger).
    void verify(tTypeAttribute& timingType, tTypeAttribute& timingMode,
                tAnalogTriggerSubExpert& subExpert, uint64_t& count, const tName& defaultSource,
                const tName& triggerTerminal, const tName& exportedSignal,
                nQSTAT100::tStatus2& status, tAnalogTriggerSource* sourceChannel);

    nQEXP200::tAttribute<uint32_t>& getCountAttribute() { return mCount; }

  private:
    nQEXP200::tAttribute<uint32_t> mCount;
};

}  // namespace nQVELX100

// A trigger that can be, besides a digital edge and no trigger, an analog edge (10099) or an
// analog window (10103): the base of the start and reference triggers. It hands its analog
// attributes to the timing expert's analog trigger sub-expert, which owns the board's one
// comparator circuit, and routes the circuit's output "AnalogComparisonEvent" to its trigger
// terminal.
#pragma once
#include <cstdint>

#include "qmiox/tAnalogTriggerAttributes.h"
#include "qmiox/tEdgeTriggerExpert.h"

namespace nQVELX100 {

class tAnalogTriggerSubExpert;
struct tAnalogTriggerSource;

class tAnalogEdgeTriggerExpert : public tEdgeTriggerExpert {
  public:
    // Slope whose level condition has the second threshold below the level.
    static constexpr int32_t kSlopeRising = 10280;
    // Window condition routed without inversion.
    static constexpr int32_t kWindowEnteringCondition = 10163;

    tAnalogEdgeTriggerExpert(nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                             const nQOBJ100::tGUID& device,
                             iRouteSpecifierStrategyParamBlock* parameterBlock,
                             uint32_t hasAnalogTrigger, nQATTR100::tAttributeID triggerTypeID,
                             nQATTR100::tAttributeID outputTerminalsID,
                             nQATTR100::tAttributeID digitalSourceID,
                             nQATTR100::tAttributeID digitalEdgeID,
                             const tAnalogTriggerAttributeIDs& analogIDs,
                             nQSTAT100::tStatus2& status);
    ~tAnalogEdgeTriggerExpert() override;

    void setSourceDescription(tDescription& description) override;
    void setEdgeOrLevelDescription(tDescription& description) override;
    void setLevelDescription(tDescription& description) override;
    void setHysteresisDescription(tDescription& description) override;
    void setWindowConditionDescription(tDescription& description) override;
    void setWindowTopDescription(tDescription& description) override;
    void setWindowBottomDescription(tDescription& description) override;
    void setCouplingDescription(tDescription& description) override;

    // The ten analog attributes first.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;
    void exportAttributes(nQOBJ100::iObjectWriter& writer, nQSTAT100::tStatus2& status);
    // The source attribute of an analog edge or window trigger whose source is not a dedicated
    // analog trigger input (so an analog input channel of the task), else null.
    nQEXP200::tAttribute<tName>* getAnalogSourceChannelAttribute(tAnalogTriggerSubExpert& subExpert,
                                                                 nQSTAT100::tStatus2& status);
    // `sourceChannel` is null when the trigger's source is not an analog input channel of the
    // task.
    void verify(tTypeAttribute& timingType, tAnalogTriggerSubExpert& subExpert,
                tAnalogTriggerSource* sourceChannel, const tName& defaultSource,
                const tName& triggerTerminal, const tName& exportedSignal,
                nQSTAT100::tStatus2& status);

    tAnalogEdgeTriggerAttributes& getAnalogAttributes() { return mAnalog; }
    uint32_t getHasAnalogTriggerFlag() const { return mHasAnalogTrigger; }

  protected:
    tAnalogEdgeTriggerAttributes mAnalog;
    uint32_t mHasAnalogTrigger;
};

}  // namespace nQVELX100

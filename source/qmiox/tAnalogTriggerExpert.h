// The body shared by the analog edge and analog level triggers. Either is a digital trigger
// (edge or level) that can also be an analog trigger of its own kind (10099 or 10101) or an
// analog window (10103). It hands its analog attributes to the timing expert's analog trigger
// sub-expert, which owns the board's one comparator circuit, and routes the circuit's output
// "AnalogComparisonEvent" to its trigger terminal.
//
// A kind supplies:
//   tDigitalBase   the digital trigger it extends
//   tAttributes    its ten analog attributes
//   kAnalogType    the analog trigger type besides the window
//   kDigitalType   its digital trigger type
//   static uint32_t levelCondition(int32_t condition)
//                  the sub-expert's level condition for the attribute's condition value
//   static tAnalogWindowRoute windowRoute(int32_t windowCondition)
//                  the sub-expert's window condition and the route's modifiers
#pragma once
#include <cstdint>

#include "qmiox/tAnalogTriggerAttributes.h"
#include "qmiox/tTriggerExpert.h"

namespace nQVELX100 {

class tAnalogTriggerSubExpert;
struct tAnalogTriggerSource;

struct tAnalogWindowRoute {
    uint32_t condition;
    uint32_t modifiers;
};

template <class tKind>
class tAnalogTriggerExpert : public tKind::tDigitalBase {
  public:
    using tDigitalBase = typename tKind::tDigitalBase;
    using tAttributes = typename tKind::tAttributes;
    using tName = tTriggerExpert::tName;
    using tTypeAttribute = tTriggerExpert::tTypeAttribute;
    using tDescription = iTriggerAttributeDescriptionSetter::tDescription;

    // `digitalIDs` are the digital base's own attribute ids, if it takes any.
    template <class... tDigitalIDs>
    tAnalogTriggerExpert(nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                         const nQOBJ100::tGUID& device,
                         iRouteSpecifierStrategyParamBlock* parameterBlock,
                         uint32_t hasAnalogTrigger, const tAnalogTriggerAttributeIDs& analogIDs,
                         nQSTAT100::tStatus2& status, tDigitalIDs... digitalIDs)
        : tDigitalBase(taskFacade, utilities, device, parameterBlock, digitalIDs..., status),
          mAnalog(taskFacade, analogIDs, status),
          mHasAnalogTrigger(hasAnalogTrigger) {}
    ~tAnalogTriggerExpert() override;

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
    // The source attribute of an analog trigger or window whose source is not a dedicated
    // analog trigger input (so an analog input channel of the task), else null.
    nQEXP200::tAttribute<tName>* getAnalogSourceChannelAttribute(tAnalogTriggerSubExpert& subExpert,
                                                                 nQSTAT100::tStatus2& status);
    // `sourceChannel` is null when the trigger's source is not an analog input channel of the
    // task.
    void verify(tTypeAttribute& timingType, tAnalogTriggerSubExpert& subExpert,
                tAnalogTriggerSource* sourceChannel, const tName& defaultSource,
                const tName& triggerTerminal, const tName& exportedSignal,
                nQSTAT100::tStatus2& status);

    tAttributes& getAnalogAttributes() { return mAnalog; }
    uint32_t getHasAnalogTriggerFlag() const { return mHasAnalogTrigger; }

  protected:
    tAttributes mAnalog;
    uint32_t mHasAnalogTrigger;
};

}  // namespace nQVELX100

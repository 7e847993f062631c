// A trigger that can be, besides a digital level and no trigger, an analog level (10101) or an
// analog window (10103): the base of the pause trigger. Its level route inverts what it is
// told, so the analog level is routed inverted and the window inverted unless its condition is
// 10251.
#pragma once
#include <cstdint>

#include "qmiox/tAnalogTriggerAttributes.h"
#include "qmiox/tLevelTriggerExpert.h"

namespace nQVELX100 {

class tAnalogTriggerSubExpert;
struct tAnalogTriggerSource;

class tAnalogLevelTriggerExpert : public tLevelTriggerExpert {
  public:
    // Window condition that the route carries uninverted.
    static constexpr int32_t kWindowLeavingCondition = 10251;

    // The digital ids are the level trigger's own.
    tAnalogLevelTriggerExpert(nQOBJ100::tObject* taskFacade,
                              nQRTX220::iTerminalUtilities* utilities,
                              const nQOBJ100::tGUID& device,
                              iRouteSpecifierStrategyParamBlock* parameterBlock,
                              uint32_t hasAnalogTrigger,
                              const tAnalogTriggerAttributeIDs& analogIDs,
                              nQSTAT100::tStatus2& status);
    ~tAnalogLevelTriggerExpert() override;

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
    // The source attribute of an analog level or window trigger whose source is not a
    // dedicated analog trigger input, else null.
    nQEXP200::tAttribute<tName>* getAnalogSourceChannelAttribute(tAnalogTriggerSubExpert& subExpert,
                                                                 nQSTAT100::tStatus2& status);
    void verify(tTypeAttribute& timingType, tAnalogTriggerSubExpert& subExpert,
                tAnalogTriggerSource* sourceChannel, const tName& defaultSource,
                const tName& triggerTerminal, const tName& exportedSignal,
                nQSTAT100::tStatus2& status);

    tAnalogLevelTriggerAttributes& getAnalogAttributes() { return mAnalog; }
    uint32_t getHasAnalogTriggerFlag() const { return mHasAnalogTrigger; }

  protected:
    tAnalogLevelTriggerAttributes mAnalog;
    uint32_t mHasAnalogTrigger;
};

}  // namespace nQVELX100

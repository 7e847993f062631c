// A trigger that can be a digital edge: the source terminal named by the user is routed to the
// trigger terminal, inverted on the falling edge.
#pragma once
#include <cstdint>

#include "qmiox/tTriggerExpert.h"

namespace nQVELX100 {

class tEdgeTriggerExpert : public tTriggerExpert {
  public:
    tEdgeTriggerExpert(nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                       const nQOBJ100::tGUID& device,
                       iRouteSpecifierStrategyParamBlock* parameterBlock,
                       nQATTR100::tAttributeID triggerTypeID,
                       nQATTR100::tAttributeID outputTerminalsID, nQATTR100::tAttributeID sourceID,
                       nQATTR100::tAttributeID edgeID, nQSTAT100::tStatus2& status);
    ~tEdgeTriggerExpert() override;

    // Both describe the digital edge only.
    void setSourceDescription(tDescription& description) override;
    void setEdgeOrLevelDescription(tDescription& description) override;

    tRouteExpert& getRouteExpert() override;
    virtual tEdgeInvertableInputRouteExpert& getInputRouteExpert();

    // A digital edge routes its source (-200797 when it is the empty name), then the base step.
    void verify(tTypeAttribute& timingType, const tName& defaultSource,
                const tName& triggerTerminal, const tName& exportedSignal,
                nQSTAT100::tStatus2& status);

  protected:
    tEdgeInvertableInputRouteExpert mInputRoute;
};

}  // namespace nQVELX100

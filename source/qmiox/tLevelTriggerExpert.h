// A trigger that can be a digital level: the pause trigger's base. Its level route is built
// inverted, so that the source is routed plainly only for the level 10214.
#pragma once
#include <cstdint>

#include "qmiox/tTriggerExpert.h"

namespace nQVELX100 {

class tLevelTriggerExpert : public tTriggerExpert {
  public:
    static constexpr nQATTR100::tAttributeID kTriggerTypeID = 4966;
    static constexpr nQATTR100::tAttributeID kOutputTerminalsID = 5653;
    static constexpr nQATTR100::tAttributeID kSourceID = 4985;
    static constexpr nQATTR100::tAttributeID kLevelID = 4992;

    tLevelTriggerExpert(nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                        const nQOBJ100::tGUID& device,
                        iRouteSpecifierStrategyParamBlock* parameterBlock,
                        nQSTAT100::tStatus2& status);
    ~tLevelTriggerExpert() override;

    // Both describe the digital level only.
    void setSourceDescription(tDescription& description) override;
    void setEdgeOrLevelDescription(tDescription& description) override;

    tRouteExpert& getRouteExpert() override;
    virtual tLevelInvertableInputRouteExpert& getInputRouteExpert();

    // A digital level routes its source (-200797 when it is the empty name), then the base
    // step.
    void verify(tTypeAttribute& timingType, const tName& defaultSource,
                const tName& triggerTerminal, const tName& exportedSignal,
                nQSTAT100::tStatus2& status);

  protected:
    tLevelInvertableInputRouteExpert mInputRoute;
};

}  // namespace nQVELX100

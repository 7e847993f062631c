// A trigger that can be, besides a digital edge and no trigger, an analog edge (10099) or an
// analog window (10103): the base of the start and reference triggers.
#pragma once
#include <cstdint>

#include "qmiox/tAnalogTriggerExpert.h"
#include "qmiox/tEdgeTriggerExpert.h"

namespace nQVELX100 {

struct tAnalogEdgeTriggerKind {
    using tDigitalBase = tEdgeTriggerExpert;
    using tAttributes = tAnalogEdgeTriggerAttributes;
    static constexpr int32_t kAnalogType = kTriggerTypeAnalogEdge;
    static constexpr int32_t kDigitalType = kTriggerTypeDigitalEdge;

    // Slope whose level condition has the second threshold below the level.
    static constexpr int32_t kSlopeRising = 10280;
    // Window condition routed without inversion.
    static constexpr int32_t kWindowEnteringCondition = 10163;

    // The slope becomes a level condition; the circuit always detects entering the window and
    // the route inverts it for any condition but entering.
    static uint32_t levelCondition(int32_t slope);
    static tAnalogWindowRoute windowRoute(int32_t windowCondition);
};

extern template class tAnalogTriggerExpert<tAnalogEdgeTriggerKind>;

class tAnalogEdgeTriggerExpert : public tAnalogTriggerExpert<tAnalogEdgeTriggerKind> {
  public:
    static constexpr int32_t kSlopeRising = tAnalogEdgeTriggerKind::kSlopeRising;
    static constexpr int32_t kWindowEnteringCondition =
        tAnalogEdgeTriggerKind::kWindowEnteringCondition;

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
};

}  // namespace nQVELX100

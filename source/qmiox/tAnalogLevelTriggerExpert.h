// A trigger that can be, besides a digital level and no trigger, an analog level (10101) or an
// analog window (10103): the base of the pause trigger. Its level route inverts what it is
// told, so the analog level is routed inverted and the window inverted unless its condition is
// 10251.
#pragma once
#include <cstdint>

#include "qmiox/tAnalogTriggerExpert.h"
#include "qmiox/tLevelTriggerExpert.h"

namespace nQVELX100 {

struct tAnalogLevelTriggerKind {
    using tDigitalBase = tLevelTriggerExpert;
    using tAttributes = tAnalogLevelTriggerAttributes;
    static constexpr int32_t kAnalogType = kTriggerTypeAnalogLevel;
    static constexpr int32_t kDigitalType = kTriggerTypeDigitalLevel;

    // Window condition that the route carries uninverted.
    static constexpr int32_t kWindowLeavingCondition = 10251;

    // The level condition is the circuit's own; the window condition too, except that leaving
    // is detected as entering and left to the route's inversion.
    static uint32_t levelCondition(int32_t condition);
    static tAnalogWindowRoute windowRoute(int32_t windowCondition);
};

extern template class tAnalogTriggerExpert<tAnalogLevelTriggerKind>;

class tAnalogLevelTriggerExpert : public tAnalogTriggerExpert<tAnalogLevelTriggerKind> {
  public:
    static constexpr int32_t kWindowLeavingCondition =
        tAnalogLevelTriggerKind::kWindowLeavingCondition;

    // The digital ids are the level trigger's own.
    tAnalogLevelTriggerExpert(nQOBJ100::tObject* taskFacade,
                              nQRTX220::iTerminalUtilities* utilities,
                              const nQOBJ100::tGUID& device,
                              iRouteSpecifierStrategyParamBlock* parameterBlock,
                              uint32_t hasAnalogTrigger,
                              const tAnalogTriggerAttributeIDs& analogIDs,
                              nQSTAT100::tStatus2& status);
    ~tAnalogLevelTriggerExpert() override;
};

}  // namespace nQVELX100

// The base of every trigger of a task: its trigger type, the route that carries the trigger
// source to the timing engine's trigger terminal (for example "ai/StartTrigger") and the route
// that exports the trigger signal to the terminals the user lists. Concrete triggers route
// their own sources before the base step runs.
#pragma once
#include <cstdint>

#include "qexp/tAttribute.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qmiox/iTriggerAttributeDescriptionSetter.h"
#include "qmiox/tRouteExpert.h"
#include "qobj/tGUID.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

class iRouteSpecifierStrategyParamBlock;

// Errors of the trigger experts carry this source file.
inline constexpr const char* kTriggerExpertSourceFile = "source/qmiox/tTriggerExpert";

// Values of a trigger's trigger-type attribute.
inline constexpr int32_t kTriggerTypeNone = 10230;
inline constexpr int32_t kTriggerTypeDigitalEdge = 10150;
inline constexpr int32_t kTriggerTypeDigitalLevel = 10152;
inline constexpr int32_t kTriggerTypeAnalogEdge = 10099;
inline constexpr int32_t kTriggerTypeAnalogLevel = 10101;
inline constexpr int32_t kTriggerTypeAnalogWindow = 10103;

class tTriggerExpert : public iTriggerAttributeDescriptionSetter {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    using tTypeAttribute = nQEXP200::tAttribute<int32_t>;

    // A timing type under which only "no trigger" is allowed.
    static constexpr int32_t kTimingTypeWithoutTriggers = 10390;

    // The routes keep a copy of `device`. A trigger built on a failed status, or whose routes
    // failed to initialize, refuses its verification (-50004 from the routes).
    tTriggerExpert(nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                   const nQOBJ100::tGUID& device, iRouteSpecifierStrategyParamBlock* parameterBlock,
                   nQATTR100::tAttributeID triggerTypeID, nQATTR100::tAttributeID outputTerminalsID,
                   nQSTAT100::tStatus2& status);
    tTriggerExpert(const tTriggerExpert&) = delete;
    tTriggerExpert& operator=(const tTriggerExpert&) = delete;
    ~tTriggerExpert() override;

    void setTriggerTypeDescription(tDescription& description) override;
    void setSourceDescription(tDescription& description) override;
    void setEdgeOrLevelDescription(tDescription& description) override;
    void setLevelDescription(tDescription& description) override;
    void setHysteresisDescription(tDescription& description) override;
    void setWindowConditionDescription(tDescription& description) override;
    void setWindowTopDescription(tDescription& description) override;
    void setWindowBottomDescription(tDescription& description) override;
    void setSourceChannelDescription(tDescription& description) override;
    void setCouplingDescription(tDescription& description) override;

    // The route that carries the trigger source to the trigger terminal.
    virtual tRouteExpert& getRouteExpert();
    // The route that exports the trigger signal.
    virtual tOutputRouteExpert& getOutputRouteExpert();

    // The trigger type, then what the output route and the trigger route answer.
    virtual nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status);

    // "No trigger" drives the trigger terminal from the default source; any other type is
    // refused under the timing type 10390. The trigger signal is then exported.
    void verify(tTypeAttribute& timingType, const tName& defaultSource,
                const tName& triggerTerminal, const tName& exportedSignal,
                nQSTAT100::tStatus2& status);

    tTypeAttribute& getTriggerTypeAttribute() { return mTriggerType; }

  protected:
    // The coerced trigger type; a failed retrieval is dropped.
    int32_t _triggerType();
    // -50352 for the first of the three names whose storage failed.
    static void _checkNames(const tName& defaultSource, const tName& triggerTerminal,
                            const tName& exportedSignal, nQSTAT100::tStatus2& status);

    tRouteExpert mRoute;
    tOutputRouteExpert mOutputRoute;
    tTypeAttribute mTriggerType;
};

}  // namespace nQVELX100

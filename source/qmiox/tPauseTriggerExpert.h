// A task's pause trigger: an analog level trigger that exports no signal, so its output route
// is one that does nothing.
#pragma once
#include <cstdint>

#include "qmiox/tAnalogLevelTriggerExpert.h"

namespace nQVELX100 {

class tPauseTriggerExpert : public tAnalogLevelTriggerExpert {
  public:
    static constexpr tAnalogTriggerAttributeIDs kAnalogIDs = {4976, 4977, 4969, 4968, 8758,
                                                              4979, 4980, 4982, 4981, 8759};

    // An output route that answers no attribute, routes nothing and has no controls.
    class tNullOutputRouteExpert : public tOutputRouteExpert {
      public:
        tNullOutputRouteExpert() = default;
        ~tNullOutputRouteExpert() override;

        nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                              nQSTAT100::tStatus2& status) override;
        void exportAttributes(nQOBJ100::iObjectWriter& writer,
                              nQSTAT100::tStatus2& status) override;
        void setRoute(const tName& source, const std::vector<tName>& destinations,
                      uint32_t modifiers, nQSTAT100::tStatus2& status) override;
        void setRoute(const tName& source, const tName& destination, uint32_t modifiers,
                      nQSTAT100::tStatus2& status) override;
        void addCommitControlOperations(tControlOperationAdder& adder,
                                        nQSTAT100::tStatus2& status) override;
        void addUncommitControlOperations(tControlOperationAdder& adder,
                                          nQSTAT100::tStatus2& status) override;
        void exportSignal(const tName& source, uint32_t modifiers, nQSTAT100::tStatus2& status,
                          const tName* specialTerminal) override;
    };

    tPauseTriggerExpert(nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                        const nQOBJ100::tGUID& device,
                        iRouteSpecifierStrategyParamBlock* parameterBlock,
                        uint32_t hasAnalogTrigger, nQSTAT100::tStatus2& status);
    ~tPauseTriggerExpert() override;

    tOutputRouteExpert& getOutputRouteExpert() override;
    virtual tNullOutputRouteExpert& getNullOutputRouteExpert();

    // Verifies the trigger, from "High" when there is none. The default source is not read.
    void verify(tTypeAttribute& timingType, tAnalogTriggerSubExpert& subExpert,
                const tName& defaultSource, const tName& triggerTerminal,
                const tName& exportedSignal, nQSTAT100::tStatus2& status,
                tAnalogTriggerSource* sourceChannel);

  private:
    tNullOutputRouteExpert mNullOutputRoute;
};

}  // namespace nQVELX100

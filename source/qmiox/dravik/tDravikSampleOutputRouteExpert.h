// The newer boards' export of the AI sample clock: the source always goes to "ai/SamplePulse",
// and "ai/SampleClock" goes to every terminal the output-terminal attribute lists.
#pragma once

#include "qmiox/tRouteExpert.h"

namespace nQVELX100 {

class tDravikSampleOutputRouteExpert : public tOutputRouteExpert {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tDravikSampleOutputRouteExpert";

    tDravikSampleOutputRouteExpert() = default;
    ~tDravikSampleOutputRouteExpert() override;

    // The pulse route's operations first, then the output route's, for commit and uncommit
    // alike.
    void addCommitControlOperations(tControlOperationAdder& adder,
                                    nQSTAT100::tStatus2& status) override;
    void addUncommitControlOperations(tControlOperationAdder& adder,
                                      nQSTAT100::tStatus2& status) override;
    void initialize(nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                    const nQOBJ100::tGUID* device, nQATTR100::tAttributeID attributeID,
                    iRouteSpecifierStrategyParamBlock* parameterBlock,
                    nQSTAT100::tStatus2& status) override;
    // The source is the pulse route's; the listed terminals get "ai/SampleClock".
    void exportSignal(const tName& source, uint32_t modifiers, nQSTAT100::tStatus2& status,
                      const tName* specialTerminal) override;

    tRouteExpert& getPulseRoute() { return mPulseRoute; }

  private:
    tRouteExpert mPulseRoute;
};

}  // namespace nQVELX100

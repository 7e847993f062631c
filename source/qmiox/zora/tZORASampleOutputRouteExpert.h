// The older boards' export of the AI sample clock: besides routing "ai/SampleClock" to the
// listed terminals it always routes the source to "ai/SamplePulse", and a listed backplane
// trigger "_kondPxiTrig1" is reached by way of "PFI7" and becomes the only listed terminal.
#pragma once

#include "qmiox/tRouteExpert.h"

namespace nQVELX100 {

class tZORASampleOutputRouteExpert : public tOutputRouteExpert {
    QVELRU_CLASS_FRAME()
  public:
    tZORASampleOutputRouteExpert() = default;
    ~tZORASampleOutputRouteExpert() override;

    void addCommitControlOperations(tControlOperationAdder& adder,
                                    nQSTAT100::tStatus2& status) override;
    void addUncommitControlOperations(tControlOperationAdder& adder,
                                      nQSTAT100::tStatus2& status) override;
    void initialize(nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                    const nQOBJ100::tGUID* device, nQATTR100::tAttributeID attributeID,
                    iRouteSpecifierStrategyParamBlock* parameterBlock,
                    nQSTAT100::tStatus2& status) override;
    void exportSignal(const tName& source, uint32_t modifiers, nQSTAT100::tStatus2& status,
                      const tName* specialTerminal) override;

    tRouteExpert& getPulseRoute() { return mPulseRoute; }
    tRouteExpert& getClockRoute() { return mClockRoute; }

  private:
    tRouteExpert mPulseRoute;
    tRouteExpert mClockRoute;
};

}  // namespace nQVELX100

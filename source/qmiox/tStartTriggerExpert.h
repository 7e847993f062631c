// A task's start trigger: an analog edge trigger with a delay, given in seconds, in ticks or in
// periods of the reference rate, that becomes a count of delay-counter ticks for the timing
// expert.
#pragma once
#include <cstdint>

#include "qmiox/f64k.h"
#include "qmiox/tAnalogEdgeTriggerExpert.h"

namespace nQVELX100 {

class tStartTriggerExpert : public tAnalogEdgeTriggerExpert {
  public:
    static constexpr nQATTR100::tAttributeID kTriggerTypeID = 5011;
    static constexpr nQATTR100::tAttributeID kOutputTerminalsID = 1412;
    static constexpr nQATTR100::tAttributeID kDigitalSourceID = 5127;
    static constexpr nQATTR100::tAttributeID kDigitalEdgeID = 5124;
    static constexpr tAnalogTriggerAttributeIDs kAnalogIDs = {5016, 5015, 5014, 5013, 8755,
                                                              5120, 5121, 5123, 5122, 8756};
    static constexpr nQATTR100::tAttributeID kDelayID = 6230;
    static constexpr nQATTR100::tAttributeID kDelayUnitsID = 6344;

    tStartTriggerExpert(nQOBJ100::tObject* taskFacade, nQRTX220::iTerminalUtilities* utilities,
                        const nQOBJ100::tGUID& device,
                        iRouteSpecifierStrategyParamBlock* parameterBlock,
                        uint32_t hasAnalogTrigger, nQSTAT100::tStatus2& status);
    ~tStartTriggerExpert() override;

    // The delay and its units first.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;

    // Verifies the trigger (from "Software" when there is none), then the delay: refused
    // (-200436) while the timing expert passes a delay-blocking attribute, otherwise turned into
    // `tickCount` within [minimumTicks, maximumTicks]. The default source is not read.
    void verify(tTypeAttribute& timingType, tAnalogTriggerSubExpert& subExpert,
                const f64k& referenceRate, const f64k& tickRate,
                nQEXP200::tAttribute<tName>* delayBlocking, uint32_t minimumTicks,
                uint32_t maximumTicks, uint32_t& tickCount, const tName& defaultSource,
                const tName& triggerTerminal, const tName& exportedSignal,
                nQSTAT100::tStatus2& status, tAnalogTriggerSource* sourceChannel);
    // The rate the delay stands for: rate / delay for reference periods, 1 / delay for
    // seconds; unknown otherwise.
    f64k& getTimingValueAsRate(f64k& out, const f64k& rate, nQSTAT100::tStatus2& status);

    nQEXP200::tAttribute<double>& getDelayAttribute() { return mDelay; }
    nQEXP200::tAttributeEnum<nQATTR100::tDigitalWidthUnits>& getDelayUnitsAttribute() {
        return mDelayUnits;
    }

  private:
    nQEXP200::tAttribute<double> mDelay;
    nQEXP200::tAttributeEnum<nQATTR100::tDigitalWidthUnits> mDelayUnits;
};

}  // namespace nQVELX100

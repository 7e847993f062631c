// The timing expert of an analog input task as the AI device expert drives it: the shared
// sample-clock machinery of the timing base and the operations of the AI timing road.
#pragma once
#include <cstdint>

#include "cfgdb/cfgdbObjects.h"
#include "qexp/iControlProviderExpert.h"
#include "qexp/tAttribute.h"
#include "qmiox/f64k.h"
#include "qmiox/tTimingExpert.h"

namespace nQVELX100 {

class tAITimingExpert : public tTimingExpert {
    QVELRU_CLASS_FRAME()
  public:
    using tAdder = nQEXP200::iControlProviderExpert::tAdder;
    static constexpr const char* kClassName = "nQVELX100::tAITimingExpert";
    static constexpr int32_t kOnDemandTiming = 10390;

    ~tAITimingExpert() override;

    // The timing base's own initialize stays a slot of this table.
    using tTimingExpert::initialize;

    // The timing base's initialize; the configuration reference is released in every case.
    virtual void initialize(nQEXP200::iTaskFacade* taskFacade, nCFGDB::IcfgdbObjectEZPtr device,
                            nQRTX220::iTerminalUtilities* utilities,
                            const nQOBJ100::tGUID& deviceGUID,
                            const nQVELRLP100::tDeviceModelRecord* model,
                            nQSTAT100::tStatus2& status);
    // Each trigger's analog source attribute, null where a trigger has none.
    virtual void getAnalogTriggerSourceAttributes(nQEXP200::tAttribute<tName>** start,
                                                  nQEXP200::tAttribute<tName>** reference,
                                                  nQEXP200::tAttribute<tName>** pause,
                                                  nQSTAT100::tStatus2& status) = 0;
    // Nothing by default.
    virtual void getSampleClockFigures(f64k& rate, double& maximumRate, int32_t& sampleTimingType,
                                       uint32_t channelCount, nQSTAT100::tStatus2& status);
    // True unless the sample timing type is on demand.
    virtual bool isTimedSampling(int32_t sampleTimingType) const;
    virtual bool needsSubsystemStart(nQSTAT100::tStatus2& status) = 0;
    virtual void commitTimingSettings(uint32_t value6284, uint32_t linkedDMA,
                                      nQSTAT100::tStatus2& status) = 0;
    virtual void addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) = 0;
    virtual void addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) = 0;

  protected:
    tAITimingExpert();
};

}  // namespace nQVELX100

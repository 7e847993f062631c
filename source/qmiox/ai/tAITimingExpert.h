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

struct tAnalogTriggerSource;

// What the timing computation answers the AI device expert.
struct tAITimingFigures {
    uint32_t continuous = 0;
    uint32_t singlePoint = 0;
    uint64_t pretriggerSamples = 0;
    uint64_t samplesPerChannel = 0;
    int32_t streamMode = 0;
    uint32_t linkedPrimitive = 0;
    uint32_t linkKind = 0;
    uint64_t blockMultiple = 0;
};

// The digitizer's scan figures, as its compile hands them over.
struct tAIScanFigures {
    uint32_t scanFlag = 0;
    double figures[3] = {};
};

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
    // Clocks, routes, triggers, counts and timeout of the task. Of the digitizer's figures only
    // the scan flag, the trigger-source record (null when no analog trigger names a channel)
    // and the channels per group are used; `rate` and `maximumRate` come from
    // getSampleClockFigures.
    virtual void computeTiming(uint32_t filterEnable, uint32_t channelCount,
                               const tAIScanFigures& scan, tAnalogTriggerSource* triggerSource,
                               uint32_t channelsPerGroup, f64k& rate, double& maximumRate,
                               tAITimingFigures& out, nQSTAT100::tStatus2& status) = 0;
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

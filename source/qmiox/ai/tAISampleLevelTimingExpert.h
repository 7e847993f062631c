// The timing expert of every analog input task. This build has its timing-base part: the
// sample clock, the timebase and reference-clock sub-experts and their routes, and the
// synchronisation strategies it supports. Its own attributes, triggers, routes and settings
// come later; until then the operations that need them refuse with -50150.
#pragma once
#include <cstdint>
#include <string>

#include "qexp/iSupportedSyncStrategies.h"
#include "qmiox/ai/tAITimingExpert.h"
#include "qmiox/tInitializationState.h"

namespace nQVELX100 {

class tAISampleLevelTimingExpert : public tAITimingExpert,
                                   public nQEXP200::iSupportedSyncStrategies {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tAISampleLevelTimingExpert";
    static constexpr const char* kSourceFile = "tAISampleLevelTimingExpert";
    static constexpr uint32_t kSecondInitializeLine = 90;
    static constexpr uint32_t kNotInitializedLine = 95;
    static constexpr uint32_t kNotBuiltLine = 100;

    tAISampleLevelTimingExpert();
    ~tAISampleLevelTimingExpert() override;

    using tAITimingExpert::initialize;

    // Once: the timing base's part for the model; the configuration reference is released in
    // every case.
    void initialize(nQEXP200::iTaskFacade* taskFacade, nCFGDB::IcfgdbObjectEZPtr device,
                    nQRTX220::iTerminalUtilities* utilities, const nQOBJ100::tGUID& deviceGUID,
                    const nQVELRLP100::tDeviceModelRecord* model,
                    nQSTAT100::tStatus2& status) override;
    // No trigger experts yet: all three are null.
    void getAnalogTriggerSourceAttributes(nQEXP200::tAttribute<tName>** start,
                                          nQEXP200::tAttribute<tName>** reference,
                                          nQEXP200::tAttribute<tName>** pause,
                                          nQSTAT100::tStatus2& status) override;
    bool needsSubsystemStart(nQSTAT100::tStatus2& status) override;
    void commitTimingSettings(uint32_t value6284, uint32_t linkedDMA,
                              nQSTAT100::tStatus2& status) override;
    // Nothing to start or stop.
    void addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addSupportedSyncStrategies(nQEXP200::iItemAdder<std::string>& adder,
                                    nQSTAT100::tStatus2& status) override;

    const tInitializationState& getInitializationState() const { return mInit; }

  private:
    bool _ready(nQSTAT100::tStatus2& status) const;

    tInitializationState mInit;
};

}  // namespace nQVELX100

#include "qmiox/ai/tAISampleLevelTimingExpert.h"

#include "qmior/status.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tAISampleLevelTimingExpert, tAITimingExpert,
                          nQEXP200::iSupportedSyncStrategies)

tAISampleLevelTimingExpert::tAISampleLevelTimingExpert() = default;
tAISampleLevelTimingExpert::~tAISampleLevelTimingExpert() = default;

void tAISampleLevelTimingExpert::initialize(nQEXP200::iTaskFacade* taskFacade,
                                            nCFGDB::IcfgdbObjectEZPtr device,
                                            nQRTX220::iTerminalUtilities* utilities,
                                            const nQOBJ100::tGUID& deviceGUID,
                                            const nQVELRLP100::tDeviceModelRecord* model,
                                            nQSTAT100::tStatus2& status) {
    if (!mInit.begin(status, kSourceFile, kSecondInitializeLine)) return;
    tInitializationScope scope(mInit, status);
    tAITimingExpert::initialize(taskFacade, std::move(device), utilities, deviceGUID, model,
                                status);
}

bool tAISampleLevelTimingExpert::_ready(nQSTAT100::tStatus2& status) const {
    return mInit.check(status, kSourceFile, kNotInitializedLine);
}

void tAISampleLevelTimingExpert::getAnalogTriggerSourceAttributes(
    nQEXP200::tAttribute<tName>** start, nQEXP200::tAttribute<tName>** reference,
    nQEXP200::tAttribute<tName>** pause, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    for (auto** out : {start, reference, pause})
        if (out != nullptr) *out = nullptr;
}

bool tAISampleLevelTimingExpert::needsSubsystemStart(nQSTAT100::tStatus2& status) {
    if (_ready(status))
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, kNotBuiltLine);
    return false;
}

void tAISampleLevelTimingExpert::commitTimingSettings(uint32_t, uint32_t,
                                                      nQSTAT100::tStatus2& status) {
    if (_ready(status))
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, kNotBuiltLine);
}

void tAISampleLevelTimingExpert::addStartOperations(tAdder&, nQSTAT100::tStatus2&) {}
void tAISampleLevelTimingExpert::addStopOperations(tAdder&, nQSTAT100::tStatus2&) {}

void tAISampleLevelTimingExpert::addSupportedSyncStrategies(
    nQEXP200::iItemAdder<std::string>& adder, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    const auto* model = getDeviceModelRecord();
    const bool newer = model != nullptr && model->engineTag == nQVELRLP100::kEngineTagDravik;
    try {
        adder.add(newer ? "nQSYNC100::tReferenceClockSyncStrategy"
                        : "nQSYNC100::tMasterTimebaseSyncStrategy",
                  status);
        if (status.code < 0) return;
        adder.add("nQSYNC100::tMixedSyncStrategy", status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

}  // namespace nQVELX100

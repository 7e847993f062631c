/*
 * Supplies the AI timing operations that need no board knowledge: an initialize that passes
 * everything but the device to the timing base, an empty clock-figure hook and the on-demand test.
 */
#include "qmiox/ai/tAITimingExpert.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tAITimingExpert, tTimingExpert)

tAITimingExpert::tAITimingExpert() = default;
tAITimingExpert::~tAITimingExpert() = default;

void tAITimingExpert::initialize(nQEXP200::iTaskFacade* taskFacade,
                                 nCFGDB::IcfgdbObjectEZPtr device,
                                 nQRTX220::iTerminalUtilities* utilities,
                                 const nQOBJ100::tGUID& deviceGUID,
                                 const nQVELRLP100::tDeviceModelRecord* model,
                                 nQSTAT100::tStatus2& status) {
    tTimingExpert::initialize(taskFacade, utilities, deviceGUID, model, status);
    // No return precedes this, so the reference is given up even when the base's initialize has
    // failed.
    device.release();
}

// Writes none of its outputs, so the caller's initial values stand unless a derived class
// overrides it.
void tAITimingExpert::getSampleClockFigures(f64k&, double&, int32_t&, uint32_t,
                                            nQSTAT100::tStatus2&) {}

bool tAITimingExpert::isTimedSampling(int32_t sampleTimingType) const {
    return sampleTimingType != kOnDemandTiming;
}

}  // namespace nQVELX100

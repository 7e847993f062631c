/*
 * Implements the base part of initialization, which admits one call and then stores the pointers
 * that derived classes work with.
 */
#include "qmiox/iChipAnalogTriggerSubExpert.h"

namespace nQVELX100 {

namespace {
constexpr const char* kSourceFile = "qmiox/iChipAnalogTriggerSubExpert";
}  // namespace

QVELRU_DEFINE_CLASS_FRAME(iChipAnalogTriggerSubExpert, nQOBJ100::tObject)

iChipAnalogTriggerSubExpert::~iChipAnalogTriggerSubExpert() = default;

// The manager and the parameter block are not kept here, so a derived class that needs them must
// take them in its own override.
void iChipAnalogTriggerSubExpert::initialize(nQRTX220::iPrimitiveSettingsManager*,
                                             nQRTX220::iTerminalUtilities* utilities,
                                             tAnalogTriggerSubExpert* owner,
                                             iRouteSpecifierStrategyParamBlock*,
                                             nQSTAT100::tStatus2& status) {
    if (!mInitialization.begin(status, kSourceFile, kLineInitializedTwice)) return;
    // Named so that it lives until _keep has run; an unnamed temporary would end at once.
    const tInitializationScope scope(mInitialization, status);
    _keep(utilities, owner);
}

}  // namespace nQVELX100

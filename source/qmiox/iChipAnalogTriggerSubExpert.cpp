#include "qmiox/iChipAnalogTriggerSubExpert.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(iChipAnalogTriggerSubExpert, nQOBJ100::tObject)

iChipAnalogTriggerSubExpert::~iChipAnalogTriggerSubExpert() = default;

void iChipAnalogTriggerSubExpert::initialize(nQRTX220::iPrimitiveSettingsManager*,
                                             nQRTX220::iTerminalUtilities* utilities,
                                             tAnalogTriggerSubExpert* owner,
                                             iRouteSpecifierStrategyParamBlock*,
                                             nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    mTerminalUtilities = utilities;
    mOwner = owner;
}

}  // namespace nQVELX100

// What the AI channel and its sub-experts share: the channel front-end description of a model,
// and registering a group of attributes in order.
#pragma once
#include <initializer_list>

#include "qexp/tAttributeBase.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tMIOAttributeMap.h"

namespace nQVELX100 {

// Null when the model has no AI front end.
inline const nQVELRLP100::tModelAIInputRecord* channelFrontEndOf(
    const nQVELRLP100::tDeviceModelRecord* model) {
    if (model == nullptr || model->analogInput == nullptr ||
        model->analogInput->frontEnd == nullptr)
        return nullptr;
    return model->analogInput->frontEnd->input;
}

// Each while the status is good; the map reports a foreign id or a taken slot.
inline void registerInOrder(tMIOAttributeMap& map, nQSTAT100::tStatus2& status,
                            std::initializer_list<nQEXP200::tAttributeBase*> attributes) {
    for (nQEXP200::tAttributeBase* attribute : attributes) {
        if (status.isFatal()) return;
        map.registerAttribute(*attribute, status);
    }
}

}  // namespace nQVELX100

// What the AI channel and its sub-experts share: the channel front-end description of a model,
// registering a group of attributes in order, and an attach that runs once.
#pragma once
#include <initializer_list>

#include "qexp/tAttribute.h"
#include "qexp/tAttributeBase.h"
#include "qmior/tInitializationState.h"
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

// The verified mark.
inline bool isVerified(const nQEXP200::tAttributeBase& attribute) {
    return attribute.getChangeWord() != 0;
}

// Each while the status is good; the map reports a foreign id or a taken slot.
inline void registerInOrder(tMIOAttributeMap& map, nQSTAT100::tStatus2& status,
                            std::initializer_list<nQEXP200::tAttributeBase*> attributes) {
    for (nQEXP200::tAttributeBase* attribute : attributes) {
        if (status.isFatal()) return;
        map.registerAttribute(*attribute, status);
    }
}

// A sub-expert's attach under the initialize rule: keep() stores what the sub-expert keeps, then
// its attributes are registered; a second attach changes nothing.
template <class tKeep>
void attachOnce(tInitializationState& state, const char* sourceFile, uint32_t line,
                tMIOAttributeMap& map, nQSTAT100::tStatus2& status, tKeep keep,
                std::initializer_list<nQEXP200::tAttributeBase*> attributes) {
    if (!state.begin(status, sourceFile, line)) return;
    tInitializationScope scope(state, status);
    keep();
    registerInOrder(map, status, attributes);
}

}  // namespace nQVELX100

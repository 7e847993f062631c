/*
 * Walks a device model record to its AI or AO image record and to that record's first name,
 * answering null as soon as a pointer on the way is null.
 */
#include "qmior/downloadNamedImage.h"

namespace nQVELR100 {

const nQVELRLP100::tModelPellunRecord* aiImages(const nQVELRLP100::tDeviceModelRecord& model) {
    const auto* ai = model.analogInput;
    return ai != nullptr && ai->dataPath != nullptr ? ai->dataPath->component : nullptr;
}

const nQVELRLP100::tModelPellunRecord* aoImages(const nQVELRLP100::tDeviceModelRecord& model) {
    return model.analogOutput != nullptr ? model.analogOutput->component : nullptr;
}

const char* firstImageName(const nQVELRLP100::tModelPellunRecord& images) {
    return images.imageNames != nullptr ? images.imageNames[0] : nullptr;
}

}  // namespace nQVELR100

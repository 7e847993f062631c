/*
 * Copies, writes and reads the analog trigger settings. The three methods each list the fields by
 * hand, so a new field has to be added to all of them, and to the writer and the reader at the
 * same place. The class's own fields come first and the base class's part last.
 */
#include "qmior/tAnalogTriggerSettings.h"

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAnalogTriggerSettings, nQRTL100::tPrimitiveSettings)

tAnalogTriggerSettings& tAnalogTriggerSettings::operator=(const tAnalogTriggerSettings& other) {
    if (this == &other) return *this;
    sourceSelector = other.sourceSelector;
    condition = other.condition;
    firstLevel = other.firstLevel;
    secondLevel = other.secondLevel;
    channelNumber = other.channelNumber;
    coupling = other.coupling;
    linkedPart = other.linkedPart;
    identifier = other.identifier;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tAnalogTriggerSettings::~tAnalogTriggerSettings() = default;

// The stream carries no field names here, so order and width are the format: i32, i32, u16, u16,
// i32, u32, u32, then the identifier, then the base part.
void tAnalogTriggerSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    writer.writeI32(sourceSelector, status);
    writer.writeI32(condition, status);
    writer.writeU16(firstLevel, status);
    writer.writeU16(secondLevel, status);
    writer.writeI32(coupling, status);
    writer.writeU32(channelNumber, status);
    writer.writeU32(linkedPart, status);
    identifier.writeExternal(writer, status);
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
}

// Mirrors writeExternal call for call; a swapped pair would put values into the wrong fields.
void tAnalogTriggerSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    reader.readI32(sourceSelector, status);
    reader.readI32(condition, status);
    reader.readU16(firstLevel, status);
    reader.readU16(secondLevel, status);
    reader.readI32(coupling, status);
    reader.readU32(channelNumber, status);
    reader.readU32(linkedPart, status);
    identifier.readExternal(reader, status);
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
}

// Registered on its own, after the primitive-type names.
void registerAnalogTriggerSettingsClass(tStaticObjectList& list) {
    list.registerClass<tAnalogTriggerSettings>(tAnalogTriggerSettings::kClassName);
}

}  // namespace nQVELR100

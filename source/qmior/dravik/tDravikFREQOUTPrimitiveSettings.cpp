/*
 * Copies and streams a frequency-output setting: the base settings, the identifier, the timebase
 * choice and the divider. Writer and reader must keep the same order and widths, or a stored
 * setting will not read back.
 */
#include "qmior/dravik/tDravikFREQOUTPrimitiveSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tDravikFREQOUTPrimitiveSettings, nQRTL100::tPrimitiveSettings)

tDravikFREQOUTPrimitiveSettings& tDravikFREQOUTPrimitiveSettings::operator=(
    const tDravikFREQOUTPrimitiveSettings& other) {
    if (this == &other) return *this;
    // A hand-written assignment does not copy the base part by itself, hence the explicit call.
    nQRTL100::tPrimitiveSettings::operator=(other);
    slowTimebase = other.slowTimebase;
    divider = other.divider;
    identifier = other.identifier;
    return *this;
}

tDravikFREQOUTPrimitiveSettings::~tDravikFREQOUTPrimitiveSettings() = default;

// No check of its own: the base part, the identifier and the writer honour an error.
void tDravikFREQOUTPrimitiveSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                    int32_t& status) const {
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
    identifier.writeExternal(writer, status);
    writer.writeU32(slowTimebase, status);
    // The divider travels in its held form, so 16 goes out as 0.
    writer.writeU16(divider, status);
}

void tDravikFREQOUTPrimitiveSettings::readExternal(nQOBJ100::iObjectReader& reader,
                                                   int32_t& status) {
    // Fields are filled in place, so a failure part way leaves the earlier ones already replaced.
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    identifier.readExternal(reader, status);
    reader.readU32(slowTimebase, status);
    reader.readU16(divider, status);
}

}  // namespace nQVELR100

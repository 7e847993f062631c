#include "qmior/cal/identifiedSettingsStream.h"

namespace nQVELR100 {

// No check of its own: the identifier and the base part honour an error in the status.
void writeIdentifiedSettings(const nQRTL100::tGeneralIdentifier& identifier,
                             const nQRTL100::tPrimitiveSettings& base,
                             nQOBJ100::iObjectWriter& writer, int32_t& status) {
    identifier.writeExternal(writer, status);
    base.nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
}

void readIdentifiedSettings(nQRTL100::tGeneralIdentifier& identifier,
                            nQRTL100::tPrimitiveSettings& base, nQOBJ100::iObjectReader& reader,
                            int32_t& status) {
    identifier.readExternal(reader, status);
    base.nQRTL100::tPrimitiveSettings::readExternal(reader, status);
}

}  // namespace nQVELR100

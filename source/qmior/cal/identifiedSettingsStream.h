// The one write and read routine of the settings classes that carry nothing but their
// resource identifier: the identifier, then the base part.
#pragma once
#include <cstdint>

#include "qobj/iObjectStream.h"
#include "qrtl/tGeneralIdentifier.h"
#include "qrtl/tPrimitiveSettings.h"

namespace nQVELR100 {

void writeIdentifiedSettings(const nQRTL100::tGeneralIdentifier& identifier,
                             const nQRTL100::tPrimitiveSettings& base,
                             nQOBJ100::iObjectWriter& writer, int32_t& status);
void readIdentifiedSettings(nQRTL100::tGeneralIdentifier& identifier,
                            nQRTL100::tPrimitiveSettings& base, nQOBJ100::iObjectReader& reader,
                            int32_t& status);

}  // namespace nQVELR100

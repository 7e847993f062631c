/*
 * Supplies the interface's class frame and its out-of-line destructor, without any model lookup.
 */
#include "qmiox/iCapsProvider.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(iCapsProvider, nQOBJ100::tObject)

iCapsProvider::~iCapsProvider() = default;

}  // namespace nQVELX100

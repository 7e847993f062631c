#include "qexp/testing.h"

namespace nQEXP200::testing {

// The string type keeps no state of its own; the library's other parts reset theirs here.
void reset() {}

}  // namespace nQEXP200::testing

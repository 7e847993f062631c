/*
 * Resets a status to success, releasing its implementation object first.
 */
#include "qstat/tStatus2.h"

namespace nQSTAT100 {

tStatus2& tStatus2::clear() {
    _releaseImplementationObject();
    code = 0;
    return *this;
}

}  // namespace nQSTAT100

/*
 * Guards reads of a double by its known flag; an error already in the status is kept.
 */
#include "qmiox/f64k.h"

#include "qmior/status.h"

namespace nQVELX100 {

double f64k::getValue(nQSTAT100::tStatus2& status) const {
    if (status.isFatal()) return 0.0;
    if (known == 0) {
        nQVELR100::setCode(status, nQVELR100::kErrUnsetValue);
        return 0.0;
    }
    return value;
}

}  // namespace nQVELX100

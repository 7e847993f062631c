#include "qexp/testing.h"

namespace nQEXP200::testing {

void resetRanges();

uint32_t tTaskFacade::isTaskCommitted(nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return 0;
    return mCommitted ? 1 : 0;
}

uint32_t tTaskFacade::isAttributeChangeRefused(nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return 0;
    ++mRefusalQueries;
    if (mRefusalQueryError != 0) {
        status._allocateImplementationObject(mRefusalQueryError, "qexp", "tTaskFacade", 0, nullptr);
        return 0;
    }
    return mRefused ? 1 : 0;
}

void reset() {
    resetRanges();
    resetTokens();
}

}  // namespace nQEXP200::testing

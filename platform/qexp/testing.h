// Test controls of the measurement framework stand-in. Never included by the plug-in.
#pragma once
#include "qexp/tCaseInsensitiveBasicString.h"

namespace nQSTR100::testing {

struct tCaseInsensitiveStringAccess {
    template <class tChar>
    static void setAllocationFailed(tCaseInsensitiveBasicString<tChar>& text, bool failed) {
        text.mAllocationFailed = failed;
    }
};

// Sets or clears a string's allocation-failed flag, as a failed allocation would.
template <class tChar>
void forceAllocationFailed(tCaseInsensitiveBasicString<tChar>& text, bool failed = true) {
    tCaseInsensitiveStringAccess::setAllocationFailed(text, failed);
}

}  // namespace nQSTR100::testing

namespace nQEXP200::testing {
void reset();
}  // namespace nQEXP200::testing

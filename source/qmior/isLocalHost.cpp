/*
 * Matches a host name against fixed spellings without resolving it, so "LOCALHOST" and "::1"
 * answer false.
 */
#include "qmior/isLocalHost.h"

#include "qmior/tStatusRecord.h"

namespace nQVELR100 {

bool isLocalHost(const std::string& host, nQSTAT100::tStatus2& status) {
    nQGLORN_1_0::tStatusRecordScope scope(status);
    if (scope.record().code < 0) return false;
    return host.empty() || host == "localhost" || host == "127.0.0.1";
}

}  // namespace nQVELR100

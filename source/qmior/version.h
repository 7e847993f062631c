// The interface versions this library offers and the check of a range of versions that another
// component was built for.
#pragma once
#include <cstdint>

#include "qhost/tQFWVersion.h"

namespace nQVELR100 {

inline constexpr uint32_t kCurrentVersion = 0x1260C000;
inline constexpr uint32_t kOldestCompatibleVersion = 0x02004000;

inline constexpr int32_t kErrReversedVersionRange = -50000;
inline constexpr int32_t kErrVersionTooOld = -50253;
inline constexpr int32_t kErrVersionTooNew = -50252;

// The status is neither read nor written.
tQFWVersion getCurrentVersion(int32_t& status);
tQFWVersion getOldestCompatibleVersion(int32_t& status);

// Whether the installed range serves [oldest desired, newest desired]; the answer is the
// status. A failure is traced with the component's name, or as "the calling component" when
// it is null.
void compareVersion(tQFWVersion newestDesired, tQFWVersion oldestDesired, int32_t& status,
                    const char* component);

}  // namespace nQVELR100

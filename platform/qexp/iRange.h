// The allowed values of an attribute, shared by every attribute built from the same
// flyweight.
#pragma once
#include <cstdint>

#include "qexp/tAttributeID.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

enum class tRangeKind : uint32_t { kDiscrete = 1, kContinuous = 2 };

template <class T>
class iRange {
  public:
    virtual ~iRange() = default;
    virtual bool contains(const T& value) const = 0;
    // Leaves an allowed candidate as it is or replaces it by the range's own form of it, and
    // refuses any other with an error. The description is the flyweight the range was built
    // from, as the attribute keeps it. Nothing happens with an error in the status.
    virtual void coerce(T& candidate, nQATTR100::tAttributeID id, const void* description,
                        nQSTAT100::tStatus2& status) = 0;
    virtual tRangeKind getKind() const = 0;
};

}  // namespace nQEXP200

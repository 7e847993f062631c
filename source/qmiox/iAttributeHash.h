// A perfect hash over the attribute ids one expert owns: each id has an index below size(),
// and begin() to end() walks the ids in the order their values are exported.
#pragma once
#include <cstdint>

#include "qexp/tAttributeID.h"

namespace nQVELR100 {
class tStaticObjectList;
}

namespace nQVELX100 {

class iAttributeHash {
  public:
    static constexpr uint32_t kNotFound = 0xFFFFFFFF;

    virtual ~iAttributeHash() = default;
    virtual uint32_t size() const = 0;
    // The id's index, or kNotFound when the id is not one of the hash's ids.
    virtual uint32_t indexOf(nQATTR100::tAttributeID id) const = 0;
    virtual const uint32_t* begin() const = 0;
    virtual const uint32_t* end() const = 0;
};

}  // namespace nQVELX100

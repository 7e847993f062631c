// Cloning and externalisation interfaces of brokered objects.
#pragma once
#include <cstdint>

namespace nQOBJ100 {

// Lets an object be copied, or written to a stream and read back, with failures reported through a
// status argument.
class iObjectWriter;
class iObjectReader;

class iCloneable {
  public:
    virtual ~iCloneable() = default;
    virtual iCloneable* clone(int32_t& status) const = 0;
};

class iExternalizable {
  public:
    virtual ~iExternalizable() = default;
    virtual void writeExternal(iObjectWriter& writer, int32_t& status) const = 0;
    virtual void readExternal(iObjectReader& reader, int32_t& status) = 0;
};

// The bases are virtual so that a class reaching them by several paths holds one of each.
class iCloneableExternalizable : public virtual iCloneable, public virtual iExternalizable {};

}  // namespace nQOBJ100

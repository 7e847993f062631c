// A typed value of the framework's value library: what a device attribute query answers and what
// a calibration context carries. The receiver takes the type and the value of what it is given.
#pragma once
#include <cstdint>

#include "qstat/tStatus2.h"

namespace nQVAL100 {

// The kinds of value the plug-in hands over.
enum class tValueType : uint32_t {
    kNone = 0,  // nothing assigned yet
    kU32,
    kI32,
    kF64,
    kF64List,
    kI32List,
    kNameList,
};

class iValue {
  public:
    virtual ~iValue() = default;

    // The type of what the value holds; kNone until something was assigned.
    virtual tValueType getAssignedType() const noexcept = 0;
    // Takes the type and value of the source. A value of a fixed type refuses another type;
    // a copy that cannot get storage reports -50352. On failure nothing changes. Nothing with
    // an error in the status.
    virtual void assign(const iValue& source, nQSTAT100::tStatus2& status) noexcept = 0;
    // The held value when it is of the type, else null; what assign reads from its source.
    virtual const void* getValuePtr(tValueType type) const noexcept = 0;
};

}  // namespace nQVAL100

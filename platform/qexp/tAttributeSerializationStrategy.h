// The saved form of an attribute's user-desired value: the attribute id as a U32, then the
// value. Integers at their width, a double as the U64 of its bits, a string as a U32 count and
// U16 units, lists as a U32 count and the elements.
#pragma once
#include <cstdint>
#include <vector>

#include "qexp/tAttributeID.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qobj/iObjectStream.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

class tAttributeSerializationStrategy {
  public:
    static void write(nQOBJ100::iObjectWriter& writer, nQATTR100::tAttributeID id, int32_t value,
                      nQSTAT100::tStatus2& status);
    static void write(nQOBJ100::iObjectWriter& writer, nQATTR100::tAttributeID id, uint32_t value,
                      nQSTAT100::tStatus2& status);
    static void write(nQOBJ100::iObjectWriter& writer, nQATTR100::tAttributeID id, uint64_t value,
                      nQSTAT100::tStatus2& status);
    static void write(nQOBJ100::iObjectWriter& writer, nQATTR100::tAttributeID id, double value,
                      nQSTAT100::tStatus2& status);
    static void write(nQOBJ100::iObjectWriter& writer, nQATTR100::tAttributeID id,
                      const std::vector<double>& value, nQSTAT100::tStatus2& status);
    static void write(nQOBJ100::iObjectWriter& writer, nQATTR100::tAttributeID id,
                      const nQSTR100::tCaseInsensitiveBasicString<char16_t>& value,
                      nQSTAT100::tStatus2& status);
    static void write(nQOBJ100::iObjectWriter& writer, nQATTR100::tAttributeID id,
                      const std::vector<nQSTR100::tCaseInsensitiveBasicString<char16_t>>& value,
                      nQSTAT100::tStatus2& status);

    // Each read checks that the stream holds a value of the attribute with the given id
    // (otherwise -88346) and leaves the value untouched on any failure. Counts from the stream
    // are never trusted for storage: elements are read one by one, up to the first failure.
    static void read(nQOBJ100::iObjectReader& reader, nQATTR100::tAttributeID id, int32_t& value,
                     nQSTAT100::tStatus2& status);
    static void read(nQOBJ100::iObjectReader& reader, nQATTR100::tAttributeID id, uint32_t& value,
                     nQSTAT100::tStatus2& status);
    static void read(nQOBJ100::iObjectReader& reader, nQATTR100::tAttributeID id, uint64_t& value,
                     nQSTAT100::tStatus2& status);
    static void read(nQOBJ100::iObjectReader& reader, nQATTR100::tAttributeID id, double& value,
                     nQSTAT100::tStatus2& status);
    static void read(nQOBJ100::iObjectReader& reader, nQATTR100::tAttributeID id,
                     std::vector<double>& value, nQSTAT100::tStatus2& status);
    static void read(nQOBJ100::iObjectReader& reader, nQATTR100::tAttributeID id,
                     nQSTR100::tCaseInsensitiveBasicString<char16_t>& value,
                     nQSTAT100::tStatus2& status);
    static void read(nQOBJ100::iObjectReader& reader, nQATTR100::tAttributeID id,
                     std::vector<nQSTR100::tCaseInsensitiveBasicString<char16_t>>& value,
                     nQSTAT100::tStatus2& status);
};

}  // namespace nQEXP200

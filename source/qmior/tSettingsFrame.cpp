/*
 * Writes settings values to object streams and reads them back. Each reader mirrors its writer
 * field by field, so order and widths must change in both together, or stored data is misread. The
 * range functions are built on the scaled value functions, whose entry checks skip the maximum
 * once the minimum has failed. tLocalStreamStatus gives a class a status of its own for such a
 * run.
 */
#include "qmior/tSettingsFrame.h"

namespace nQVELR100 {

void writeU32List(nQOBJ100::iObjectWriter& writer, const std::vector<uint32_t>& list,
                  int32_t& status) {
    writeList(writer, list, status,
              [](nQOBJ100::iObjectWriter& w, uint32_t v, int32_t& s) { w.writeU32(v, s); });
}

void readU32List(nQOBJ100::iObjectReader& reader, std::vector<uint32_t>& list, int32_t& status) {
    readList(reader, list, status,
             [](nQOBJ100::iObjectReader& r, uint32_t& v, int32_t& s) { r.readU32(v, s); });
}

void writeSplitU64(nQOBJ100::iObjectWriter& writer, uint64_t value, int32_t& status) {
    if (status < 0) return;
    // 0x0000000100000002 goes out as 1, then 2.
    writer.writeU32(static_cast<uint32_t>(value >> 32), status);
    writer.writeU32(static_cast<uint32_t>(value), status);
}

void readSplitU64(nQOBJ100::iObjectReader& reader, uint64_t& value, int32_t& status) {
    if (status < 0) return;
    uint32_t high = 0;
    uint32_t low = 0;
    reader.readU32(high, status);
    reader.readU32(low, status);
    // Assigned only after both halves arrived, so a failed read keeps the old value instead of
    // mixing halves.
    if (status >= 0) value = (static_cast<uint64_t>(high) << 32) | low;
}

void writeScaledValue(nQOBJ100::iObjectWriter& writer, const tScaledValue& value, int32_t& status) {
    if (status < 0) return;
    writer.writeI32(value.mantissa, status);
    writer.writeI16(value.exponent, status);
    writer.writeI16(value.unit, status);
}

void readScaledValue(nQOBJ100::iObjectReader& reader, tScaledValue& value, int32_t& status) {
    if (status < 0) return;
    // Read straight into the fields, so a failure part way can leave a new mantissa beside the old
    // exponent and unit.
    reader.readI32(value.mantissa, status);
    reader.readI16(value.exponent, status);
    reader.readI16(value.unit, status);
}

void writeScaledRange(nQOBJ100::iObjectWriter& writer, const tScaledRange& range, int32_t& status) {
    writeScaledValue(writer, range.minimum, status);
    writeScaledValue(writer, range.maximum, status);
}

void readScaledRange(nQOBJ100::iObjectReader& reader, tScaledRange& range, int32_t& status) {
    readScaledValue(reader, range.minimum, status);
    readScaledValue(reader, range.maximum, status);
}

tLocalStreamStatus::tLocalStreamStatus(int32_t& caller, const char* sourceFile, uint32_t line)
    : mCaller(caller) {
    // An error is copied as a bare code, so functions that check the status on entry do nothing
    // from the start.
    if (caller > 0)
        mLocal._allocateImplementationObject(caller, kComponentName, sourceFile, line, nullptr);
    else
        mLocal.code = caller;
}

// The caller's code changes only here; it must outlive this object and shows nothing of the run
// before then.
tLocalStreamStatus::~tLocalStreamStatus() { mergeCode(mCaller, mLocal.code); }

}  // namespace nQVELR100

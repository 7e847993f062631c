/*
 * Turns attribute values into tagged stream records and back. The public write and read overloads
 * only forward to four templates, one pair for single values and one for lists, which handle the
 * id and any item count and leave the value itself to the put or get overload of its type. Each
 * template returns at once on a fatal status; otherwise it opens a tPlain that collects the code
 * of the stream calls and passes it to the status when the template returns. A negative code stops
 * the remaining stream calls, while a positive one lets them go on.
 */
#include "qexp/tAttributeSerializationStrategy.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "qobj/testing.h"

namespace nQEXP200 {
namespace {

constexpr const char* kComponent = "qexp";
constexpr const char* kSource = "tAttributeSerializationStrategy";
constexpr int32_t kAllocationFailed = -50352;

// The writer and reader report plain codes; they reach the status by the first-error rule.
struct tPlain {
    explicit tPlain(nQSTAT100::tStatus2& s) : status(s) {}
    // Runs when the enclosing template returns, on its early returns too, so no path has to report
    // the code itself.
    ~tPlain() {
        // A code goes through when the status is clear, or when it is negative and the status
        // holds a positive one. With status 5, code -3 goes through but code 7 does not; with
        // status -3 neither does.
        if (code != 0 && (status.code == 0 || (status.code > 0 && code < 0)))
            status._allocateImplementationObject(code, kComponent, kSource, 0, nullptr);
    }
    nQSTAT100::tStatus2& status;
    // The loops below go on while this is zero or positive and stop once it is negative.
    int32_t code = 0;
};

// Copying the bytes keeps the exact bit pattern, so a negative zero or a NaN payload survives the
// round trip; 1.0 becomes 0x3FF0000000000000. A pointer cast instead would break the aliasing
// rules.
uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double fromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

using tText = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

// Writes the count first, then the units: "ab" gives 2, 0x61, 0x62, and an empty text gives just
// the count 0. If the count fails, no unit follows.
void writeText(nQOBJ100::iObjectWriter& writer, const tText& text, tPlain& plain) {
    writer.writeU32(static_cast<uint32_t>(text.size()), plain.code);
    for (std::size_t i = 0; i < text.size() && plain.code >= 0; ++i)
        writer.writeU16(static_cast<uint16_t>(text[i]), plain.code);
}

// Unit by unit, so a count the stream cannot back is never reserved.
bool readText(nQOBJ100::iObjectReader& reader, std::u16string& text, tPlain& plain) {
    uint32_t count = 0;
    reader.readU32(count, plain.code);
    try {
        for (uint32_t i = 0; i < count && plain.code >= 0; ++i) {
            uint16_t unit = 0;
            reader.readU16(unit, plain.code);
            // The unit is kept only when its own read succeeded; otherwise the 0 it was preset to
            // would end up in the text.
            if (plain.code >= 0) text.push_back(static_cast<char16_t>(unit));
        }
    } catch (const std::bad_alloc&) {
        // Replaces a positive code the stream may have left, so the caller sees a failure and
        // drops the partial text.
        plain.code = kAllocationFailed;
    }
    return plain.code >= 0;
}

// Reads the id and checks it belongs to the attribute being read.
bool readID(nQOBJ100::iObjectReader& reader, nQATTR100::tAttributeID id, tPlain& plain) {
    uint32_t stored = 0;
    reader.readU32(stored, plain.code);
    if (plain.code < 0) return false;
    // The id has already been taken from the stream here and is not put back, so after a mismatch
    // the reader stands behind it.
    if (stored != id) {
        plain.code = nQOBJ100::testing::kAttributeStreamMismatch;
        return false;
    }
    return true;
}

// One value after its id or a list's count; each leaves the code of the stream.
void put(nQOBJ100::iObjectWriter& writer, int32_t value, tPlain& plain) {
    writer.writeI32(value, plain.code);
}
void put(nQOBJ100::iObjectWriter& writer, uint32_t value, tPlain& plain) {
    writer.writeU32(value, plain.code);
}
void put(nQOBJ100::iObjectWriter& writer, uint64_t value, tPlain& plain) {
    writer.writeU64(value, plain.code);
}
// Has to match the get overload for double, which reads a U64 and turns the bits back.
void put(nQOBJ100::iObjectWriter& writer, double value, tPlain& plain) {
    writer.writeU64(bitsOf(value), plain.code);
}
void put(nQOBJ100::iObjectWriter& writer, const tText& value, tPlain& plain) {
    writeText(writer, value, plain);
}

// One value; false, with the value untouched, when the stream fails.
bool get(nQOBJ100::iObjectReader& reader, int32_t& value, tPlain& plain) {
    reader.readI32(value, plain.code);
    return plain.code >= 0;
}
bool get(nQOBJ100::iObjectReader& reader, uint32_t& value, tPlain& plain) {
    reader.readU32(value, plain.code);
    return plain.code >= 0;
}
bool get(nQOBJ100::iObjectReader& reader, uint64_t& value, tPlain& plain) {
    reader.readU64(value, plain.code);
    return plain.code >= 0;
}
bool get(nQOBJ100::iObjectReader& reader, double& value, tPlain& plain) {
    // Read into a local first, so the caller's double changes only after the stream call
    // succeeded.
    uint64_t bits = 0;
    reader.readU64(bits, plain.code);
    if (plain.code < 0) return false;
    value = fromBits(bits);
    return true;
}
bool get(nQOBJ100::iObjectReader& reader, tText& value, tPlain& plain) {
    // Collected apart from the caller's text, which is replaced only once the count and all units
    // are in.
    std::u16string text;
    if (!readText(reader, text, plain)) return false;
    value = tText(std::move(text));
    return true;
}

// A value goes as its id, then the value; a list as its id, its count, then the items.
template <class T>
void writeTagged(nQOBJ100::iObjectWriter& writer, nQATTR100::tAttributeID id, const T& value,
                 nQSTAT100::tStatus2& status) {
    // Checked before the id is written, so a call with a fatal status adds nothing to the stream.
    if (status.isFatal()) return;
    tPlain plain(status);
    writer.writeU32(id, plain.code);
    if (plain.code >= 0) put(writer, value, plain);
}

// A list of the texts "a" and "bc" goes as the id, the count 2, then 1 and its unit, then 2 and
// its two units. The items carry no id of their own.
template <class T>
void writeTaggedList(nQOBJ100::iObjectWriter& writer, nQATTR100::tAttributeID id,
                     const std::vector<T>& value, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    tPlain plain(status);
    writer.writeU32(id, plain.code);
    if (plain.code >= 0) writer.writeU32(static_cast<uint32_t>(value.size()), plain.code);
    for (std::size_t i = 0; i < value.size() && plain.code >= 0; ++i) put(writer, value[i], plain);
}

template <class T>
void readTagged(nQOBJ100::iObjectReader& reader, nQATTR100::tAttributeID id, T& value,
                nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    tPlain plain(status);
    // The result of get can be ignored: a failure is already in plain.code and reaches the status
    // from there.
    if (readID(reader, id, plain)) get(reader, value, plain);
}

// Item by item, so a count the stream cannot back is never reserved; the list changes only
// when every item was read.
template <class T>
void readTaggedList(nQOBJ100::iObjectReader& reader, nQATTR100::tAttributeID id,
                    std::vector<T>& value, nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    tPlain plain(status);
    uint32_t count = 0;
    // The code is set by now, and the destructor of plain reports it; the list has not been
    // touched.
    if (!readID(reader, id, plain)) return;
    reader.readU32(count, plain.code);
    std::vector<T> read;
    try {
        for (uint32_t i = 0; i < count && plain.code >= 0; ++i) {
            T item{};
            if (get(reader, item, plain)) read.push_back(std::move(item));
        }
    } catch (const std::bad_alloc&) {
        // Items read so far are dropped with the local list, and the negative code keeps the swap
        // below from happening.
        plain.code = kAllocationFailed;
    }
    // Replaces the old items rather than adding to them, so a stored count of 0 empties the list.
    // Swapping needs no storage, so nothing can fail after the last item is read.
    if (plain.code >= 0) value.swap(read);
}

}  // namespace

void tAttributeSerializationStrategy::write(nQOBJ100::iObjectWriter& writer,
                                            nQATTR100::tAttributeID id, int32_t value,
                                            nQSTAT100::tStatus2& status) {
    writeTagged(writer, id, value, status);
}

void tAttributeSerializationStrategy::write(nQOBJ100::iObjectWriter& writer,
                                            nQATTR100::tAttributeID id, uint32_t value,
                                            nQSTAT100::tStatus2& status) {
    writeTagged(writer, id, value, status);
}

// The stream records the id but not the type of the value. An attribute written through this
// overload must be read through the uint64_t one, or the reader takes the wrong width and
// everything after it is shifted.
void tAttributeSerializationStrategy::write(nQOBJ100::iObjectWriter& writer,
                                            nQATTR100::tAttributeID id, uint64_t value,
                                            nQSTAT100::tStatus2& status) {
    writeTagged(writer, id, value, status);
}

void tAttributeSerializationStrategy::write(nQOBJ100::iObjectWriter& writer,
                                            nQATTR100::tAttributeID id, double value,
                                            nQSTAT100::tStatus2& status) {
    writeTagged(writer, id, value, status);
}

void tAttributeSerializationStrategy::write(nQOBJ100::iObjectWriter& writer,
                                            nQATTR100::tAttributeID id,
                                            const std::vector<double>& value,
                                            nQSTAT100::tStatus2& status) {
    writeTaggedList(writer, id, value, status);
}

// A text counts as a single value here, although it has a count: writeText adds that count, not
// the list template.
void tAttributeSerializationStrategy::write(nQOBJ100::iObjectWriter& writer,
                                            nQATTR100::tAttributeID id, const tText& value,
                                            nQSTAT100::tStatus2& status) {
    writeTagged(writer, id, value, status);
}

void tAttributeSerializationStrategy::write(nQOBJ100::iObjectWriter& writer,
                                            nQATTR100::tAttributeID id,
                                            const std::vector<tText>& value,
                                            nQSTAT100::tStatus2& status) {
    writeTaggedList(writer, id, value, status);
}

// The type of the caller's variable picks the overload, and with it how much is taken from the
// stream after the id.
void tAttributeSerializationStrategy::read(nQOBJ100::iObjectReader& reader,
                                           nQATTR100::tAttributeID id, int32_t& value,
                                           nQSTAT100::tStatus2& status) {
    readTagged(reader, id, value, status);
}

void tAttributeSerializationStrategy::read(nQOBJ100::iObjectReader& reader,
                                           nQATTR100::tAttributeID id, uint32_t& value,
                                           nQSTAT100::tStatus2& status) {
    readTagged(reader, id, value, status);
}

void tAttributeSerializationStrategy::read(nQOBJ100::iObjectReader& reader,
                                           nQATTR100::tAttributeID id, uint64_t& value,
                                           nQSTAT100::tStatus2& status) {
    readTagged(reader, id, value, status);
}

void tAttributeSerializationStrategy::read(nQOBJ100::iObjectReader& reader,
                                           nQATTR100::tAttributeID id, double& value,
                                           nQSTAT100::tStatus2& status) {
    readTagged(reader, id, value, status);
}

void tAttributeSerializationStrategy::read(nQOBJ100::iObjectReader& reader,
                                           nQATTR100::tAttributeID id, std::vector<double>& value,
                                           nQSTAT100::tStatus2& status) {
    readTaggedList(reader, id, value, status);
}

void tAttributeSerializationStrategy::read(nQOBJ100::iObjectReader& reader,
                                           nQATTR100::tAttributeID id, tText& value,
                                           nQSTAT100::tStatus2& status) {
    readTagged(reader, id, value, status);
}

// A failure inside one text ends the whole list, and the caller keeps the items it had before.
void tAttributeSerializationStrategy::read(nQOBJ100::iObjectReader& reader,
                                           nQATTR100::tAttributeID id, std::vector<tText>& value,
                                           nQSTAT100::tStatus2& status) {
    readTaggedList(reader, id, value, status);
}

}  // namespace nQEXP200

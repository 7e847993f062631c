/*
 * Turns settings objects into snapshots that can be rebuilt later by class name, and carries typed
 * values through bounded parameter blocks. A checked snapshot is serialized, recreated, read back
 * and serialized again before it is accepted; the plain one is serialized once into a writer that
 * the caller can reuse. Block reads and writes share one buffer but keep separate positions, and
 * numbers are stored low byte first. Serialization reports through an int32_t and the callers
 * through tStatus2, so fail() carries codes from one to the other. The object reader at the end
 * turns a block that runs short into a negative code.
 */
#include <cstring>
#include <new>

#include "qobj/iObjectStream.h"
#include "qobj/tBytesObjectReader.h"
#include "qobj/tClass.h"
#include "qobj/tRecordingObjectWriter.h"
#include "qrtl/iControlParameterBlock.h"
#include "qrtl/tPrimitiveSettings.h"
#include "qrtl/tSettingsSnapshot.h"

namespace nQRTL100 {

namespace {
constexpr int32_t kStreamEnded = -88320;
constexpr int32_t kUnknownClassName = -88310;

// Records errors only: a code of 0 or above is ignored, and an error already in status stays, so
// the first one is what the caller sees. A positive code in status does not block a later error.
void fail(nQSTAT100::tStatus2& status, int32_t code) {
    if (status.code < 0 || code >= 0) return;
    status._allocateImplementationObject(code, "qrtl", "qrtl", 0, nullptr);
}
}  // namespace

// Settings base.

nQOBJ100::tClassIDWord iPrimitiveSettings::kClassIDWord = &iPrimitiveSettings::kClassIDWord;
// The word holds its own address, which no other live object shares, so it can identify the type
// without a table of numbers.
nQOBJ100::tClassIDWord tPrimitiveSettings::kClassIDWord = &tPrimitiveSettings::kClassIDWord;

tPrimitiveSettings::~tPrimitiveSettings() = default;

void* tPrimitiveSettings::___CPPKRLCast(const void* classID) {
    return nQOBJ100::castThroughBases<tPrimitiveSettings, iPrimitiveSettings>(this, classID);
}

void tPrimitiveSettings::setRuntimePrimitiveID(uint32_t id, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mRuntimePrimitiveID = id;
}

// Gives 0 under an error status, which a caller cannot tell from a stored 0.
uint32_t tPrimitiveSettings::getRuntimePrimitiveID(nQSTAT100::tStatus2& status) const {
    return status.code < 0 ? 0 : mRuntimePrimitiveID;
}

void tPrimitiveSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    writer.writeU32(mRuntimePrimitiveID, status);
}

// Must read the same fields in the same order as writeExternal, or the read-back check below
// fails.
void tPrimitiveSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    reader.readU32(mRuntimePrimitiveID, status);
}

// Read-back check.

bool takeCheckedSnapshot(iPrimitiveSettings& settings, tSettingsSnapshot& snapshot,
                         nQSTAT100::tStatus2& status) {
    // The snapshot is valid only when true is returned. It is filled after the comparison, so a
    // failed write, lookup or read-back leaves it as it was.
    if (status.code < 0) return false;
    int32_t code = 0;
    try {
        nQOBJ100::tClass* own = settings.getClass(code);
        if (own == nullptr) {
            fail(status, code < 0 ? code : kUnknownClassName);
            return false;
        }
        // Room for a settings object of the usual size at once, and for its second write.
        nQOBJ100::tRecordingObjectWriter first;
        first.reserve(2048, 256);
        settings.writeExternal(first, code);
        // Goes through the name although own is at hand, because the snapshot keeps only the name
        // and a later rebuild has nothing else to find the class by.
        nQOBJ100::tClass* byName = nQOBJ100::tClass::forName(own->getName(), code);
        nQOBJ100::tObject* object = byName != nullptr ? byName->newInstance(code) : nullptr;
        // The recreated object goes again on every path, a full heap's included.
        struct tRecreated {
            nQOBJ100::tClass* cls;
            // A reference to the local pointer, so drop() clears that too and the destructor finds
            // nothing left to delete after an explicit drop.
            nQOBJ100::tObject*& object;
            void drop() {
                if (object == nullptr) return;
                // A status of its own, so an earlier error does not reach the deletion and a
                // failed deletion does not replace the result in code.
                int32_t deleted = 0;
                cls->deleteInstance(object, deleted);
                object = nullptr;
            }
            ~tRecreated() { drop(); }
        } owner{byName, object};
        auto* recreated = nQOBJ100::checkedCast<iPrimitiveSettings>(object);
        // An error from the write, the lookup or the creation is kept; the general code is used
        // only when none of them set one.
        if (code >= 0 && recreated == nullptr) code = kUnknownClassName;
        nQOBJ100::tRecordingObjectWriter second;
        second.reserve(first.bytes().size(), first.tape().size());
        bool overLeft = false;
        if (code >= 0) {
            nQOBJ100::tBytesObjectReader reader(first);
            recreated->readExternal(reader, code);
            // Catches a readExternal that stops early. If 8 bytes were written and only 4 read,
            // the unread field may keep a default equal to the original, and both writes would
            // then match; the 4 bytes left over still reveal it.
            overLeft = reader.remaining() != 0;
            recreated->writeExternal(second, code);
        }
        // The pointer recreated dangles from here on; the steps below use just the two recordings.
        owner.drop();
        // Tested before the comparison, so a failed read is reported with its own code and not as
        // a mismatch.
        if (code < 0) {
            fail(status, code);
            return false;
        }
        if (overLeft || first.bytes() != second.bytes() || first.tape() != second.tape()) {
            fail(status, kReadBackMismatch);
            return false;
        }
        snapshot.className = own->getName();
        // A separate status keeps the getter from touching the caller's. If the getter fails, the
        // snapshot still succeeds with whatever id it returned.
        nQSTAT100::tStatus2 scratch;
        snapshot.primitiveID = settings.getRuntimePrimitiveID(scratch);
        first.moveInto(snapshot.bytes, snapshot.tape);
        return true;
    } catch (const std::bad_alloc&) {
        // No bad_alloc leaves the function. The stack has unwound by now, so the recreated object
        // is already deleted.
        fail(status, -50352);
        return false;
    }
}

bool takeSnapshot(iPrimitiveSettings& settings, nQOBJ100::tRecordingObjectWriter& writer,
                  tSettingsSnapshot& snapshot, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    int32_t code = 0;
    try {
        nQOBJ100::tClass* own = settings.getClass(code);
        if (own == nullptr) {
            fail(status, code < 0 ? code : kUnknownClassName);
            return false;
        }
        // The writer is reused between calls; without this the bytes of the previous settings
        // would stand in front of the new ones.
        writer.clear();
        settings.writeExternal(writer, code);
        // Checked before the snapshot is touched, so a failed write leaves its earlier content in
        // place.
        if (code < 0) {
            fail(status, code);
            return false;
        }
        snapshot.className = own->getName();
        nQSTAT100::tStatus2 scratch;
        snapshot.primitiveID = settings.getRuntimePrimitiveID(scratch);
        // Copied and not moved, so the writer keeps its buffers for the next call.
        snapshot.tape.assign(writer.tape().begin(), writer.tape().end());
        snapshot.bytes.assign(writer.bytes().begin(), writer.bytes().end());
        return true;
    } catch (const std::bad_alloc&) {
        fail(status, -50352);
        return false;
    }
}

// Parameter blocks.

bool tDelegatingControlParameterBlock::_put(uint64_t bits, uint32_t width,
                                            nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    // Compares with the room left instead of adding width to the position, which could wrap. With
    // capacity 6 and position 4, a 4-byte value finds 2 bytes and is refused whole; the position
    // stays at 4, so a 2-byte value still fits afterwards.
    if (mCapacity - mWritePosition < width) {
        // Set only while status is 0, so an earlier code survives; the return value reports the
        // overrun in either case.
        if (status.code == 0)
            status._allocateImplementationObject(kBlockOverrunWarning, "qrtl", "qrtl", 0, nullptr);
        return false;
    }
    // Shifting makes the layout independent of the machine's byte order: 0x01020304 with width 4
    // is stored as 04 03 02 01.
    for (uint32_t i = 0; i < width; ++i)
        mBuffer[mWritePosition + i] = static_cast<uint8_t>(bits >> (8 * i));
    mWritePosition += width;
    return true;
}

// Mirror of _put with its own position. The limit is the capacity, not what has been written, and
// bits is left alone on failure.
bool tDelegatingControlParameterBlock::_get(uint64_t& bits, uint32_t width,
                                            nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    if (mCapacity - mReadPosition < width) {
        if (status.code == 0)
            status._allocateImplementationObject(kBlockOverrunWarning, "qrtl", "qrtl", 0, nullptr);
        return false;
    }
    bits = 0;
    for (uint32_t i = 0; i < width; ++i)
        bits |= static_cast<uint64_t>(mBuffer[mReadPosition + i]) << (8 * i);
    mReadPosition += width;
    return true;
}

void tDelegatingControlParameterBlock::writeU8(uint8_t value, nQSTAT100::tStatus2& status) {
    _put(value, 1, status);
}
void tDelegatingControlParameterBlock::writeI16(int16_t value, nQSTAT100::tStatus2& status) {
    // The unsigned step avoids sign extension: -2 becomes 0xFFFE, stored as FE FF.
    _put(static_cast<uint16_t>(value), 2, status);
}
void tDelegatingControlParameterBlock::writeI32(int32_t value, nQSTAT100::tStatus2& status) {
    _put(static_cast<uint32_t>(value), 4, status);
}
void tDelegatingControlParameterBlock::writeU32(uint32_t value, nQSTAT100::tStatus2& status) {
    _put(value, 4, status);
}
void tDelegatingControlParameterBlock::writeF64(double value, nQSTAT100::tStatus2& status) {
    uint64_t bits = 0;
    // Copies the bit pattern without converting the number, so readF64 gets back exactly the same
    // double.
    std::memcpy(&bits, &value, sizeof bits);
    _put(bits, 8, status);
}
void tDelegatingControlParameterBlock::writeWideString(const std::u16string& value,
                                                       nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // All or nothing: the count and the units must fit together.
    const uint64_t need = 4 + 2 * static_cast<uint64_t>(value.size());
    // The count must fit its 4 bytes, and need is 64 bits wide so that doubling a large size
    // cannot wrap. Three units need 4 + 6 = 10 bytes.
    if (value.size() > 0xFFFFFFFFu || need > mCapacity - mWritePosition) {
        if (status.code == 0)
            status._allocateImplementationObject(kBlockOverrunWarning, "qrtl", "qrtl", 0, nullptr);
        return;
    }
    // The room was checked above, so these results need no test. The count is in 16-bit units, not
    // bytes, and no terminator is stored.
    _put(value.size(), 4, status);
    for (char16_t unit : value) _put(unit, 2, status);
}

// On failure value keeps what the caller put there, as in the other scalar readers.
void tDelegatingControlParameterBlock::readU8(uint8_t& value, nQSTAT100::tStatus2& status) {
    uint64_t bits = 0;
    if (_get(bits, 1, status)) value = static_cast<uint8_t>(bits);
}
void tDelegatingControlParameterBlock::readI16(int16_t& value, nQSTAT100::tStatus2& status) {
    uint64_t bits = 0;
    if (_get(bits, 2, status)) value = static_cast<int16_t>(static_cast<uint16_t>(bits));
}
void tDelegatingControlParameterBlock::readI32(int32_t& value, nQSTAT100::tStatus2& status) {
    uint64_t bits = 0;
    if (_get(bits, 4, status)) value = static_cast<int32_t>(static_cast<uint32_t>(bits));
}
void tDelegatingControlParameterBlock::readU32(uint32_t& value, nQSTAT100::tStatus2& status) {
    uint64_t bits = 0;
    if (_get(bits, 4, status)) value = static_cast<uint32_t>(bits);
}
void tDelegatingControlParameterBlock::readF64(double& value, nQSTAT100::tStatus2& status) {
    uint64_t bits = 0;
    if (_get(bits, 8, status)) std::memcpy(&value, &bits, sizeof value);
}
void tDelegatingControlParameterBlock::readWideString(std::u16string& value,
                                                      nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Remembered so that a failed read also gives the count back. With 10 bytes left and a count
    // of 4, 8 bytes are needed but 6 remain, and the position returns to the start.
    const uint32_t start = mReadPosition;
    uint64_t count = 0;
    if (!_get(count, 4, status)) return;
    // The count is bounded by what the block really holds.
    if (2 * count > mCapacity - mReadPosition) {
        mReadPosition = start;
        if (status.code == 0)
            status._allocateImplementationObject(kBlockOverrunWarning, "qrtl", "qrtl", 0, nullptr);
        return;
    }
    std::u16string units;
    try {
        units.resize(count);
    } catch (const std::bad_alloc&) {
        mReadPosition = start;
        fail(status, -50352);
        return;
    }
    for (auto& unit : units) {
        uint64_t bits = 0;
        _get(bits, 2, status);
        unit = static_cast<char16_t>(bits);
    }
    // Swapped in last, so value changes only once the whole string has been read.
    value.swap(units);
}

tFixedSizeControlParameterBlock::tFixedSizeControlParameterBlock(uint32_t size)
    : tDelegatingControlParameterBlock(nullptr, 0) {
    try {
        // Zero filled, so bytes read before being written are 0. The base starts with null and 0
        // because mStorage is constructed after it.
        mStorage.assign(size, 0);
        _setStorage(mStorage.data(), size);
    } catch (const std::bad_alloc&) {
        // A block without storage: every access overruns.
    }
}

bool tControlBlockObjectReader::_read(uint8_t* out, uint32_t count, int32_t& status) {
    if (status < 0) return false;
    // Tested for the whole request first, so a short block consumes nothing and the readU8 calls
    // below cannot overrun.
    if (mBlock.getCapacity() - mBlock.getReadPosition() < count) {
        status = kStreamEnded;
        return false;
    }
    nQSTAT100::tStatus2 local;
    for (uint32_t i = 0; i < count; ++i) mBlock.readU8(out[i], local);
    return true;
}

void tControlBlockObjectReader::readString(std::string& value, int32_t& status) {
    uint8_t count[4];
    if (!_read(count, 4, status)) return;
    // The top byte is widened first, because 0x80 << 24 does not fit a signed int.
    const uint32_t n = count[0] | count[1] << 8 | count[2] << 16 | uint32_t(count[3]) << 24;
    std::string text;
    try {
        // The length is checked before memory is requested. With n = 9 and 5 bytes left, text
        // stays empty and the size test below reports the end of the stream; n = 0 passes as an
        // empty string.
        text.resize(n <= mBlock.getCapacity() - mBlock.getReadPosition() ? n : 0);
    } catch (const std::bad_alloc&) {
        status = -50352;
        return;
    }
    if (text.size() != n) {
        status = kStreamEnded;
        return;
    }
    if (_read(reinterpret_cast<uint8_t*>(text.data()), n, status)) value.swap(text);
}

// Generates one reader for each integer type: bytes are joined low byte first, and value is
// assigned only after a full read.
#define QRTL_BLOCK_READ(NAME, TYPE)                                                        \
    void tControlBlockObjectReader::NAME(TYPE& value, int32_t& status) {                   \
        uint8_t bytes[sizeof(TYPE)];                                                       \
        if (!_read(bytes, sizeof(TYPE), status)) return;                                   \
        uint64_t bits = 0;                                                                 \
        for (unsigned i = 0; i < sizeof(TYPE); ++i) bits |= uint64_t(bytes[i]) << (8 * i); \
        value = static_cast<TYPE>(bits);                                                   \
    }
QRTL_BLOCK_READ(readI16, int16_t)
QRTL_BLOCK_READ(readU16, uint16_t)
QRTL_BLOCK_READ(readI32, int32_t)
QRTL_BLOCK_READ(readU32, uint32_t)
QRTL_BLOCK_READ(readU64, uint64_t)
#undef QRTL_BLOCK_READ

}  // namespace nQRTL100

/*
 * Implements a bounded array writer and the settings object that describes a stream proxy pair.
 * The writer fills a caller's buffer and turns overflow into a warning. The settings object is
 * copied, cloned and serialized field by field, its base part going first in the stream, and is
 * registered with the class framework so that it can be created by class. Each operation does
 * nothing when handed a status that is already negative, which lets callers chain calls and check
 * once at the end. Failed allocations become status codes here.
 */
#include "qexp/calibrationStreams.h"

#include <cstring>
#include <new>

#include "qobj/iObjectStream.h"

namespace nQSER100 {

// Copies what fits and drops the rest. With capacity 10 and 8 bytes written, a write of 4 copies
// 2, brings the total to 10 and sets the warning; a later write finds no room and copies nothing.
void tArrayWriter2::write(const void* bytes, uint32_t count, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Cannot wrap below zero, because mWritten grows by at most the room left. A null destination
    // was given capacity 0, so it has no room either.
    const uint32_t room = mCapacity - mWritten;
    const uint32_t taken = count < room ? count : room;
    if (taken != 0 && bytes != nullptr) {
        std::memcpy(mDestination + mWritten, bytes, taken);
        mWritten += taken;
    }
    // Only a clean status receives the warning, so an earlier warning is not overwritten.
    if (taken < count && status.code == 0)
        status._allocateImplementationObject(kWarnOverrun, "qexp", "qexp/calibrationStreams", 0,
                                             nullptr);
}

}  // namespace nQSER100

namespace nQMRT100 {

namespace {

constexpr int32_t kErrAllocationFailed = -50352;

// Shared by the three name setters. std::string assignment leaves its target unchanged when it
// throws, so a failure loses nothing.
void copyName(std::string& target, const std::string& name, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    try {
        target = name;
    } catch (const std::bad_alloc&) {
        status._allocateImplementationObject(kErrAllocationFailed, "qexp",
                                             "qexp/calibrationStreams", 0, nullptr);
    }
}

// Factory handed to the class registration below. It reports through a plain int32_t rather than a
// tStatus2, as clone and the serialization methods do.
nQOBJ100::tObject* createSettings(int32_t& status) {
    if (status < 0) return nullptr;
    try {
        return new tNetworkProxyPrimitiveSettings;
    } catch (const std::bad_alloc&) {
        status = kErrAllocationFailed;
        return nullptr;
    }
}

void destroySettings(nQOBJ100::tObject* object, int32_t& status) {
    // With a failing status the object is left alive and still belongs to the caller.
    if (status >= 0) delete object;
}

}  // namespace

QOBJ_DEFINE_CLASS_FRAME(tNetworkProxyPrimitiveSettings, nQRTL100::tPrimitiveSettings)
QOBJ_DEFINE_INTERFACE(iOutputStreamPrimitiveSupervisor,
                      "nQMRT100::iOutputStreamPrimitiveSupervisor")
QOBJ_DEFINE_INTERFACE(iBufferInputStreamPrimitiveSupervisor,
                      "nQMRT100::iBufferInputStreamPrimitiveSupervisor")

tNetworkProxyPrimitiveSettings::tNetworkProxyPrimitiveSettings(
    const tNetworkProxyPrimitiveSettings& other)
    : nQOBJ100::tObject(other), nQRTL100::tPrimitiveSettings(other) {
    *this = other;
}

// The copy constructor and, through it, clone also rely on this assignment, so a new field must be
// added here as well as to both serialization methods.
tNetworkProxyPrimitiveSettings& tNetworkProxyPrimitiveSettings::operator=(
    const tNetworkProxyPrimitiveSettings& other) {
    if (this == &other) return *this;
    mLinkedPrimitiveID = other.mLinkedPrimitiveID;
    mSampleSize = other.mSampleSize;
    mUserModeStreamID = other.mUserModeStreamID;
    mSetting2 = other.mSetting2;
    mStreamBridgeName = other.mStreamBridgeName;
    mHostName = other.mHostName;
    mStreamName = other.mStreamName;
    // The base assignment must be called explicitly; a hand-written operator= does not copy the
    // base part by itself.
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tNetworkProxyPrimitiveSettings::~tNetworkProxyPrimitiveSettings() = default;

void tNetworkProxyPrimitiveSettings::setStreamBridgeName(const std::string& name,
                                                         nQSTAT100::tStatus2& status) {
    copyName(mStreamBridgeName, name, status);
}

void tNetworkProxyPrimitiveSettings::setHostName(const std::string& name,
                                                 nQSTAT100::tStatus2& status) {
    copyName(mHostName, name, status);
}

void tNetworkProxyPrimitiveSettings::setStreamName(const std::string& name,
                                                   nQSTAT100::tStatus2& status) {
    copyName(mStreamName, name, status);
}

// The caller owns the copy. If copying a string runs out of memory, the language frees the
// half-built object before the handler runs.
nQOBJ100::iCloneable* tNetworkProxyPrimitiveSettings::clone(int32_t& status) const {
    if (status < 0) return nullptr;
    try {
        return new tNetworkProxyPrimitiveSettings(*this);
    } catch (const std::bad_alloc&) {
        status = kErrAllocationFailed;
        return nullptr;
    }
}

// The order of these calls is the stream format: base part, four 32-bit words, then three strings.
// readExternal must follow it exactly.
void tNetworkProxyPrimitiveSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                   int32_t& status) const {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
    writer.writeU32(mLinkedPrimitiveID, status);
    writer.writeU32(mSampleSize, status);
    writer.writeU32(mUserModeStreamID, status);
    writer.writeU32(mSetting2, status);
    writer.writeString(mStreamBridgeName, status);
    writer.writeString(mHostName, status);
    writer.writeString(mStreamName, status);
}

// Reads straight into the members, so a failure midway can leave some fields new and others old.
void tNetworkProxyPrimitiveSettings::readExternal(nQOBJ100::iObjectReader& reader,
                                                  int32_t& status) {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    reader.readU32(mLinkedPrimitiveID, status);
    reader.readU32(mSampleSize, status);
    reader.readU32(mUserModeStreamID, status);
    reader.readU32(mSetting2, status);
    // Only the strings need storage of their own, so they alone sit inside the try.
    try {
        reader.readString(mStreamBridgeName, status);
        reader.readString(mHostName, status);
        reader.readString(mStreamName, status);
    } catch (const std::bad_alloc&) {
        // Keeps an error already reported by the reader instead of replacing it with the
        // allocation error.
        if (status >= 0) status = kErrAllocationFailed;
    }
}

namespace {
// Registered when the library loads, as the framework's classes are.
nQOBJ100::tClassImplementation gRegistration{tNetworkProxyPrimitiveSettings::kClassName,
                                             &createSettings, &destroySettings,
                                             &tNetworkProxyPrimitiveSettings::kClassIDWord};
}  // namespace

}  // namespace nQMRT100

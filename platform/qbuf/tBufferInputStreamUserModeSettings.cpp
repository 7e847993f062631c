#include "qbuf/tBufferInputStreamUserModeSettings.h"

#include <cstring>
#include <new>

#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"

namespace nQBUFR100 {

QOBJ_DEFINE_CLASS_FRAME(tBufferInputStreamUserModeSettings, nQRTL100::tPrimitiveSettings)

tBufferInputStreamUserModeSettings::tBufferInputStreamUserModeSettings(
    const tBufferInputStreamUserModeSettings& other)
    : nQOBJ100::tObject(other), nQRTL100::tPrimitiveSettings(other) {
    *this = other;
}

tBufferInputStreamUserModeSettings& tBufferInputStreamUserModeSettings::operator=(
    const tBufferInputStreamUserModeSettings& other) {
    if (this == &other) return *this;
    mKernelPrimitiveID = other.mKernelPrimitiveID;
    mIsContinuous = other.mIsContinuous;
    mTotal = other.mTotal;
    mRate = other.mRate;
    mDispatcherName = other.mDispatcherName;
    mLinksModified = other.mLinksModified;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tBufferInputStreamUserModeSettings::~tBufferInputStreamUserModeSettings() = default;

void tBufferInputStreamUserModeSettings::acceptChanges() {
    mLinksModified = false;
    ++mAccepted;
}

void tBufferInputStreamUserModeSettings::setKernelPrimitiveID(uint32_t id) {
    if (id != mKernelPrimitiveID) mLinksModified = true;
    mKernelPrimitiveID = id;
}

// The copy is made through the class, as the runtime deletes it through the class.
nQOBJ100::iCloneable* tBufferInputStreamUserModeSettings::clone(int32_t& status) const {
    if (status < 0) return nullptr;
    nQOBJ100::tClass* cls = const_cast<tBufferInputStreamUserModeSettings*>(this)->getClass(status);
    nQOBJ100::tObject* object = cls != nullptr ? cls->newInstance(status) : nullptr;
    auto* copy = nQOBJ100::checkedCast<tBufferInputStreamUserModeSettings>(object);
    if (copy == nullptr) {
        if (object != nullptr) {
            int32_t deletion = 0;
            cls->deleteInstance(object, deletion);
        }
        if (status >= 0) status = -50352;
        return nullptr;
    }
    try {
        *copy = *this;
    } catch (const std::bad_alloc&) {
        int32_t deletion = 0;
        cls->deleteInstance(copy, deletion);
        status = -50352;
        return nullptr;
    }
    return copy;
}

void tBufferInputStreamUserModeSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                       int32_t& status) const {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
    writer.writeU32(mKernelPrimitiveID, status);
    writer.writeU32(mIsContinuous, status);
    writer.writeU64(mTotal, status);
    uint64_t rateBits = 0;
    std::memcpy(&rateBits, &mRate, sizeof rateBits);
    writer.writeU64(rateBits, status);
    writer.writeString(mDispatcherName, status);
}

void tBufferInputStreamUserModeSettings::readExternal(nQOBJ100::iObjectReader& reader,
                                                      int32_t& status) {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    reader.readU32(mKernelPrimitiveID, status);
    reader.readU32(mIsContinuous, status);
    reader.readU64(mTotal, status);
    uint64_t rateBits = 0;
    std::memcpy(&rateBits, &mRate, sizeof rateBits);
    reader.readU64(rateBits, status);
    std::memcpy(&mRate, &rateBits, sizeof mRate);
    try {
        reader.readString(mDispatcherName, status);
    } catch (const std::bad_alloc&) {
        if (status >= 0) status = -50352;
    }
}

namespace {

nQOBJ100::tObject* create(int32_t& status) {
    if (status < 0) return nullptr;
    try {
        return new tBufferInputStreamUserModeSettings;
    } catch (const std::bad_alloc&) {
        status = -50352;
        return nullptr;
    }
}

void destroy(nQOBJ100::tObject* object, int32_t& status) {
    if (status >= 0) delete object;
}

// The stand-in registers its classes when it is loaded, as the buffer library does.
nQOBJ100::tClassImplementation gRegistration(tBufferInputStreamUserModeSettings::kClassName,
                                             &create, &destroy,
                                             &tBufferInputStreamUserModeSettings::kClassIDWord);

}  // namespace
}  // namespace nQBUFR100

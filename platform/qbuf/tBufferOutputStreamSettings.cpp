#include "qbuf/tBufferOutputStreamSettings.h"

#include <new>

#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"

namespace nQBUFR100 {

QOBJ_DEFINE_CLASS_FRAME(tBufferOutputStreamUserModeSettings, nQRTL100::tPrimitiveSettings)
QOBJ_DEFINE_CLASS_FRAME(tBufferOutputStreamKernelModeSettings, nQRTL100::tPrimitiveSettings)

namespace {

template <class T>
nQOBJ100::iCloneable* cloneOf(const T& settings, int32_t& status) {
    if (status < 0) return nullptr;
    try {
        return new T(settings);
    } catch (const std::bad_alloc&) {
        status = -50352;
        return nullptr;
    }
}

template <class T>
nQOBJ100::tObject* create(int32_t& status) {
    if (status < 0) return nullptr;
    try {
        return new T;
    } catch (const std::bad_alloc&) {
        status = -50352;
        return nullptr;
    }
}

void destroy(nQOBJ100::tObject* object, int32_t& status) {
    if (status >= 0) delete object;
}

// The stand-in registers its classes when it is loaded, as the buffer library does.
nQOBJ100::tClassImplementation gUserRegistration(
    tBufferOutputStreamUserModeSettings::kClassName, &create<tBufferOutputStreamUserModeSettings>,
    &destroy, &tBufferOutputStreamUserModeSettings::kClassIDWord);
nQOBJ100::tClassImplementation gKernelRegistration(
    tBufferOutputStreamKernelModeSettings::kClassName,
    &create<tBufferOutputStreamKernelModeSettings>, &destroy,
    &tBufferOutputStreamKernelModeSettings::kClassIDWord);

}  // namespace

// ---- user mode ------------------------------------------------------------------------------

tBufferOutputStreamUserModeSettings::tBufferOutputStreamUserModeSettings() {
    mFields[kKernelPrimitiveID] = kNoPrimitiveID;
    mFields[kSampleAggregatesProducedPrimitiveID] = kNoPrimitiveID;
}

tBufferOutputStreamUserModeSettings::tBufferOutputStreamUserModeSettings(
    const tBufferOutputStreamUserModeSettings& other)
    : nQOBJ100::tObject(other), nQRTL100::tPrimitiveSettings(other) {
    *this = other;
}

tBufferOutputStreamUserModeSettings& tBufferOutputStreamUserModeSettings::operator=(
    const tBufferOutputStreamUserModeSettings& other) {
    if (this == &other) return *this;
    mFields = other.mFields;
    mLinksModified = other.mLinksModified;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tBufferOutputStreamUserModeSettings::~tBufferOutputStreamUserModeSettings() = default;

void tBufferOutputStreamUserModeSettings::acceptChanges() {
    mLinksModified = false;
    ++mAccepted;
}

void tBufferOutputStreamUserModeSettings::setKernelPrimitiveID(uint32_t id) {
    if (id != mFields[kKernelPrimitiveID]) mLinksModified = true;
    mFields[kKernelPrimitiveID] = id;
}

nQOBJ100::iCloneable* tBufferOutputStreamUserModeSettings::clone(int32_t& status) const {
    return cloneOf(*this, status);
}

void tBufferOutputStreamUserModeSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                        int32_t& status) const {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
    for (uint32_t value : mFields) writer.writeU32(value, status);
}

void tBufferOutputStreamUserModeSettings::readExternal(nQOBJ100::iObjectReader& reader,
                                                       int32_t& status) {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    for (uint32_t& value : mFields) reader.readU32(value, status);
}

// ---- kernel mode ----------------------------------------------------------------------------

tBufferOutputStreamKernelModeSettings::tBufferOutputStreamKernelModeSettings(
    const tBufferOutputStreamKernelModeSettings& other)
    : nQOBJ100::tObject(other), nQRTL100::tPrimitiveSettings(other) {
    *this = other;
}

tBufferOutputStreamKernelModeSettings& tBufferOutputStreamKernelModeSettings::operator=(
    const tBufferOutputStreamKernelModeSettings& other) {
    if (this == &other) return *this;
    mAccessorDeployment = other.mAccessorDeployment;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tBufferOutputStreamKernelModeSettings::~tBufferOutputStreamKernelModeSettings() = default;

nQOBJ100::iCloneable* tBufferOutputStreamKernelModeSettings::clone(int32_t& status) const {
    return cloneOf(*this, status);
}

void tBufferOutputStreamKernelModeSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                          int32_t& status) const {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
    writer.writeU32(mAccessorDeployment, status);
}

void tBufferOutputStreamKernelModeSettings::readExternal(nQOBJ100::iObjectReader& reader,
                                                         int32_t& status) {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    reader.readU32(mAccessorDeployment, status);
}

}  // namespace nQBUFR100

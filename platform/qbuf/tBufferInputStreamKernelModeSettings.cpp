/*
 * Implements copying, cloning and streaming of the kernel-mode input stream settings. The copy
 * constructor and clone both end in operator=, so that operator decides what a copy carries.
 * writeExternal and readExternal form a pair whose field order has to stay the same.
 */
#include "qbuf/tBufferInputStreamKernelModeSettings.h"

#include <new>

#include "qbuf/settingsClass.h"
#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"

namespace nQBUFR100 {

QOBJ_DEFINE_CLASS_FRAME(tBufferInputStreamKernelModeSettings, nQRTL100::tPrimitiveSettings)

tBufferInputStreamKernelModeSettings::tBufferInputStreamKernelModeSettings(
    const tBufferInputStreamKernelModeSettings& other)
    : nQOBJ100::tObject(other), nQRTL100::tPrimitiveSettings(other) {
    *this = other;
}

// mAccepted is left out on purpose of the copy's meaning: a new copy starts at 0 and an assigned
// object keeps its own count. A field added to the class must be added here, or clones lose it.
tBufferInputStreamKernelModeSettings& tBufferInputStreamKernelModeSettings::operator=(
    const tBufferInputStreamKernelModeSettings& other) {
    if (this == &other) return *this;
    mAccessorDeployment = other.mAccessorDeployment;
    mDispatcherName = other.mDispatcherName;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tBufferInputStreamKernelModeSettings::~tBufferInputStreamKernelModeSettings() = default;

nQOBJ100::iCloneable* tBufferInputStreamKernelModeSettings::clone(int32_t& status) const {
    return detail::cloneSettings(*this, status);
}

void tBufferInputStreamKernelModeSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                         int32_t& status) const {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
    writer.writeU32(mAccessorDeployment, status);
    writer.writeString(mDispatcherName, status);
}

// Reads in the order writeExternal wrote: base part, deployment, name. Swapping two reads would
// misinterpret the bytes that follow.
void tBufferInputStreamKernelModeSettings::readExternal(nQOBJ100::iObjectReader& reader,
                                                        int32_t& status) {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    reader.readU32(mAccessorDeployment, status);
    try {
        reader.readString(mDispatcherName, status);
    } catch (const std::bad_alloc&) {
        // Keeps the first error: a status of -1 stays -1, while 0 or a positive value becomes
        // -50352.
        if (status >= 0) status = -50352;
    }
}

namespace {
// The stand-in registers its classes when it is loaded, as the buffer library does.
detail::tSettingsRegistration<tBufferInputStreamKernelModeSettings> gRegistration;
}  // namespace
}  // namespace nQBUFR100

/*
 * Copies, streams and registers the settings of one side of a stream proxy: the id of the linked
 * primitive and the stream name. Copy construction goes through assignment, and the stream carries
 * the base part, the id and then the name. The name needs storage, so setStreamName and
 * readExternal turn a std::bad_alloc into -50352 in their status.
 */
#include "qbuf/tUserKernelProxyPrimitiveSettings.h"

#include <new>

#include "qbuf/settingsClass.h"
#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"

namespace nQBUFR100 {

QOBJ_DEFINE_CLASS_FRAME(tUserKernelProxyPrimitiveSettings, nQRTL100::tPrimitiveSettings)

tUserKernelProxyPrimitiveSettings::tUserKernelProxyPrimitiveSettings(
    const tUserKernelProxyPrimitiveSettings& other)
    : nQOBJ100::tObject(other), nQRTL100::tPrimitiveSettings(other) {
    *this = other;
}

// mAccepted is not taken over: the target keeps its own count of acceptChanges calls.
tUserKernelProxyPrimitiveSettings& tUserKernelProxyPrimitiveSettings::operator=(
    const tUserKernelProxyPrimitiveSettings& other) {
    if (this == &other) return *this;
    mLinkedPrimitiveID = other.mLinkedPrimitiveID;
    mStreamName = other.mStreamName;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tUserKernelProxyPrimitiveSettings::~tUserKernelProxyPrimitiveSettings() = default;

void tUserKernelProxyPrimitiveSettings::setStreamName(const std::string& name,
                                                      nQSTAT100::tStatus2& status) {
    // With an error already held the name is ignored and the first error stays.
    if (status.code < 0) return;
    try {
        mStreamName = name;
    } catch (const std::bad_alloc&) {
        status._allocateImplementationObject(-50352, "qbuf",
                                             "qbuf/tUserKernelProxyPrimitiveSettings", 0, nullptr);
    }
}

nQOBJ100::iCloneable* tUserKernelProxyPrimitiveSettings::clone(int32_t& status) const {
    return detail::cloneSettings(*this, status);
}

void tUserKernelProxyPrimitiveSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                      int32_t& status) const {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
    writer.writeU32(mLinkedPrimitiveID, status);
    writer.writeString(mStreamName, status);
}

void tUserKernelProxyPrimitiveSettings::readExternal(nQOBJ100::iObjectReader& reader,
                                                     int32_t& status) {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    // The id is read before the name, as written, so it may already be new when reading the name
    // fails.
    reader.readU32(mLinkedPrimitiveID, status);
    try {
        reader.readString(mStreamName, status);
    } catch (const std::bad_alloc&) {
        // An error the reader has already reported is kept; -50352 is recorded only over a status
        // that is not negative.
        if (status >= 0) status = -50352;
    }
}

namespace {
// The stand-in registers its classes when it is loaded, as the buffer library does.
detail::tSettingsRegistration<tUserKernelProxyPrimitiveSettings> gRegistration;
}  // namespace

}  // namespace nQBUFR100

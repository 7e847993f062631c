/*
 * Implements copying, change tracking and streaming of the user-mode input stream settings.
 * Setting a different kernel primitive ID raises a flag that acceptChanges lowers again. Copies
 * and clones carry that flag through operator=, while the stream leaves it out. The write and read
 * methods must list the same fields in the same order and widths.
 */
#include "qbuf/tBufferInputStreamUserModeSettings.h"

#include <cstring>
#include <new>

#include "qbuf/settingsClass.h"
#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"

namespace nQBUFR100 {

QOBJ_DEFINE_CLASS_FRAME(tBufferInputStreamUserModeSettings, nQRTL100::tPrimitiveSettings)

tBufferInputStreamUserModeSettings::tBufferInputStreamUserModeSettings(
    const tBufferInputStreamUserModeSettings& other)
    : nQOBJ100::tObject(other), nQRTL100::tPrimitiveSettings(other) {
    *this = other;
}

// Every configurable field is listed by hand, so a new member has to be added here as well as to
// both stream methods. mAccepted is not copied, as it counts what happened to one particular
// object.
tBufferInputStreamUserModeSettings& tBufferInputStreamUserModeSettings::operator=(
    const tBufferInputStreamUserModeSettings& other) {
    if (this == &other) return *this;
    mKernelPrimitiveID = other.mKernelPrimitiveID;
    mIsContinuous = other.mIsContinuous;
    mTotal = other.mTotal;
    mRate = other.mRate;
    mDispatcherName = other.mDispatcherName;
    mBehavior = other.mBehavior;
    mSleepTime = other.mSleepTime;
    mMainBufferSize = other.mMainBufferSize;
    mMirrorBufferSize = other.mMirrorBufferSize;
    mSampleAggregateSize = other.mSampleAggregateSize;
    mAccessorDeployment = other.mAccessorDeployment;
    mOverwriting = other.mOverwriting;
    mPreReferenceTrigger = other.mPreReferenceTrigger;
    mDAQEventMessaging = other.mDAQEventMessaging;
    // A pending link change travels with the copy, so a clone taken before acceptChanges still
    // answers 1 from requiresModifiedLinks.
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
    // The comparison must come before the store. The flag is only raised here: going from 7 to 8
    // and back to 7 leaves it set until acceptChanges, while setting 7 over 7 does not raise it.
    if (id != mKernelPrimitiveID) mLinksModified = true;
    mKernelPrimitiveID = id;
}

nQOBJ100::iCloneable* tBufferInputStreamUserModeSettings::clone(int32_t& status) const {
    return detail::cloneSettings(*this, status);
}

void tBufferInputStreamUserModeSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                       int32_t& status) const {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
    writer.writeU32(mKernelPrimitiveID, status);
    writer.writeU32(mIsContinuous, status);
    writer.writeU64(mTotal, status);
    // The writer is given the rate as the 64 bits of the double, so it comes back exactly, without
    // rounding through text. In IEEE 754 a rate of 1.0 travels as 0x3FF0000000000000. memcpy is
    // the defined way to view those bits; a pointer cast would break the aliasing rules.
    uint64_t rateBits = 0;
    std::memcpy(&rateBits, &mRate, sizeof rateBits);
    writer.writeU64(rateBits, status);
    writer.writeString(mDispatcherName, status);
    for (uint32_t value : {mBehavior, mSleepTime, mMainBufferSize, mMirrorBufferSize,
                           mSampleAggregateSize, mAccessorDeployment, mOverwriting})
        writer.writeU32(value, status);
    writer.writeU64(mPreReferenceTrigger, status);
    writer.writeU32(mDAQEventMessaging, status);
}

void tBufferInputStreamUserModeSettings::readExternal(nQOBJ100::iObjectReader& reader,
                                                      int32_t& status) {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    // Goes straight into the field and not through setKernelPrimitiveID, so reading does not raise
    // mLinksModified.
    reader.readU32(mKernelPrimitiveID, status);
    reader.readU32(mIsContinuous, status);
    reader.readU64(mTotal, status);
    uint64_t rateBits = 0;
    // Loaded with the present rate first, so that if the read leaves rateBits alone, the copy back
    // below restores the old value and not 0.0.
    std::memcpy(&rateBits, &mRate, sizeof rateBits);
    reader.readU64(rateBits, status);
    std::memcpy(&mRate, &rateBits, sizeof mRate);
    try {
        reader.readString(mDispatcherName, status);
    } catch (const std::bad_alloc&) {
        if (status >= 0) status = -50352;
    }
    // Pointers are listed because the loop has to fill the members themselves. The order mirrors
    // the value list in writeExternal; exchanging two entries in only one of them would swap
    // fields silently, as all seven are u32.
    for (uint32_t* field : {&mBehavior, &mSleepTime, &mMainBufferSize, &mMirrorBufferSize,
                            &mSampleAggregateSize, &mAccessorDeployment, &mOverwriting})
        reader.readU32(*field, status);
    reader.readU64(mPreReferenceTrigger, status);
    reader.readU32(mDAQEventMessaging, status);
}

namespace {
// The stand-in registers its classes when it is loaded, as the buffer library does.
detail::tSettingsRegistration<tBufferInputStreamUserModeSettings> gRegistration;
}  // namespace
}  // namespace nQBUFR100

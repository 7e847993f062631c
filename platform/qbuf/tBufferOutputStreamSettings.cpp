/*
 * Implements the output stream settings for user mode and kernel mode, and registers both classes
 * at load time. The user-mode class keeps its values in one indexed table, so copying and
 * streaming handle the table as a whole. Its setters pass through _set, which also journals which
 * field was set. The kernel-mode class carries a single value of its own besides the base part. In
 * both, clone relies on operator=.
 */
#include "qbuf/tBufferOutputStreamSettings.h"

#include <new>

#include "qbuf/settingsClass.h"
#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"

namespace nQBUFR100 {

QOBJ_DEFINE_CLASS_FRAME(tBufferOutputStreamUserModeSettings, nQRTL100::tPrimitiveSettings)
QOBJ_DEFINE_CLASS_FRAME(tBufferOutputStreamKernelModeSettings, nQRTL100::tPrimitiveSettings)

namespace {

// The stand-in registers its classes when it is loaded, as the buffer library does.
detail::tSettingsRegistration<tBufferOutputStreamUserModeSettings> gUserRegistration;
detail::tSettingsRegistration<tBufferOutputStreamKernelModeSettings> gKernelRegistration;

}  // namespace

// ---- user mode ------------------------------------------------------------------------------

tBufferOutputStreamUserModeSettings::tBufferOutputStreamUserModeSettings() {
    // The two ID fields need an explicit start value, so that an unset ID reads as kNoPrimitiveID.
    // They are written directly and not through _set, which keeps them out of the setter journal.
    mFields[kKernelPrimitiveID] = kNoPrimitiveID;
    mFields[kSampleAggregatesProducedPrimitiveID] = kNoPrimitiveID;
}

tBufferOutputStreamUserModeSettings::tBufferOutputStreamUserModeSettings(
    const tBufferOutputStreamUserModeSettings& other)
    : nQOBJ100::tObject(other), nQRTL100::tPrimitiveSettings(other) {
    *this = other;
}

// Copies the table and the pending link flag. The setter journal and the acceptance count stay
// behind, because they record what was done to one object and are not settings.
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
    // Has to be compared before _set overwrites the old ID. Setting the same ID again leaves the
    // flag alone but is still journaled.
    if (id != mFields[kKernelPrimitiveID]) mLinksModified = true;
    _set(kKernelPrimitiveID, id);
}

// The value is stored first and then journaled, so running out of memory for the journal does not
// lose the setting. Repeats are kept: setting one field twice gives two entries, in call order.
void tBufferOutputStreamUserModeSettings::_set(tField field, uint32_t value) {
    mFields[field] = value;
    try {
        mSetterJournal.push_back(field);
    } catch (const std::bad_alloc&) {
    }
}

// The clone is a new instance that receives the table by assignment, so it does not inherit the
// journal of its source.
nQOBJ100::iCloneable* tBufferOutputStreamUserModeSettings::clone(int32_t& status) const {
    return detail::cloneSettings(*this, status);
}

void tBufferOutputStreamUserModeSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                        int32_t& status) const {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
    // The position in the table is the stream format: values go out in index order with no keys.
    // Adding or moving a tField entry shifts those after it, so data written with the former order
    // would no longer fit.
    for (uint32_t value : mFields) writer.writeU32(value, status);
}

void tBufferOutputStreamUserModeSettings::readExternal(nQOBJ100::iObjectReader& reader,
                                                       int32_t& status) {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    // Iterates by reference to fill the table in place, in the order in which it was written. This
    // bypasses _set and setKernelPrimitiveID, so a read adds no journal entries and raises no link
    // flag.
    for (uint32_t& value : mFields) reader.readU32(value, status);
}

// ---- kernel mode ----------------------------------------------------------------------------

tBufferOutputStreamKernelModeSettings::tBufferOutputStreamKernelModeSettings(
    const tBufferOutputStreamKernelModeSettings& other)
    : nQOBJ100::tObject(other), nQRTL100::tPrimitiveSettings(other) {
    *this = other;
}

// The deployment is the only member copied here; the rest comes from the base assignment, without
// which clones would lose the inherited settings.
tBufferOutputStreamKernelModeSettings& tBufferOutputStreamKernelModeSettings::operator=(
    const tBufferOutputStreamKernelModeSettings& other) {
    if (this == &other) return *this;
    mAccessorDeployment = other.mAccessorDeployment;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tBufferOutputStreamKernelModeSettings::~tBufferOutputStreamKernelModeSettings() = default;

nQOBJ100::iCloneable* tBufferOutputStreamKernelModeSettings::clone(int32_t& status) const {
    return detail::cloneSettings(*this, status);
}

void tBufferOutputStreamKernelModeSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                          int32_t& status) const {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
    writer.writeU32(mAccessorDeployment, status);
}

// The base part has to be read first, as writeExternal puts it before the deployment. No
// allocation is caught here, since the one field of this class is a plain u32.
void tBufferOutputStreamKernelModeSettings::readExternal(nQOBJ100::iObjectReader& reader,
                                                         int32_t& status) {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    reader.readU32(mAccessorDeployment, status);
}

}  // namespace nQBUFR100

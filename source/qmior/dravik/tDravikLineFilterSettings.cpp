/*
 * Holds the filter chosen for each line and copies, clones and streams that choice. The entry list
 * swallows allocation failures and remembers them in a flag, and the settings object turns that
 * flag into a status wherever it has one to report through. Assignment has none, so clone looks at
 * the flag of the finished copy.
 */
#include "qmior/dravik/tDravikLineFilterSettings.h"

#include <limits>
#include <new>

#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"

namespace nQVELR100 {

tDravikLineFilterEntryList& tDravikLineFilterEntryList::operator=(
    const tDravikLineFilterEntryList& other) {
    // Without this test the clear below would empty the source as well.
    if (this == &other) return *this;
    clear();
    // A failed node loses only its own entry and the loop goes on: if the second of three fails,
    // the first and third are kept and the flag is set.
    for (const auto& entry : other.mEntries) append(entry);
    mAllocationFailed = mAllocationFailed || other.mAllocationFailed;
    return *this;
}

void tDravikLineFilterEntryList::append(const tDravikLineFilterEntry& entry) {
    try {
        // When push_back throws, the list stays as it was, so the entries already held remain
        // valid.
        mEntries.push_back(entry);
    } catch (const std::bad_alloc&) {
        mAllocationFailed = true;
    }
}

void tDravikLineFilterEntryList::clear() {
    mEntries.clear();
    mAllocationFailed = false;
}

QVELRU_DEFINE_CLASS_FRAME(tDravikLineFilterSettings, nQRTL100::tPrimitiveSettings)

tDravikLineFilterSettings::tDravikLineFilterSettings(const tDravikLineFilterSettings& other)
    : nQOBJ100::tObject(), tSettingsFrame() {
    *this = other;
}

tDravikLineFilterSettings& tDravikLineFilterSettings::operator=(
    const tDravikLineFilterSettings& other) {
    if (this == &other) return *this;
    nQRTL100::tPrimitiveSettings::operator=(other);
    nQSTAT100::tStatus2 scratch;
    // The scratch status is lost, but a dropped entry still shows in the flag of mEntries.
    copyFrom(&other, scratch);
    return *this;
}

void tDravikLineFilterSettings::copyFrom(const nQRTL100::tPrimitiveSettings* other,
                                         nQSTAT100::tStatus2& status) {
    if (status.code < 0 || other == this) return;
    if (other == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, __LINE__);
        return;
    }
    const auto* source = nQOBJ100::checkedCast<tDravikLineFilterSettings>(
        static_cast<const nQOBJ100::tObject*>(other));
    if (source == nullptr) {
        setError(status, kErrWrongClass, kSourceFile, __LINE__);
        return;
    }
    // Both refusals come before the first change. The base part is not copied here; the assignment
    // operator does that before its call.
    identifier = source->identifier;
    mEntries = source->mEntries;
    if (mEntries.isAllocationFailed())
        setError(status, kErrAllocationFailed, kSourceFile, __LINE__);
}

void tDravikLineFilterSettings::setFilterEntries(const tDravikLineFilterEntryList& entries,
                                                 nQSTAT100::tStatus2& status) {
    // A loss already held here also blocks the replacement, through the status test further down,
    // so the old entries and their flag stay.
    if (mEntries.isAllocationFailed())
        setError(status, kErrAllocationFailed, kSourceFile, __LINE__);
    if (entries.isAllocationFailed()) {
        setError(status, kErrAllocationFailed, kSourceFile, __LINE__);
        return;
    }
    if (status.code < 0) return;
    mEntries = entries;
    if (mEntries.isAllocationFailed())
        setError(status, kErrAllocationFailed, kSourceFile, __LINE__);
}

tDravikLineFilterSettings::~tDravikLineFilterSettings() = default;

nQOBJ100::iCloneable* tDravikLineFilterSettings::clone(int32_t& status) const {
    if (status < 0) return nullptr;
    nQOBJ100::tClass* cls = const_cast<tDravikLineFilterSettings*>(this)->getClass(status);
    if (cls == nullptr) {
        setCode(status, kErrWrongClass);
        return nullptr;
    }
    auto* copy = createByClass<tDravikLineFilterSettings>(*cls, status);
    if (copy == nullptr) return nullptr;
    *copy = *this;
    // The assignment drops what copyFrom reports; a copy that lost entries must not pass.
    if (copy->mEntries.isAllocationFailed()) {
        setCode(status, kErrAllocationFailed);
        // The deletion gets its own code so that its outcome cannot disturb the allocation error
        // being reported.
        int32_t deletion = 0;
        cls->deleteInstance(copy, deletion);
        return nullptr;
    }
    return static_cast<nQOBJ100::iCloneable*>(copy);
}

void tDravikLineFilterSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                              int32_t& status) const {
    // A list that lost entries is not written, since a reader could not tell the shortened list
    // from a complete one.
    if (mergeLostStorage(mEntries.isAllocationFailed(), status)) return;
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
    identifier.writeExternal(writer, status);
    // The count field has 32 bits; without this test a list of 4294967297 entries would be
    // announced as 1.
    if (mEntries.size() > std::numeric_limits<uint32_t>::max()) {
        setCode(status, kErrTooManyElements);
        return;
    }
    writer.writeU32(static_cast<uint32_t>(mEntries.size()), status);
    for (const auto& entry : mEntries.entries()) {
        if (status < 0) return;
        // The stream order is family, number, setting, which differs from the order of the
        // struct's members; readExternal must match it.
        writer.writeU32(entry.lineFamily, status);
        writer.writeU32(entry.lineNumber, status);
        writer.writeU32(entry.filterSetting, status);
    }
}

void tDravikLineFilterSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    identifier.readExternal(reader, status);
    uint32_t count = 0;
    reader.readU32(count, status);
    // Up to this point a failure leaves the old entries in place; only a count that was read
    // successfully clears them.
    if (status < 0) return;
    mEntries.clear();
    // The count comes from the stream: entries are read one by one until it or the stream ends.
    for (uint32_t i = 0; i < count && status >= 0; ++i) {
        tDravikLineFilterEntry entry;
        reader.readU32(entry.lineFamily, status);
        reader.readU32(entry.lineNumber, status);
        reader.readU32(entry.filterSetting, status);
        // An entry is kept only when all three of its words arrived. A stream that breaks off
        // inside the third entry leaves two entries and an error.
        if (status >= 0) mEntries.append(entry);
    }
    mergeLostStorage(mEntries.isAllocationFailed(), status);
}

}  // namespace nQVELR100

/*
 * Keeps the analog input scan list, copies and streams it with the other front-end settings, and
 * fills the parameter blocks for range and input line changes. Entries are held by pointer, and a
 * separate count says how many belong to the list, so clearing keeps their storage for later
 * additions. Reading a stream rebuilds the list through the same method that callers use to add an
 * entry. The entry helpers mirror each other and must change together.
 */
#include "qmior/ai/tAIScanningFrontEndSettings.h"

#include <limits>
#include <new>
#include <utility>

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAIScanningFrontEndSettings, nQRTL100::tPrimitiveSettings)

namespace {

using tChannelEntry = tAIScanningFrontEndSettings::tChannelEntry;

// The fixed part comes to 3 + 4 + 3 + 4 + 3 + 1 + 2 + 2 = 22 words, counting two words for a
// scaled value and four for a range. The variable-length list goes last.
void writeEntry(nQOBJ100::iObjectWriter& writer, const tChannelEntry& entry, int32_t& status) {
    for (uint32_t value : {entry.lastEntry, entry.reserved, entry.channelSetting})
        writer.writeU32(value, status);
    writeScaledRange(writer, entry.inputRange, status);
    // The negative input goes before the positive one here, the reverse of the order in
    // writeInputLineChangeBlock.
    for (int32_t value : {entry.negativeInput, entry.positiveInput, entry.couplingCode})
        writer.writeI32(value, status);
    for (uint32_t value :
         {entry.channelIndex, entry.filterIndex, entry.channelKindCode, entry.reserved2})
        writer.writeU32(value, status);
    writer.writeI32(entry.bridgeConfigurationCode, status);
    writer.writeU32(entry.bridgeValue, status);
    writer.writeU32(entry.bridgeFlag, status);
    writer.writeI32(entry.excitationKind, status);
    writeScaledValue(writer, entry.excitationValue, status);
    writer.writeI32(entry.measurementKind, status);
    writer.writeI32(entry.resistanceSetting, status);
    writeU32List(writer, entry.extraValues, status);
}

// The braced lists hold addresses so that the loops fill the entry itself. The signed and unsigned
// runs must match those in writeEntry.
void readEntry(nQOBJ100::iObjectReader& reader, tChannelEntry& entry, int32_t& status) {
    for (uint32_t* field : {&entry.lastEntry, &entry.reserved, &entry.channelSetting})
        reader.readU32(*field, status);
    readScaledRange(reader, entry.inputRange, status);
    for (int32_t* field : {&entry.negativeInput, &entry.positiveInput, &entry.couplingCode})
        reader.readI32(*field, status);
    for (uint32_t* field :
         {&entry.channelIndex, &entry.filterIndex, &entry.channelKindCode, &entry.reserved2})
        reader.readU32(*field, status);
    reader.readI32(entry.bridgeConfigurationCode, status);
    reader.readU32(entry.bridgeValue, status);
    reader.readU32(entry.bridgeFlag, status);
    reader.readI32(entry.excitationKind, status);
    readScaledValue(reader, entry.excitationValue, status);
    reader.readI32(entry.measurementKind, status);
    reader.readI32(entry.resistanceSetting, status);
    readU32List(reader, entry.extraValues, status);
}

}  // namespace

// The block takes 4 bytes for the index and 8 for each end of the range, 20 in all, which is
// kRangeChangeInputSize.
void tAIScanningFrontEndSettings::writeRangeChangeBlock(nQRTL100::iControlParameterBlock& block,
                                                        uint32_t entryIndex,
                                                        const tScaledRange& range,
                                                        nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    block.writeU32(entryIndex, status);
    writeScaledRange(block, range, status);
}

// Three u32 make the 12 bytes of kInputLineChangeInputSize. The casts keep the bit pattern of a
// signed input, so -1 is sent as 0xFFFFFFFF.
void tAIScanningFrontEndSettings::writeInputLineChangeBlock(nQRTL100::iControlParameterBlock& block,
                                                            uint32_t entryIndex,
                                                            int32_t positiveInput,
                                                            int32_t negativeInput,
                                                            nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    block.writeU32(entryIndex, status);
    block.writeU32(static_cast<uint32_t>(positiveInput), status);
    block.writeU32(static_cast<uint32_t>(negativeInput), status);
}

tAIScanningFrontEndSettings& tAIScanningFrontEndSettings::operator=(
    const tAIScanningFrontEndSettings& other) {
    if (this == &other) return *this;
    // Everything that needs storage is copied first, so a failure leaves this object whole.
    std::vector<std::unique_ptr<tChannelEntry>> copiedChannels;
    copiedChannels.reserve(other.mInUse);
    // Only entries in use are copied. If the source holds five but uses three, the copy gets three
    // and no spares.
    for (std::size_t i = 0; i < other.mInUse; ++i)
        copiedChannels.push_back(std::make_unique<tChannelEntry>(*other.mChannels[i]));
    std::vector<uint32_t> copiedValues(other.values);
    // The old entries move into the local vector and are freed on return, so pointers obtained
    // earlier from getChannel on this object no longer hold.
    mChannels.swap(copiedChannels);
    mInUse = mChannels.size();
    intervalNanoseconds = other.intervalNanoseconds;
    identifier = other.identifier;
    values.swap(copiedValues);
    linkedPrimitiveID = other.linkedPrimitiveID;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tAIScanningFrontEndSettings::~tAIScanningFrontEndSettings() = default;

void tAIScanningFrontEndSettings::addChannel(const tChannelEntry& entry,
                                             nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // An entry kept from an earlier list is reused, so a list rebuilt to the same length
    // needs no storage.
    if (mInUse < mChannels.size()) {
        // The assignment may fail after some fields of the kept entry have been overwritten. That
        // does no harm to the list, because the count has not yet been raised to include it.
        try {
            *mChannels[mInUse] = entry;
        } catch (const std::bad_alloc&) {
            setCode(status, kErrAllocationFailed);
            return;
        }
        ++mInUse;
        return;
    }
    try {
        // An empty slot is added first, so that failing to grow the list and failing to copy the
        // entry can be reported differently. Growth moves only the pointers, and the entries stay
        // at their addresses.
        mChannels.emplace_back();
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kAddChannelLine);
        return;
    }
    try {
        mChannels.back() = std::make_unique<tChannelEntry>(entry);
    } catch (const std::bad_alloc&) {
        // The empty slot has to go. Left behind, it would be taken for a reusable entry by the
        // next call, which would dereference a null pointer.
        mChannels.pop_back();
        setCode(status, kErrAllocationFailed);
        return;
    }
    ++mInUse;
}

void tAIScanningFrontEndSettings::clearChannels(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // The entries are not destroyed, so a pointer from getChannel still points at storage, but a
    // later addChannel may overwrite what it holds.
    mInUse = 0;
}

tAIScanningFrontEndSettings::tChannelEntry* tAIScanningFrontEndSettings::getChannel(
    uint32_t index, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    // The test uses the count and not the vector's size, so kept entries stay out of reach. With
    // three in use, indexes 0 to 2 succeed and 3 fails even if a fourth is stored.
    if (index >= mInUse) {
        setCode(status, kErrNotSupported);
        return nullptr;
    }
    return mChannels[index].get();
}

void tAIScanningFrontEndSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                int32_t& status) const {
    if (status < 0) return;
    // Only the entries in use are written; the rest are storage kept for the next list.
    if (mInUse > std::numeric_limits<uint32_t>::max()) {
        // The stream states the length as one u32, so a longer list is refused before anything is
        // written.
        setCode(status, kErrTooManyElements);
        return;
    }
    writer.writeU32(static_cast<uint32_t>(mInUse), status);
    for (std::size_t i = 0; i < mInUse && status >= 0; ++i)
        writeEntry(writer, *mChannels[i], status);
    writer.writeU32(intervalNanoseconds, status);
    identifier.writeExternal(writer, status);
    writeU32List(writer, values, status);
    writer.writeU32(linkedPrimitiveID, status);
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
}

void tAIScanningFrontEndSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    // Resetting the count makes the read replace the old list instead of extending it, while the
    // old entries remain available to addChannel.
    mInUse = 0;
    uint32_t count = 0;
    reader.readU32(count, status);
    // The count comes from the stream: entries are added one by one as they are read, and the
    // first failure ends the list.
    for (uint32_t i = 0; i < count && status >= 0; ++i) {
        tChannelEntry entry;
        readEntry(reader, entry, status);
        // A partly read entry is dropped here. Entries added before it stay in the list, and the
        // fields after the list keep their earlier values.
        if (status < 0) return;
        // addChannel reports through a tStatus2, while the stream uses a plain code. Merging the
        // result into status lets the loop stop when an entry could not be stored.
        nQSTAT100::tStatus2 added;
        addChannel(entry, added);
        mergeCode(status, added.code);
    }
    reader.readU32(intervalNanoseconds, status);
    identifier.readExternal(reader, status);
    readU32List(reader, values, status);
    reader.readU32(linkedPrimitiveID, status);
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
}

}  // namespace nQVELR100

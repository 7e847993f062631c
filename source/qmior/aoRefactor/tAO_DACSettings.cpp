/*
 * Keeps the DAC channel records of a task and checks, around the operations on them, that their
 * storage was really obtained. A change sets checkFlag; the next checkStatus examines the records,
 * folds the result into mKeptStatus and clears the flag, and until the next change it just replays
 * that result. As nothing here resets mKeptStatus, one error found makes later adding, clearing,
 * cloning, writing and reading stop early.
 */
#include "qmior/aoRefactor/tAO_DACSettings.h"

#include <new>
#include <utility>

#include "qmior/status.h"
#include "qmior/tSettingsFrame.h"
#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAO_DACSettings, nQRTL100::tPrimitiveSettings)

tAO_DACSettings::~tAO_DACSettings() = default;

tAO_DACSettings* tAO_DACSettings::createByClass(const nQOBJ100::tClass& cls, int32_t& status) {
    return nQVELR100::createByClass<tAO_DACSettings>(cls, status);
}

void tAO_DACSettings::checkStatus(nQSTAT100::tStatus2& status) const {
    if (checkFlag == 0) {
        // Nothing changed since the last check: replay what it found.
        mergeStatus(status, mKeptStatus);
        return;
    }
    // The list flag is tested before the records, because a list that could not grow says nothing
    // about the record it lost.
    if (channelsAllocationFailed)
        setError(status, kErrAllocationFailed, kSourceFile, kLineListStorage);
    for (const tChannelRecord& record : channels) {
        if (status.code < 0) break;
        if (record.identifier.isAllocationFailed())
            setError(status, kErrAllocationFailed, kSourceFile, kLineIdentifierStorage);
    }
    // The kept status only ever gets worse.
    mergeStatus(mKeptStatus, status);
    // Cleared after the merge, so that the next call without a change takes the replay path above.
    checkFlag = 0;
}

void tAO_DACSettings::addChannel(const tChannelRecord& record, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // An earlier failure is replayed here, before the list is touched.
    checkStatus(status);
    if (status.code < 0) return;
    try {
        channels.push_back(record);
    } catch (const std::bad_alloc&) {
        channelsAllocationFailed = true;
    }
    // Must be set before the second check: with the flag still clear, that check would replay the
    // older result and miss a push that has just failed. With it set, a lost record is reported by
    // this same call.
    checkFlag = 1;
    if (status.code >= 0) checkStatus(status);
}

void tAO_DACSettings::clearChannels(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    checkStatus(status);
    if (status.code < 0) return;
    // Emptying the list does not clear channelsAllocationFailed, so a list that once lost a record
    // keeps failing its check.
    channels.clear();
    checkFlag = 1;
}

nQOBJ100::iCloneable* tAO_DACSettings::clone(int32_t& status) const {
    // The check works on a tStatus2 while this interface carries a bare code, so a local status
    // takes the result and its code is merged into the caller's.
    nQSTAT100::tStatus2 local;
    checkStatus(local);
    mergeCode(status, local.code);
    if (status < 0) return nullptr;
    nQOBJ100::tClass* cls = const_cast<tAO_DACSettings*>(this)->getClass(status);
    if (cls == nullptr) {
        setCode(status, kErrWrongClass);
        return nullptr;
    }
    tAO_DACSettings* copy = createByClass(*cls, status);
    if (copy == nullptr) return nullptr;
    if (copy != this) {
        try {
            copy->channels = channels;
        } catch (const std::bad_alloc&) {
            // Running out of memory here does not fail the clone itself: the flag travels in the
            // copy, and the copy's next check reports it.
            copy->channelsAllocationFailed = true;
        }
        if (channelsAllocationFailed) copy->channelsAllocationFailed = true;
        // Forces the copy to examine its own records at first use, since their storage is separate
        // from that of the source.
        copy->checkFlag = 1;
        copy->reserved = reserved;
        static_cast<nQRTL100::tPrimitiveSettings&>(*copy) = *this;
    }
    // The kept status stays behind: the copy starts with success.
    return static_cast<nQOBJ100::iCloneable*>(copy);
}

namespace {

// Six plain fields and then the identifier, in exactly the order readRecord takes them back. The
// status is not tested in between; it is handed from call to call.
void writeRecord(nQOBJ100::iObjectWriter& writer, const tAO_DACSettings::tChannelRecord& record,
                 int32_t& status) {
    writer.writeU32(record.dacIndex, status);
    writer.writeI32(record.updateMode, status);
    writer.writeI32(record.referenceKind, status);
    writer.writeI32(record.attribute307Flag, status);
    writer.writeI32(record.referenceCode, status);
    writer.writeI32(record.offsetCode, status);
    record.identifier.writeExternal(writer, status);
}

void readRecord(nQOBJ100::iObjectReader& reader, tAO_DACSettings::tChannelRecord& record,
                int32_t& status) {
    reader.readU32(record.dacIndex, status);
    reader.readI32(record.updateMode, status);
    reader.readI32(record.referenceKind, status);
    reader.readI32(record.attribute307Flag, status);
    reader.readI32(record.referenceCode, status);
    reader.readI32(record.offsetCode, status);
    record.identifier.readExternal(reader, status);
}

}  // namespace

void tAO_DACSettings::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    nQSTAT100::tStatus2 local;
    checkStatus(local);
    mergeCode(status, local.code);
    if (status < 0) return;
    writeList(writer, channels, status, writeRecord);
    if (status < 0) return;
    writer.writeU32(reserved, status);
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
}

void tAO_DACSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    nQSTAT100::tStatus2 local;
    checkStatus(local);
    mergeCode(status, local.code);
    if (status < 0) return;
    // The old records go before the count is read, so a read that fails from here on does not
    // bring them back.
    channels.clear();
    uint32_t count = 0;
    reader.readU32(count, status);
    if (status < 0) return;
    // The count comes from the stream: storage grows only with the records really read.
    for (uint32_t i = 0; i < count && status >= 0; ++i) {
        tChannelRecord record;
        readRecord(reader, record, status);
        // A half-read record is dropped. With a count of 3 and a failure in the second record, the
        // list ends up with one record.
        if (status < 0) break;
        try {
            channels.push_back(std::move(record));
        } catch (const std::bad_alloc&) {
            channelsAllocationFailed = true;
            // The records changed: the next check must find the lost storage rather than
            // replay an older success.
            checkFlag = 1;
            setError(local, kErrAllocationFailed, kSourceFile, kLineReadStorage);
            mergeCode(status, local.code);
            return;
        }
    }
    // Starts from the present value, so a read that leaves its argument alone does not change the
    // reserved word.
    uint32_t reservedValue = reserved;
    reader.readU32(reservedValue, status);
    if (local.code >= 0) reserved = reservedValue;
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    // Set even when the reading failed, because the records were replaced and the kept result no
    // longer describes them.
    checkFlag = 1;
    if (local.code >= 0) checkStatus(local);
    mergeCode(status, local.code);
}

}  // namespace nQVELR100

/*
 * Copies, clones and streams the analog output timing settings, most of which sit in a nested
 * record with a list of DAC indexes. A list that cannot get storage does not throw out of the
 * record: a flag is raised, and later calls turn it into a failed status. The outer object checks
 * that flag before it clones, writes or reads, then lets the record handle its own part. The
 * record's write and read must keep one field order, since the list between the fixed fields
 * shifts what follows.
 */
#include "qmior/aoRefactor/tAORefactorTimingSettings.h"

#include <new>

#include "qmior/status.h"
#include "qobj/iObjectStream.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAORefactorTimingSettings, nQRTL100::tPrimitiveSettings)

using tTimingRecord = tAORefactorTimingSettings::tTimingRecord;

// The copy constructor also comes through here, on members that already have their default values,
// so a fresh copy starts with its flag clear.
tTimingRecord& tTimingRecord::operator=(const tTimingRecord& other) {
    if (this == &other) return *this;
    sampleClockDivisor = other.sampleClockDivisor;
    lastSegmentSamples = other.lastSegmentSamples;
    segmentSamples = other.segmentSamples;
    segmentCount = other.segmentCount;
    notFinite = other.notFinite;
    noStartTriggerA = other.noStartTriggerA;
    noStartTriggerB = other.noStartTriggerB;
    startTriggerC = other.startTriggerC;
    timingCommitted = other.timingCommitted;
    startTriggerD = other.startTriggerD;
    startTriggerVerification = other.startTriggerVerification;
    hardwareTimedA = other.hardwareTimedA;
    hardwareTimedB = other.hardwareTimedB;
    outputBufferNotEmpty = other.outputBufferNotEmpty;
    buffered = other.buffered;
    requestCondition = other.requestCondition;
    attribute6202Value = other.attribute6202Value;
    try {
        // The only allocating step of the record's copy. On failure the exception ends here and
        // the remaining fields are still copied, with the flag marking the list as unusable.
        dacIndexes = other.dacIndexes;
    } catch (const std::bad_alloc&) {
        dacIndexesAllocationFailed = true;
    }
    // Carries the source's failure over, or a copy of its incomplete list would pass for a good
    // one. The flag is only raised, not assigned, so a good source does not clear an earlier
    // failure in the target.
    if (other.dacIndexesAllocationFailed) dacIndexesAllocationFailed = true;
    constant19 = other.constant19;
    constant20 = other.constant20;
    onBoardMemorySized = other.onBoardMemorySized;
    onBoardBufferSize = other.onBoardBufferSize;
    onBoardDataBytes = other.onBoardDataBytes;
    halfMemoryTransferBytes = other.halfMemoryTransferBytes;
    return *this;
}

void tTimingRecord::write(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    // Tested before the first word, so a record with a lost list puts nothing on the stream.
    if (mergeLostStorage(dacIndexesAllocationFailed, status)) return;
    writer.writeU32(sampleClockDivisor, status);
    writer.writeU32(lastSegmentSamples, status);
    writer.writeU32(segmentSamples, status);
    writer.writeU32(segmentCount, status);
    writer.writeI32(notFinite, status);
    writer.writeI32(noStartTriggerA, status);
    writer.writeI32(noStartTriggerB, status);
    writer.writeI32(startTriggerC, status);
    writer.writeI32(timingCommitted, status);
    writer.writeI32(startTriggerD, status);
    writer.writeU32(startTriggerVerification, status);
    writer.writeI32(hardwareTimedA, status);
    writer.writeI32(hardwareTimedB, status);
    writer.writeI32(outputBufferNotEmpty, status);
    writer.writeU32(buffered, status);
    writer.writeI32(requestCondition, status);
    writer.writeU32(attribute6202Value, status);
    // Must produce the layout that read takes apart by hand: a count word, then that many 32-bit
    // indexes.
    writeU32List(writer, dacIndexes, status);
    writer.writeU32(constant19, status);
    writer.writeU32(constant20, status);
    writer.writeU32(onBoardMemorySized, status);
    writer.writeU32(onBoardBufferSize, status);
    writer.writeU64(onBoardDataBytes, status);
    writer.writeU32(halfMemoryTransferBytes, status);
}

void tTimingRecord::read(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (mergeLostStorage(dacIndexesAllocationFailed, status)) return;
    reader.readU32(sampleClockDivisor, status);
    reader.readU32(lastSegmentSamples, status);
    reader.readU32(segmentSamples, status);
    reader.readU32(segmentCount, status);
    reader.readI32(notFinite, status);
    reader.readI32(noStartTriggerA, status);
    reader.readI32(noStartTriggerB, status);
    reader.readI32(startTriggerC, status);
    reader.readI32(timingCommitted, status);
    reader.readI32(startTriggerD, status);
    reader.readU32(startTriggerVerification, status);
    reader.readI32(hardwareTimedA, status);
    reader.readI32(hardwareTimedB, status);
    reader.readI32(outputBufferNotEmpty, status);
    reader.readU32(buffered, status);
    reader.readI32(requestCondition, status);
    reader.readU32(attribute6202Value, status);
    // Starts at 0, so a read that stores nothing asks for no elements.
    uint32_t count = 0;
    reader.readU32(count, status);
    // The old indexes are dropped before the status is tested, so a failed count leaves an empty
    // list, not the previous one.
    dacIndexes.clear();
    if (status < 0) return;
    // The count comes from the stream: storage grows only with the elements really read, and
    // storage that cannot be had ends the read.
    for (uint32_t i = 0; i < count && status >= 0; ++i) {
        uint32_t index = 0;
        reader.readU32(index, status);
        // A failed element is not stored: if the third of three reads fails, the list keeps two
        // indexes. The loop ends, and the reads below are still called with the failed status.
        if (status < 0) break;
        try {
            dacIndexes.push_back(index);
        } catch (const std::bad_alloc&) {
            // Both are needed: the code reports this read, and the flag makes later writes, reads
            // and clones of the object fail too.
            dacIndexesAllocationFailed = true;
            setCode(status, kErrAllocationFailed);
            return;
        }
    }
    reader.readU32(constant19, status);
    reader.readU32(constant20, status);
    reader.readU32(onBoardMemorySized, status);
    reader.readU32(onBoardBufferSize, status);
    reader.readU64(onBoardDataBytes, status);
    reader.readU32(halfMemoryTransferBytes, status);
    mergeLostStorage(dacIndexesAllocationFailed, status);
}

tAORefactorTimingSettings& tAORefactorTimingSettings::operator=(
    const tAORefactorTimingSettings& other) {
    if (this == &other) return *this;
    // The record reports a lost list through its flag and not by throwing, so the identifier, the
    // words and the base part are still assigned.
    record = other.record;
    identifier = other.identifier;
    wordA = other.wordA;
    wordB = other.wordB;
    wordC = other.wordC;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tAORefactorTimingSettings::~tAORefactorTimingSettings() = default;

nQOBJ100::iCloneable* tAORefactorTimingSettings::clone(int32_t& status) const {
    // The result is not needed, because the failure travels in status to the frame's clone.
    mergeLostStorage(record.dacIndexesAllocationFailed, status);
    return tSettingsFrame::clone(status);
}

void tAORefactorTimingSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                              int32_t& status) const {
    if (mergeLostStorage(record.dacIndexesAllocationFailed, status)) return;
    record.write(writer, status);
    identifier.writeExternal(writer, status);
    writer.writeU32(wordA, status);
    writer.writeU32(wordB, status);
    writer.writeU32(wordC, status);
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
}

void tAORefactorTimingSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (mergeLostStorage(record.dacIndexesAllocationFailed, status)) return;
    // The record can fail partway through its list. The calls after it get the same status and no
    // separate check is made between them.
    record.read(reader, status);
    identifier.readExternal(reader, status);
    reader.readU32(wordA, status);
    reader.readU32(wordB, status);
    reader.readU32(wordC, status);
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
}

}  // namespace nQVELR100

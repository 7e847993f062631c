/*
 * Carries a status through a fixed-size record and back. tStatusRecordScope seeds the record from
 * the status, code in between stores into the record, and the merge at the end hands the result
 * back. Both directions keep the first error: an error replaces success or a warning, a warning
 * replaces only success.
 */
#include "qmior/tStatusRecord.h"

#include <cstddef>
#include <cstring>

namespace nQVELR100::nQGLORN_1_0 {

// Pins the layout at compile time: the 10 bytes of component end exactly where sourceFile begins.
static_assert(offsetof(tStatusRecord, component) == 8);
static_assert(offsetof(tStatusRecord, sourceFile) == 18);

tStatusRecord makeStatusRecord() {
    tStatusRecord record;
    // Clears the padding and unused bytes as well as the named fields.
    std::memset(&record, 0, sizeof record);
    record.capacity = kStatusRecordCapacity;
    return record;
}

namespace {
// strncpy of at most `count` characters, zero-filling the rest of the field.
void copyField(char* field, std::size_t fieldSize, const char* text) {
    // A text that fills the field gets no terminator here, so setStatusRecord writes the last zero
    // itself. A null text gives an empty field.
    std::size_t i = 0;
    if (text != nullptr)
        for (; i < fieldSize && text[i] != '\0'; ++i) field[i] = text[i];
    for (; i < fieldSize; ++i) field[i] = '\0';
}
}  // namespace

bool setStatusRecord(tStatusRecord& record, int32_t code, const char* component,
                     const char* sourceFile, uint32_t line) {
    // Over a warning of 5, an error of -1 is stored but a warning of 7 is not; a stored error
    // stays.
    const bool stores = (record.code == 0 && code != 0) || (record.code > 0 && code < 0);
    if (!stores) return false;
    record.code = code;
    // A record that states a smaller capacity receives just the code.
    if (record.capacity >= kStatusRecordCapacity) {
        copyField(record.component, sizeof record.component, component);
        record.component[9] = '\0';
        const std::size_t length = sourceFile != nullptr ? std::strlen(sourceFile) : 0;
        if (length > 100) {
            // Keeps both ends of a long path: of 150 characters, 0 to 48, two dots and 101 to 149,
            // which makes 100 before the terminator.
            std::memcpy(record.sourceFile, sourceFile, 49);
            std::memcpy(record.sourceFile + 49, "..", 2);
            std::memcpy(record.sourceFile + 51, sourceFile + length - 49, 49);
            record.sourceFile[100] = '\0';
        } else {
            copyField(record.sourceFile, sizeof record.sourceFile, sourceFile);
            record.sourceFile[100] = '\0';
        }
        record.line = line;
        record.reserved = 0;
    }
    return true;
}

void mergeStatusRecord(nQSTAT100::tStatus2& status, const tStatusRecord& record) {
    if (record.code == 0 || status.code < 0) return;
    if (status.code > 0 && record.code > 0) return;
    const bool full = record.capacity >= kStatusRecordCapacity;
    // The record's texts are bounded copies; take them through terminated locals.
    char component[sizeof record.component + 1] = {};
    char sourceFile[sizeof record.sourceFile + 1] = {};
    if (full) {
        std::memcpy(component, record.component, sizeof record.component);
        std::memcpy(sourceFile, record.sourceFile, sizeof record.sourceFile);
    }
    status._allocateImplementationObject(record.code, component, sourceFile, full ? record.line : 0,
                                         nullptr);
}

tStatusRecordScope::tStatusRecordScope(nQSTAT100::tStatus2& status)
    : mStatus(status), mRecord(makeStatusRecord()) {
    // Because the record starts with the status's own code, a scope in which nothing new is stored
    // merges nothing back.
    setStatusRecord(mRecord, status.code, status.getComponent(), status.getSourceFile(),
                    status.getLine());
}

tStatusRecordScope::~tStatusRecordScope() { mergeBack(); }

void tStatusRecordScope::mergeBack() {
    if (mMerged) return;
    // After an early merge the destructor's call does nothing, so anything stored in the record
    // later does not reach the status.
    mMerged = true;
    mergeStatusRecord(mStatus, mRecord);
}

}  // namespace nQVELR100::nQGLORN_1_0

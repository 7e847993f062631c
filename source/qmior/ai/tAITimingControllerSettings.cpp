/*
 * Moves the timing controller's settings between objects and the object stream, and packs a
 * timeout into one of the words they carry. Writing and reading walk the same fields in the same
 * order and widths, so a change to one sequence needs the same change in the other. Both return at
 * once on a status that is already negative, and otherwise hand one local code from call to call.
 * Assignment copies the list before it changes a field.
 */
#include "qmior/ai/tAITimingControllerSettings.h"

#include <cmath>

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAITimingControllerSettings, nQRTL100::tPrimitiveSettings)

uint32_t convertToTimeoutCode(double timeoutInSeconds) {
    constexpr uint32_t kTimeoutBit = 0x80000000;
    // Fills bits 0 to 29, so bit 30 stays clear in the result: the largest word is 0x3FFFFFFF +
    // 0x80000000 = 0xBFFFFFFF.
    constexpr uint32_t kLongestTimeout = 0x3FFFFFFF;
    // Rounds down, so 0.0019 s becomes 1 ms and a positive timeout below one millisecond becomes 0
    // ms.
    const double milliseconds = std::floor(timeoutInSeconds * 1000.0);
    // NaN fails every comparison and gives 0 ms, as a negative timeout does.
    uint32_t kept = 0;
    // The range is tested while the value is still a double, because converting a double that does
    // not fit in uint32_t is undefined. Positive infinity also ends up here.
    if (milliseconds >= static_cast<double>(kLongestTimeout))
        kept = kLongestTimeout;
    else if (milliseconds > 0.0)
        kept = static_cast<uint32_t>(milliseconds);
    // The kept value never reaches bit 31, so the addition only sets that bit. For 2.5 s, 2500 ms
    // is 0x9C4 and the word is 0x800009C4.
    return kept + kTimeoutBit;
}

tAITimingControllerSettings& tAITimingControllerSettings::operator=(
    const tAITimingControllerSettings& other) {
    if (this == &other) return *this;
    // The list is copied into a local first, because this allocation can throw; at this point the
    // target still has its old contents.
    std::vector<uint32_t> copiedValues(other.values);
    readerProcessID = other.readerProcessID;
    field2 = other.field2;
    field3 = other.field3;
    untimedFlag = other.untimedFlag;
    field5 = other.field5;
    field6 = other.field6;
    field7 = other.field7;
    field8 = other.field8;
    field9 = other.field9;
    field10 = other.field10;
    field11 = other.field11;
    field12 = other.field12;
    field13 = other.field13;
    field14 = other.field14;
    field15 = other.field15;
    field16 = other.field16;
    field17 = other.field17;
    field18 = other.field18;
    field19 = other.field19;
    field20 = other.field20;
    field21 = other.field21;
    field22 = other.field22;
    field23 = other.field23;
    field24 = other.field24;
    field25 = other.field25;
    field26 = other.field26;
    field27 = other.field27;
    field28 = other.field28;
    field29 = other.field29;
    field30 = other.field30;
    field31 = other.field31;
    field32 = other.field32;
    field33 = other.field33;
    field34 = other.field34;
    field35 = other.field35;
    field36 = other.field36;
    field37 = other.field37;
    field38 = other.field38;
    field39 = other.field39;
    preTriggerCount = other.preTriggerCount;
    postTriggerCount = other.postTriggerCount;
    field42 = other.field42;
    field43 = other.field43;
    field44 = other.field44;
    field45 = other.field45;
    linkedPrimitiveID = other.linkedPrimitiveID;
    linkKindCode = other.linkKindCode;
    timeoutCode = other.timeoutCode;
    identifier = other.identifier;
    // The swap needs no allocation. The old list goes into the local and is freed when the method
    // returns.
    values.swap(copiedValues);
    field51 = other.field51;
    field52 = other.field52;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tAITimingControllerSettings::~tAITimingControllerSettings() = default;

void tAITimingControllerSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                                int32_t& status) const {
    if (status < 0) return;
    // Built only after the check for an earlier failure. The calls below work on its code, not on
    // status directly.
    tLocalStreamStatus local(status, kSourceFile, kWriteLine);
    int32_t& code = local.code();
    writer.writeU64(readerProcessID, code);
    writer.writeU32(field2, code);
    writer.writeI32(field3, code);
    // A braced list holds one type, so the fields are grouped in runs of equal signedness. The
    // order inside the braces is the stream order, and a field moved between groups changes the
    // layout.
    for (uint32_t value : {untimedFlag, field5}) writer.writeU32(value, code);
    for (int32_t value : {field6, field7, field8, field9}) writer.writeI32(value, code);
    for (uint32_t value : {field10, field11, field12, field13}) writer.writeU32(value, code);
    for (int32_t value : {field14, field15, field16, field17, field18, field19, field20, field21,
                          field22, field23, field24, field25})
        writer.writeI32(value, code);
    for (uint32_t value : {field26, field27}) writer.writeU32(value, code);
    writer.writeI32(field28, code);
    for (uint32_t value : {field29, field30}) writer.writeU32(value, code);
    for (int32_t value :
         {field31, field32, field33, field34, field35, field36, field37, field38, field39})
        writer.writeI32(value, code);
    for (uint32_t value : {preTriggerCount, postTriggerCount, field42, field43, field44, field45,
                           linkedPrimitiveID, linkKindCode, timeoutCode})
        writer.writeU32(value, code);
    identifier.writeExternal(writer, code);
    // The list has a variable length, so the stream position of the fields after it depends on its
    // element count.
    writeU32List(writer, values, code);
    writer.writeU32(field51, code);
    writer.writeU64(field52, code);
    nQRTL100::tPrimitiveSettings::writeExternal(writer, code);
}

void tAITimingControllerSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, kReadLine);
    int32_t& code = local.code();
    reader.readU64(readerProcessID, code);
    reader.readU32(field2, code);
    reader.readI32(field3, code);
    // The braces hold addresses here, since a list of the fields themselves would hold copies and
    // the values read would be lost.
    for (uint32_t* field : {&untimedFlag, &field5}) reader.readU32(*field, code);
    for (int32_t* field : {&field6, &field7, &field8, &field9}) reader.readI32(*field, code);
    for (uint32_t* field : {&field10, &field11, &field12, &field13}) reader.readU32(*field, code);
    for (int32_t* field : {&field14, &field15, &field16, &field17, &field18, &field19, &field20,
                           &field21, &field22, &field23, &field24, &field25})
        reader.readI32(*field, code);
    for (uint32_t* field : {&field26, &field27}) reader.readU32(*field, code);
    reader.readI32(field28, code);
    for (uint32_t* field : {&field29, &field30}) reader.readU32(*field, code);
    for (int32_t* field :
         {&field31, &field32, &field33, &field34, &field35, &field36, &field37, &field38, &field39})
        reader.readI32(*field, code);
    for (uint32_t* field : {&preTriggerCount, &postTriggerCount, &field42, &field43, &field44,
                            &field45, &linkedPrimitiveID, &linkKindCode, &timeoutCode})
        reader.readU32(*field, code);
    identifier.readExternal(reader, code);
    // Fills the list from its count and elements; a wrong count would shift field51, field52 and
    // the base part.
    readU32List(reader, values, code);
    reader.readU32(field51, code);
    reader.readU64(field52, code);
    nQRTL100::tPrimitiveSettings::readExternal(reader, code);
}

}  // namespace nQVELR100

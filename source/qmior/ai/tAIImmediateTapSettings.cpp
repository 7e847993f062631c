/*
 * Copies the settings of a single-scan tap and streams them in both directions. The stream holds
 * the reader process ID, a run of fifteen u32 fields, the sample period, four more u32 fields, the
 * identifier and the base part. Writer and reader each spell out this sequence in their own lists,
 * which must stay identical in order and length.
 */
#include "qmior/ai/tAIImmediateTapSettings.h"

namespace nQVELR100 {

QVELRU_DEFINE_CLASS_FRAME(tAIImmediateTapSettings, nQRTL100::tPrimitiveSettings)

tAIImmediateTapSettings& tAIImmediateTapSettings::operator=(const tAIImmediateTapSettings& other) {
    if (this != &other) {
        readerProcessID = other.readerProcessID;
        untimedFlag = other.untimedFlag;
        attribute8985Flag = other.attribute8985Flag;
        attribute8941Value = other.attribute8941Value;
        attribute8942Value = other.attribute8942Value;
        usesWaitForNextSampleClock = other.usesWaitForNextSampleClock;
        attribute8754Code = other.attribute8754Code;
        reserved1 = other.reserved1;
        reserved2 = other.reserved2;
        modelValueA = other.modelValueA;
        modelValueB = other.modelValueB;
        modelLastIndexA = other.modelLastIndexA;
        modelLastIndexB = other.modelLastIndexB;
        modelValid = other.modelValid;
        linkedPrimitiveID = other.linkedPrimitiveID;
        linkKind = other.linkKind;
        samplePeriod = other.samplePeriod;
        reserved3 = other.reserved3;
        scanSizeInBytes = other.scanSizeInBytes;
        reserved4 = other.reserved4;
        reserved5 = other.reserved5;
        identifier = other.identifier;
        nQRTL100::tPrimitiveSettings::operator=(other);
    }
    return *this;
}

tAIImmediateTapSettings::~tAIImmediateTapSettings() = default;

void tAIImmediateTapSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                            int32_t& status) const {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, kWriteLine);
    int32_t& code = local.code();
    writer.writeU64(readerProcessID, code);
    // The braced list holds copies of the fifteen fields, and its order is the stream order. A
    // field inserted here shifts everything after it, so the pointer list in readExternal needs it
    // at the same place.
    for (uint32_t value :
         {untimedFlag, attribute8985Flag, attribute8941Value, attribute8942Value,
          usesWaitForNextSampleClock, attribute8754Code, reserved1, reserved2, modelValueA,
          modelValueB, modelLastIndexA, modelLastIndexB, modelValid, linkedPrimitiveID, linkKind})
        writer.writeU32(value, code);
    // Each half goes out as two u32 with the upper one first. With high = 1 and low =
    // 0x0000000200000003 the stream gets 0, 1, 2, 3.
    writeSplitU64(writer, samplePeriod.high, code);
    writeSplitU64(writer, samplePeriod.low, code);
    for (uint32_t value : {reserved3, scanSizeInBytes, reserved4, reserved5})
        writer.writeU32(value, code);
    identifier.writeExternal(writer, code);
    nQRTL100::tPrimitiveSettings::writeExternal(writer, code);
}

void tAIImmediateTapSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    tLocalStreamStatus local(status, kSourceFile, kReadLine);
    int32_t& code = local.code();
    reader.readU64(readerProcessID, code);
    // The list holds addresses so that the loop stores into the members themselves. A list of
    // values, as in the writer, would receive the numbers in temporary copies and leave the object
    // unchanged.
    for (uint32_t* field : {&untimedFlag, &attribute8985Flag, &attribute8941Value,
                            &attribute8942Value, &usesWaitForNextSampleClock, &attribute8754Code,
                            &reserved1, &reserved2, &modelValueA, &modelValueB, &modelLastIndexA,
                            &modelLastIndexB, &modelValid, &linkedPrimitiveID, &linkKind})
        reader.readU32(*field, code);
    // The high half has to be read first, as it was written. Taken the other way round, a period
    // of high = 0 and low = 5 would come back as high = 5 and low = 0.
    readSplitU64(reader, samplePeriod.high, code);
    readSplitU64(reader, samplePeriod.low, code);
    for (uint32_t* field : {&reserved3, &scanSizeInBytes, &reserved4, &reserved5})
        reader.readU32(*field, code);
    identifier.readExternal(reader, code);
    nQRTL100::tPrimitiveSettings::readExternal(reader, code);
}

}  // namespace nQVELR100

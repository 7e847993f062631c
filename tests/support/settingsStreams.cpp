/*
 * Builds expected tapes, records what objects write, and checks writing, reading back and cut-off
 * streams against each other. Objects made by class name are deleted through the same class. The
 * int32_t status runs through the calls in and out: 0 is clear, 17 serves as a warning and -17 as
 * an error.
 */
#include "support/settingsStreams.h"

#include <gtest/gtest.h>

namespace nQVELRU_TEST {

using nQOBJ100::tTape;

tTape concat(std::initializer_list<tTape> parts) {
    tTape all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

tTape u32s(std::initializer_list<uint32_t> values) {
    tTape tape;
    for (uint32_t value : values) tape.push_back(nQOBJ100::tStreamValue::u32(value));
    return tape;
}

tTape tapeOf(const nQOBJ100::iExternalizable& object, int32_t& status) {
    // A new writer for each call, so the tape holds this one object's output alone.
    nQOBJ100::tRecordingObjectWriter writer;
    object.writeExternal(writer, status);
    return writer.tape();
}

tTape tapeOf(const nQOBJ100::iExternalizable& object) {
    // This status is dropped: a caller that must see a write error needs the other overload.
    int32_t status = 0;
    return tapeOf(object, status);
}

nQRTL100::tGeneralIdentifier identifier(const char* typeName, int32_t number) {
    nQSTAT100::tStatus2 status;
    return nQRTL100::tGeneralIdentifier(kDevice, typeName, number, status);
}

// The identifier's own form belongs to the runtime library: taken from its writer.
tTape identifierTape(const char* typeName, int32_t number) {
    return tapeOf(identifier(typeName, number));
}

// Without a class, object stays null and nothing is deleted later. The settings and streamed
// pointers are views of the one object and are not owned separately; streamed is null when the
// object lacks that interface.
tByName::tByName(const char* name) {
    int32_t status = 0;
    mClass = nQOBJ100::tClass::forName(name, status);
    if (mClass != nullptr) object = mClass->newInstance(status);
    settings = nQOBJ100::checkedCast<nQRTL100::iPrimitiveSettings>(object);
    streamed = dynamic_cast<nQOBJ100::iCloneableExternalizable*>(object);
}

tByName::~tByName() {
    int32_t status = 0;
    // A non-null object implies a non-null mClass, since only mClass creates it.
    if (object != nullptr) mClass->deleteInstance(object, status);
}

void deleteObject(nQOBJ100::tObject* object) {
    // ASSERT leaves this function before the null pointer is used, but the caller goes on.
    ASSERT_NE(object, nullptr);
    int32_t status = 0;
    nQOBJ100::tClass* cls = object->getClass(status);
    ASSERT_NE(cls, nullptr);
    cls->deleteInstance(object, status);
    EXPECT_EQ(status, 0);
}

void deleteClone(nQOBJ100::iCloneable* clone) {
    // A null clone, or one that is not a tObject, casts to null, which deleteObject reports as a
    // failure.
    deleteObject(dynamic_cast<nQOBJ100::tObject*>(clone));
}

void expectStatusRulesOfWrite(const nQOBJ100::iExternalizable& object, const tTape& expected) {
    int32_t status = 0;
    const tTape tape = tapeOf(object, status);
    EXPECT_EQ(tape, expected) << nQOBJ100::printTape(tape);
    EXPECT_EQ(status, 0);

    int32_t warning = 17;
    EXPECT_EQ(tapeOf(object, warning), expected);
    EXPECT_EQ(warning, 17) << "a warning writes everything and stays";

    int32_t error = -17;
    EXPECT_TRUE(tapeOf(object, error).empty());
    EXPECT_EQ(error, -17);
}

void expectReadBack(const nQOBJ100::iExternalizable& source, nQOBJ100::iExternalizable& target) {
    nQOBJ100::tRecordingObjectWriter writer;
    int32_t status = 0;
    source.writeExternal(writer, status);
    nQOBJ100::tBytesObjectReader reader(writer);
    target.readExternal(reader, status);
    EXPECT_EQ(status, 0);
    // Bytes left over would mean that the reading side takes less than the writing side gives.
    EXPECT_EQ(reader.remaining(), 0u);
    // Comparing tapes needs no equality operator on the objects; a value lost in reading shows up
    // as a difference here.
    EXPECT_EQ(tapeOf(target, status), writer.tape());
}

void expectTruncatedStreamsFail(const char* name, const nQOBJ100::iExternalizable& source) {
    nQOBJ100::tRecordingObjectWriter writer;
    int32_t status = 0;
    source.writeExternal(writer, status);
    const auto& bytes = writer.bytes();
    // Runs from the empty prefix to one byte short: a 12-byte stream gives lengths 0 to 11. The
    // full stream is left out because it should read without error.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        // A new target for each length, so nothing from an earlier partial read carries over.
        tByName target(name);
        ASSERT_NE(target.streamed, nullptr);
        nQOBJ100::tBytesObjectReader reader(bytes.data(), length);
        int32_t readStatus = 0;
        target.streamed->readExternal(reader, readStatus);
        EXPECT_EQ(readStatus, nQOBJ100::testing::kStreamEnded) << "length " << length;
    }
}

uint32_t addThroughRuntime(nQRTX220::testing::tRecordingSettingsManager& runtime,
                           nQRTL100::iPrimitiveSettings& settings,
                           const nQRTL100::tEnvironmentID& environment,
                           nQSTAT100::tStatus2& status) {
    // The settings get their id before they are added, so they already carry it when the runtime
    // receives them. The status is not tested between the steps, and the id is returned even after
    // an error; callers look at the status themselves.
    const uint32_t id = runtime.reservePrimitiveID(status);
    settings.setRuntimePrimitiveID(id, status);
    runtime.addSettings(settings, "nQVELR100::tSomeSupervisor", environment, status);
    return id;
}

}  // namespace nQVELRU_TEST

// What the six analog output settings classes share: their default streams, the status rules,
// the read-back through the task's runtime, cloning and creation by class.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "qmior/aoRefactor/tAOImmedWriterSettings.h"
#include "qmior/aoRefactor/tAOInterruptWriterSettings.h"
#include "qmior/aoRefactor/tAORefactorTimingSettings.h"
#include "qmior/aoRefactor/tAOWaitForNextSampleClockSettings.h"
#include "qmior/aoRefactor/tAO_DACSettings.h"
#include "qmior/aoRefactor/tAO_DMAWriterSettings.h"
#include "qmior/eeprom/tEEPROMSettings.h"
#include "qobj/testing.h"
#include "qrtx2/testing.h"
#include "support/settingsStreams.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

using V = nQOBJ100::tStreamValue;
using nQOBJ100::tTape;

using namespace nQVELRU_TEST;

// Fills every field with a value other than its default.
void fillDAC(nQOBJ100::tObject* object) {
    auto& dac = *nQOBJ100::checkedCast<tAO_DACSettings>(object);
    nQSTAT100::tStatus2 status;
    // The indexes run downwards, 2 and then 0, so a stream or a clone that sorted the records
    // would differ from the source.
    for (uint32_t index : {2u, 0u}) {
        tAO_DACSettings::tChannelRecord record;
        record.dacIndex = index;
        record.updateMode = 2;
        record.referenceKind = 0;
        record.attribute307Flag = 1;
        record.referenceCode = 5;
        record.offsetCode = 1;
        record.identifier = identifier("AODAC", static_cast<int32_t>(index));
        dac.addChannel(record, status);
    }
    dac.reserved = 9;
}

void fillDMAWriter(nQOBJ100::tObject* object) {
    auto& dma = *nQOBJ100::checkedCast<tAO_DMAWriterSettings>(object);
    nQSTAT100::tStatus2 status;
    dma.continuousFlag = 1;
    dma.attribute6202Value = 6202;
    // The three identifiers differ from one another, so two of them exchanged in reading or
    // copying cannot go unnoticed.
    dma.writerBlock.transferCoordinatorPrimitiveID = 11;
    dma.writerBlock.bufferDMATapPrimitiveID = 12;
    dma.writerBlock.timingPrimitiveID = 13;
    dma.setFactoryClassName("nQVELR100::tAO_DMAWriterFactory", status);
    dma.writerBlock.identifier = identifier("AODMA", 4);
}

void fillImmedWriter(nQOBJ100::tObject* object) {
    auto& immed = *nQOBJ100::checkedCast<tAOImmedWriterSettings>(object);
    immed.writerFormat = 2;
    immed.paced = 1;
    immed.writerBlock.linkedPrimitiveID = 3;
    immed.writerBlock.timingPrimitiveID = 4;
    immed.writerBlock.factoryClassName.assign("nQVELR100::tAOImmedWriterFactory");
    immed.writerBlock.deviceFlag = 1;
}

void fillInterruptWriter(nQOBJ100::tObject* object) {
    auto& writer = *nQOBJ100::checkedCast<tAOInterruptWriterSettings>(object);
    // Both halves are set and differ: cut to 32 bits the value would be 2, and with its halves
    // exchanged 0x0000000200000001.
    writer.taskBytes = 0x0000000100000002ull;
    writer.transferBytes = 64;
    writer.fifoFigure = 4;
    writer.constant = 100000;
    writer.continuous = 1;
    writer.onBoardOnly = 1;
    writer.blockBytes = 4096;
    writer.notFullCondition = 1;
    writer.writerBlock.timingPrimitiveID = 5;
    writer.writerBlock.streamPrimitiveID = 6;
    writer.writerBlock.factoryClassName.assign("nQVELR100::tAOInterruptWriterFactory");
}

// Many entries are given their own position in the stream, some of them negated, such as -6 for
// the sixth and 17 for the seventeenth. A value that turns up in the wrong place therefore tells
// where it came from.
void fillTiming(nQOBJ100::tObject* object) {
    auto& timing = *nQOBJ100::checkedCast<tAORefactorTimingSettings>(object);
    auto& r = timing.record;
    r.sampleClockDivisor = 1;
    r.lastSegmentSamples = 2;
    r.segmentSamples = 3;
    r.segmentCount = 4;
    r.notFinite = 1;
    r.noStartTriggerA = -6;
    r.noStartTriggerB = -7;
    r.startTriggerC = 8;
    r.timingCommitted = -9;
    r.startTriggerD = 10;
    r.startTriggerVerification = 11;
    r.hardwareTimedA = 12;
    r.hardwareTimedB = 13;
    r.outputBufferNotEmpty = 1;
    // The default of this entry is 1, so 0 is the value that differs.
    r.buffered = 0;
    r.requestCondition = -1;
    r.attribute6202Value = 17;
    // A list in the middle of the record moves all later entries along the stream, so the entries
    // after it also check that its length is respected.
    r.dacIndexes = {1, 0};
    r.constant19 = 19;
    r.constant20 = 20;
    r.onBoardMemorySized = 1;
    r.onBoardBufferSize = 22;
    // Needs more than 32 bits; a reader that took only the low word would get 0x23456789.
    r.onBoardDataBytes = 0x123456789ull;
    r.halfMemoryTransferBytes = 24;
    timing.identifier = identifier("AOTiming", 0);
    timing.wordA = 1;
    timing.wordB = 1;
    timing.wordC = 3;
}

void fillWait(nQOBJ100::tObject* object) {
    auto& wait = *nQOBJ100::checkedCast<tAOWaitForNextSampleClockSettings>(object);
    wait.attribute8941Value = 10;
    wait.attribute8942Value = 42;
    // This default is 1 and not 0, so a 1 here would prove nothing.
    wait.waitMode = 3;
    wait.linkedPrimitiveID = 7;
    wait.deviceFlag = 1;
}

// One row for each class. The fill function takes the common object type, because the tests that
// share the table know a class only by its name.
struct tClassCase {
    const char* name;
    tTape defaultTape;
    std::function<void(nQOBJ100::tObject*)> fill;
};

// The default tapes are spelled out value by value, so a change to the order, the type or the
// default of a field has to be made here as well. They end with the base part, which holds no
// runtime id yet.
const tClassCase kClasses[] = {
    {"nQVELR100::tAO_DACSettings", {V::u32(0), V::u32(0), V::u32(kNone)}, fillDAC},
    {"nQVELR100::tAO_DMAWriterSettings",
     concat({{V::i32(0), V::u32(0), V::u32(kNone), V::u32(kNone), V::u32(kNone), V::string("")},
             kDefaultIdentifier,
             kDefaultBase}),
     fillDMAWriter},
    {"nQVELR100::tAOImmedWriterSettings",
     {V::u32(0), V::u32(0), V::u32(kNone), V::u32(kNone), V::string(""), V::u32(0), V::u32(kNone)},
     fillImmedWriter},
    {"nQVELR100::tAOInterruptWriterSettings",
     {V::u64(0), V::u32(0), V::u32(0), V::u32(0), V::i32(0), V::u32(0), V::u32(0), V::u32(0),
      V::u32(kNone), V::u32(kNone), V::string(""), V::u32(kNone)},
     fillInterruptWriter},
    {"nQVELR100::tAORefactorTimingSettings",
     concat(
         {{V::u32(0), V::u32(0), V::u32(0), V::u32(0), V::i32(0), V::i32(1), V::i32(1), V::i32(0),
           V::i32(1), V::i32(0), V::u32(2), V::i32(0), V::i32(0), V::i32(0), V::u32(1), V::i32(0),
           V::u32(0), V::u32(0), V::u32(1), V::u32(0), V::u32(0), V::u32(0), V::u64(0), V::u32(0)},
          kDefaultIdentifier,
          {V::u32(0), V::u32(0), V::u32(0)},
          kDefaultBase}),
     fillTiming},
    {"nQVELR100::tAOWaitForNextSampleClockSettings",
     {V::u32(100), V::u32(0), V::i32(1), V::u32(kNone), V::u32(0), V::u32(kNone)},
     fillWait},
};

// Google Test finds this function through the namespace of tClassCase and prints the class name
// with a failure, where it would otherwise dump the bytes of the row.
void PrintTo(const tClassCase& c, std::ostream* out) { *out << c.name; }

class tAOSettingsTest : public nQVELRU_TEST::tStandInFixture,
                        public ::testing::WithParamInterface<tClassCase> {};

TEST_P(tAOSettingsTest, DefaultStreamAndStatusRules) {
    tByName object(GetParam().name);
    ASSERT_NE(object.settings, nullptr);
    expectStatusRulesOfWrite(*object.settings, GetParam().defaultTape);
}

TEST_P(tAOSettingsTest, AFilledObjectReadsBackThroughTheRuntime) {
    tByName object(GetParam().name);
    ASSERT_NE(object.settings, nullptr);
    GetParam().fill(object.object);
    nQRTX220::testing::tRecordingSettingsManager runtime;
    nQSTAT100::tStatus2 status;
    const nQRTL100::tEnvironmentID kernel(2, 0, status);
    addThroughRuntime(runtime, *object.settings, kernel, status);
    // The runtime is new and has given out its first id, 1. The update therefore names the same
    // settings that were just added, and the snapshot is later looked up under that id.
    runtime.updateSettings(*object.settings, kernel, 1, status);
    ASSERT_EQ(status.code, 0) << status.getComponent() << " " << status.getLine();

    int32_t code = 0;
    const tTape tape = tapeOf(*object.settings, code);
    // Shows that the fill function changed something. If it had done nothing, the comparison with
    // the snapshot would pass on default values alone.
    EXPECT_NE(tape, GetParam().defaultTape);
    const auto& snapshot = runtime.addedSettings().at(1).snapshot;
    EXPECT_EQ(snapshot.className, GetParam().name);
    EXPECT_EQ(snapshot.tape, tape);
    EXPECT_EQ(snapshot.tape.back(), V::u32(1)) << "the base part carries the runtime id";
}

TEST_P(tAOSettingsTest, ACloneWritesTheSameStream) {
    tByName object(GetParam().name);
    ASSERT_NE(object.settings, nullptr);
    GetParam().fill(object.object);
    nQSTAT100::tStatus2 status;
    // An id other than the default proves that clone copies the base part too, and not just the
    // fields of the class itself.
    object.settings->setRuntimePrimitiveID(21, status);
    int32_t code = 0;
    nQOBJ100::iCloneable* clone = object.settings->clone(code);
    ASSERT_EQ(code, 0);
    ASSERT_NE(clone, nullptr);
    auto* copy = dynamic_cast<nQRTL100::iPrimitiveSettings*>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getRuntimePrimitiveID(status), 21u);
    EXPECT_EQ(tapeOf(*copy, code), tapeOf(*object.settings, code));
    EXPECT_EQ(std::string(copy->getClass(code)->getName()), GetParam().name);
    copy->getClass(code)->deleteInstance(copy, code);
    EXPECT_EQ(code, 0);
}

TEST_P(tAOSettingsTest, AnErrorInTheStatusReadsAndClonesNothing) {
    tByName source(GetParam().name);
    ASSERT_NE(source.settings, nullptr);
    GetParam().fill(source.object);
    nQOBJ100::tRecordingObjectWriter writer;
    int32_t status = 0;
    source.settings->writeExternal(writer, status);

    // The source is filled and the target still has its defaults, so even one value read in spite
    // of the error would show in the target's tape.
    tByName target(GetParam().name);
    nQOBJ100::tBytesObjectReader reader(writer);
    int32_t error = -17;
    target.settings->readExternal(reader, error);
    EXPECT_EQ(error, -17);
    EXPECT_EQ(reader.consumed(), 0u);
    EXPECT_EQ(tapeOf(*target.settings, status), GetParam().defaultTape);

    EXPECT_EQ(source.settings->clone(error), nullptr);
    EXPECT_EQ(error, -17);
    // The two are source and target; a clone that was created and then thrown away would make it
    // three.
    EXPECT_EQ(nQOBJ100::testing::createdCount(GetParam().name), 2u);
}

TEST_P(tAOSettingsTest, ATruncatedStreamFailsCleanly) {
    tByName source(GetParam().name);
    ASSERT_NE(source.settings, nullptr);
    // Filling the source puts list elements and names into the stream, so it can also be cut short
    // inside these.
    GetParam().fill(source.object);
    expectTruncatedStreamsFail(GetParam().name, *source.settings);
}

INSTANTIATE_TEST_SUITE_P(Classes, tAOSettingsTest, ::testing::ValuesIn(kClasses),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // namespace with its colons is cut off. The sizeof counts the closing
                             // zero as well, hence 12 - 1 = 11 characters.
                             return std::string(info.param.name).substr(sizeof("nQVELR100::") - 1);
                         });

using tAOSettingsClassesTest = nQVELRU_TEST::tStandInFixture;

TEST_F(tAOSettingsClassesTest, RegisteredTogetherInOrder) {
    const std::vector<std::string> expected{
        "nQVELR100::tAO_DACSettings",           "nQVELR100::tAO_DMAWriterSettings",
        "nQVELR100::tAOImmedWriterSettings",    "nQVELR100::tAOInterruptWriterSettings",
        "nQVELR100::tAORefactorTimingSettings", "nQVELR100::tAOWaitForNextSampleClockSettings"};
    const auto names = nQOBJ100::testing::registeredNames();
    auto first = std::find(names.begin(), names.end(), expected.front());
    ASSERT_LE(first + expected.size(), names.end());
    // The range starts at the first expected name and must match without gaps, so a class
    // registered in between fails as well as a changed order.
    EXPECT_EQ(std::vector<std::string>(first, first + expected.size()), expected);
}

// createByClass of the three classes that offer it: the class's own instance, -89000 for an
// instance of another class (deleted again), nothing at all with an error in the status.
template <class T>
void checkCreateByClass() {
    int32_t status = 0;
    nQOBJ100::tClass* own = nQOBJ100::tClass::forName(T::kClassName, status);
    nQOBJ100::tClass* foreign = nQOBJ100::tClass::forName(tEEPROMSettings::kClassName, status);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(foreign, nullptr);
    const auto created = [] { return nQOBJ100::testing::createdCount(T::kClassName); };
    // The counters are read beforehand and compared by difference, as other instances of this
    // class may already have been counted.
    const auto foreignCreated = nQOBJ100::testing::createdCount(tEEPROMSettings::kClassName);
    const auto foreignDeleted = nQOBJ100::testing::deletedCount(tEEPROMSettings::kClassName);

    T* made = T::createByClass(*own, status);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(status, 0);
    own->deleteInstance(made, status);

    // A positive status is a warning: it does not stop the call, and the error then replaces it.
    int32_t warning = 5;
    EXPECT_EQ(T::createByClass(*foreign, warning), nullptr);
    EXPECT_EQ(warning, -89000);
    // The foreign instance really is made, because its type can be checked only once it exists.
    // One more created and one more deleted together show that it is not leaked.
    EXPECT_EQ(nQOBJ100::testing::createdCount(tEEPROMSettings::kClassName), foreignCreated + 1);
    EXPECT_EQ(nQOBJ100::testing::deletedCount(tEEPROMSettings::kClassName), foreignDeleted + 1);

    const auto createdBefore = created();
    int32_t error = -3;
    EXPECT_EQ(T::createByClass(*own, error), nullptr);
    EXPECT_EQ(error, -3);
    // An error on entry must stop createByClass before it asks the class for an instance, so even
    // one made and deleted again would fail here.
    EXPECT_EQ(created(), createdBefore);
}

TEST_F(tAOSettingsClassesTest, CreateByClassChecksTheClass) {
    checkCreateByClass<tAO_DACSettings>();
    checkCreateByClass<tAO_DMAWriterSettings>();
    checkCreateByClass<tAOImmedWriterSettings>();
}

}  // namespace
}  // namespace nQVELR100

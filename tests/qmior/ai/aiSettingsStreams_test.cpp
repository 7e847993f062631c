// The streams of the analog input settings classes: the default stream of each class, a stream
// with every field set to a value of its own, and what the runtime reads back from them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "qmior/ai/tAIADCSettings.h"
#include "qmior/ai/tAIDMATapSettings.h"
#include "qmior/ai/tAIDeviceFIFOSettings.h"
#include "qmior/ai/tAIImmediateTapSettings.h"
#include "qmior/ai/tAIInterruptTapSettings.h"
#include "qmior/ai/tAIScanningFrontEndSettings.h"
#include "qmior/ai/tAISubsystemSettings.h"
#include "qmior/ai/tAITimingControllerSettings.h"
#include "qmior/ai/tAIWFNSCSettings.h"
#include "qmiox/tSettingsManager.h"
#include "qobj/testing.h"
#include "qrtx2/testing.h"
#include "support/settingsStreams.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

using V = nQOBJ100::tStreamValue;
using nQOBJ100::tTape;

using namespace nQVELRU_TEST;

// Stands as the last word of every filled stream below. It is set through setRuntimePrimitiveID in
// the fixture, not by the fill functions.
constexpr uint32_t kRuntimeID = 77;

// Every own field of each class is set to a value that tells it apart: 32-bit fields take
// their place on the stream as value (negated for signed fields), so the expected streams
// below read straight off the field tables.

void fillSubsystem(nQOBJ100::tObject& object) {
    auto& s = as<tAISubsystemSettings>(object);
    s.identifier = identifier("AISubsystem");
    s.timingFlag = 2;
}
const tTape kFilledSubsystem = concat({identifierTape("AISubsystem"), u32s({2, kRuntimeID})});

// The identifier is assigned last because it follows the seven numeric fields on this stream,
// whereas the subsystem's stream starts with it.
void fillDeviceFIFO(nQOBJ100::tObject& object) {
    auto& s = as<tAIDeviceFIFOSettings>(object);
    s.requestMode = -1;
    s.requestSubMode = -2;
    s.transferRequestSize = 3;
    s.transferKind = 4;
    s.dmaRequestThreshold = 5;
    s.modelFIFOOption = 6;
    s.linkedPrimitiveID = 7;
    s.identifier = identifier("AIDeviceFIFO");
}
const tTape kFilledDeviceFIFO = concat({{V::i32(-1), V::i32(-2)},
                                        u32s({3, 4, 5, 6, 7}),
                                        identifierTape("AIDeviceFIFO"),
                                        u32s({kRuntimeID})});

void fillADC(nQOBJ100::tObject& object) {
    auto& s = as<tAIADCSettings>(object);
    s.identifier = identifier("AIADC");
    s.values = {21, 22, 23};
    s.linkedPrimitiveID = 3;
}
// A list goes on the stream as its count and then its elements. The first 3 is the length of {21,
// 22, 23}; the second 3 is linkedPrimitiveID.
const tTape kFilledADC = concat({identifierTape("AIADC"), u32s({3, 21, 22, 23, 3, kRuntimeID})});

void fillWFNSC(nQOBJ100::tObject& object) {
    auto& s = as<tAIWFNSCSettings>(object);
    // The first two fields are written as i32 but hold positive values here, so it is the value
    // type in the expected tape, not a minus sign, that checks their signedness.
    s.attribute8942Value = 1;
    s.waitModeCode = 2;
    s.attribute8941Value = 3;
    s.reserved1 = 4;
    s.deviceValue = 5;
    s.identifier = identifier("AIWFNSCPrimitive");
}
const tTape kFilledWFNSC = concat({{V::i32(1), V::i32(2)},
                                   u32s({3, 4, 5}),
                                   identifierTape("AIWFNSCPrimitive"),
                                   u32s({kRuntimeID})});

void fillDMATap(nQOBJ100::tObject& object) {
    auto& s = as<tAIDMATapSettings>(object);
    s.identifier = identifier("AIDMATap");
    s.fifoPrimitiveID = 2;
    s.transferCoordinatorPrimitiveID = 3;
    s.bufferDMATapPrimitiveID = 4;
    s.finiteTransferFlag = 5;
    s.bulkTransferFlag = 6;
    // The 7 passed with the name is this identifier's place among the fields: the flags before it
    // end at 6 and the reserved fields go on at 8. It also makes this identifier differ from the
    // first one.
    s.secondIdentifier = identifier("second", 7);
    s.reserved1 = 8;
    s.reserved2 = 9;
}
const tTape kFilledDMATap = concat({identifierTape("AIDMATap"), u32s({2, 3, 4, 5, 6}),
                                    identifierTape("second", 7), u32s({8, 9, kRuntimeID})});

void fillInterruptTap(nQOBJ100::tObject& object) {
    auto& s = as<tAIInterruptTapSettings>(object);
    s.identifier = identifier("AIInterruptTap");
    s.kernelBufferPrimitiveID = 2;
    s.fifoPrimitiveID = 3;
}
const tTape kFilledInterruptTap =
    concat({identifierTape("AIInterruptTap"), u32s({2, 3, kRuntimeID})});

void fillImmediateTap(nQOBJ100::tObject& object) {
    auto& s = as<tAIImmediateTapSettings>(object);
    // Eight different bytes, so that swapped halves or a cut to 32 bits would change the value.
    s.readerProcessID = 0x1122334455667788;
    s.untimedFlag = 2;
    s.attribute8985Flag = 3;
    s.attribute8941Value = 4;
    s.attribute8942Value = 5;
    s.usesWaitForNextSampleClock = 6;
    s.attribute8754Code = 7;
    s.reserved1 = 8;
    s.reserved2 = 9;
    s.modelValueA = 10;
    s.modelValueB = 11;
    s.modelLastIndexA = 12;
    s.modelLastIndexB = 13;
    s.modelValid = 14;
    s.linkedPrimitiveID = 15;
    s.linkKind = 16;
    // The period is two 64-bit halves in memory but four u32 on the stream, the upper word of each
    // half first. Packing 17 and 18 into high and 19 and 20 into low makes the words come out as
    // 17, 18, 19, 20, in step with the fields around them.
    s.samplePeriod.high = (uint64_t{17} << 32) | 18;
    s.samplePeriod.low = (uint64_t{19} << 32) | 20;
    s.reserved3 = 21;
    s.scanSizeInBytes = 22;
    s.reserved4 = 23;
    s.reserved5 = 24;
    s.identifier = identifier("AIImmediateDMATapUser");
}
const tTape kFilledImmediateTap = concat(
    {{V::u64(0x1122334455667788)},
     u32s({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}),
     identifierTape("AIImmediateDMATapUser"),
     u32s({kRuntimeID})});

// An entry as 22 words and its list: its place in the entry for u32 and i32 words, and
// scaled values of their own.
tAIScanningFrontEndSettings::tChannelEntry filledEntry(uint32_t base) {
    tAIScanningFrontEndSettings::tChannelEntry e;
    e.lastEntry = base + 1;
    e.reserved = base + 2;
    e.channelSetting = base + 3;
    // Both ends of the range share place 4 and differ by sign: base 100 gives -104 for the first
    // and 104 for the second. The cast comes before the minus because negating a uint32_t would
    // wrap to a large positive number.
    e.inputRange = {{-int32_t(base) - 4, -9, 1}, {int32_t(base) + 4, 3, 2}};
    e.negativeInput = -int32_t(base) - 5;
    e.positiveInput = -int32_t(base) - 6;
    e.couplingCode = -int32_t(base) - 7;
    e.channelIndex = base + 8;
    e.filterIndex = base + 9;
    e.channelKindCode = base + 10;
    e.reserved2 = base + 11;
    e.bridgeConfigurationCode = -int32_t(base) - 12;
    e.bridgeValue = base + 13;
    e.bridgeFlag = base + 14;
    e.excitationKind = -int32_t(base) - 15;
    e.excitationValue = {int32_t(base) + 16, -6, 5};
    e.measurementKind = -int32_t(base) - 17;
    e.resistanceSetting = -int32_t(base) - 18;
    // The list follows the fixed part of the entry, so its count of 2 appears in the expected tape
    // between places 18 and 19.
    e.extraValues = {base + 19, base + 20};
    return e;
}
tTape filledEntryTape(uint32_t base) {
    // Builds the negated signed words: for base 200, i(5) is the i32 value -205. The scaled values
    // are spelled out instead, since each is one i32 followed by two i16.
    const auto i = [base](int n) { return V::i32(-int32_t(base) - n); };
    return concat({u32s({base + 1, base + 2, base + 3}),
                   {V::i32(-int32_t(base) - 4), V::i16(-9), V::i16(1)},
                   {V::i32(int32_t(base) + 4), V::i16(3), V::i16(2)},
                   {i(5), i(6), i(7)},
                   u32s({base + 8, base + 9, base + 10, base + 11}),
                   {i(12)},
                   u32s({base + 13, base + 14}),
                   {i(15)},
                   {V::i32(int32_t(base) + 16), V::i16(-6), V::i16(5)},
                   {i(17), i(18)},
                   u32s({2, base + 19, base + 20})});
}

void fillScanningFrontEnd(nQOBJ100::tObject& object) {
    auto& s = as<tAIScanningFrontEndSettings>(object);
    nQSTAT100::tStatus2 status;
    // Bases 100 and 200 keep the words of the two entries apart (101 to 120 and 201 to 220 in
    // magnitude), so swapped or repeated entries show. The status is not checked here; an entry
    // that was not added would be absent from the tape and fail the comparison.
    s.addChannel(filledEntry(100), status);
    s.addChannel(filledEntry(200), status);
    s.intervalNanoseconds = 3;
    s.identifier = identifier("AIScanningFrontEnd");
    s.values = {41, 42};
    s.linkedPrimitiveID = 5;
}
// The leading 2 counts the channel entries, and the 2 after the identifier counts the values 41
// and 42.
const tTape kFilledScanningFrontEnd =
    concat({u32s({2}), filledEntryTape(100), filledEntryTape(200), u32s({3}),
            identifierTape("AIScanningFrontEnd"), u32s({2, 41, 42, 5, kRuntimeID})});

// The widths of orders 1 to 48 of the timing controller's table.
const char kTimingKinds[] = "8UIUUIIIIUUUUIIIIIIIIIIIIUUIUUIIIIIIIIIUUUUUUUUU";
// The extra 1 is the string's terminating zero. The check keeps the index order - 1 within the
// table for orders 1 to 48.
static_assert(sizeof(kTimingKinds) == 48 + 1);

// Each value is its field's order, negated where the table has I. The exceptions are the two
// 64-bit fields, the identifier at 49 and the list at 50. A field added or retyped here needs the
// same change in kTimingKinds and in the default tape.
void fillTimingController(nQOBJ100::tObject& object) {
    auto& s = as<tAITimingControllerSettings>(object);
    s.readerProcessID = 0x0102030405060708;
    s.field2 = 2;
    s.field3 = -3;
    s.untimedFlag = 4;
    s.field5 = 5;
    s.field6 = -6;
    s.field7 = -7;
    s.field8 = -8;
    s.field9 = -9;
    s.field10 = 10;
    s.field11 = 11;
    s.field12 = 12;
    s.field13 = 13;
    s.field14 = -14;
    s.field15 = -15;
    s.field16 = -16;
    s.field17 = -17;
    s.field18 = -18;
    s.field19 = -19;
    s.field20 = -20;
    s.field21 = -21;
    s.field22 = -22;
    s.field23 = -23;
    s.field24 = -24;
    s.field25 = -25;
    s.field26 = 26;
    s.field27 = 27;
    s.field28 = -28;
    s.field29 = 29;
    s.field30 = 30;
    s.field31 = -31;
    s.field32 = -32;
    s.field33 = -33;
    s.field34 = -34;
    s.field35 = -35;
    s.field36 = -36;
    s.field37 = -37;
    s.field38 = -38;
    s.field39 = -39;
    s.preTriggerCount = 40;
    s.postTriggerCount = 41;
    s.field42 = 42;
    s.field43 = 43;
    s.field44 = 44;
    s.field45 = 45;
    s.linkedPrimitiveID = 46;
    s.linkKindCode = 47;
    s.timeoutCode = 48;
    s.identifier = identifier("AITimingController");
    s.values = {501, 502};
    s.field51 = 51;
    s.field52 = 0x1112131415161718;
}
tTape filledTimingControllerTape() {
    tTape tape;
    for (int order = 1; order <= 48; ++order) {
        switch (kTimingKinds[order - 1]) {
            case '8':
                tape.push_back(V::u64(0x0102030405060708));
                break;
            case 'U':
                tape.push_back(V::u32(uint32_t(order)));
                break;
            default:
                tape.push_back(V::i32(-order));
                break;
        }
    }
    return concat({tape,
                   identifierTape("AITimingController"),
                   u32s({2, 501, 502, 51}),
                   {V::u64(0x1112131415161718), V::u32(kRuntimeID)}});
}

// One row of the parameterized tests. The name both creates the object and is what the runtime
// must report as its class. The fill function takes the common base type so that one pointer type
// serves all the classes.
struct tClassCase {
    const char* name;
    tTape defaultTape;
    void (*fill)(nQOBJ100::tObject&);
    tTape filledTape;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the class name for the
// parameter; otherwise it would dump the struct's contents.
void PrintTo(const tClassCase& c, std::ostream* out) { *out << c.name; }

std::vector<tClassCase> classCases() {
    // The default tapes pin what a newly created object writes, and not all of it is zero:
    // primitive links start at kNone, and some fields start at 1, -1, 4 or 100. Empty lists appear
    // as a lone count of 0. In the timing controller's row the 38 typed values are orders 2 to 39
    // and the next nine u32 are orders 40 to 48, with kNone at 46 for linkedPrimitiveID.
    return {
        {"nQVELR100::tAISubsystemSettings", concat({kDefaultIdentifier, u32s({1}), kDefaultBase}),
         fillSubsystem, kFilledSubsystem},
        {"nQVELR100::tAIDeviceFIFOSettings",
         concat(
             {{V::i32(0), V::i32(0)}, u32s({1, 0, 0, 0, kNone}), kDefaultIdentifier, kDefaultBase}),
         fillDeviceFIFO, kFilledDeviceFIFO},
        {"nQVELR100::tAIADCSettings", concat({kDefaultIdentifier, u32s({0, kNone}), kDefaultBase}),
         fillADC, kFilledADC},
        {"nQVELR100::tAIWFNSCSettings",
         concat({{V::i32(0), V::i32(1)}, u32s({100, 1, 0}), kDefaultIdentifier, kDefaultBase}),
         fillWFNSC, kFilledWFNSC},
        {"nQVELR100::tAIDMATapSettings",
         concat({kDefaultIdentifier, u32s({kNone, kNone, kNone, 0, 0}), kDefaultIdentifier,
                 u32s({0, 0}), kDefaultBase}),
         fillDMATap, kFilledDMATap},
        {"nQVELR100::tAIInterruptTapSettings",
         concat({kDefaultIdentifier, u32s({kNone, kNone}), kDefaultBase}), fillInterruptTap,
         kFilledInterruptTap},
        {"nQVELR100::tAIImmediateTapSettings",
         concat(
             {{V::u64(0)},
              u32s({1, 0, 100, 0, 0, 1, kNone, 4, 0, 0, 0, 0, 0, kNone, 0, 0, 0, 0, 0, 1, 0, 0, 0}),
              kDefaultIdentifier,
              kDefaultBase}),
         fillImmediateTap, kFilledImmediateTap},
        {"nQVELR100::tAIScanningFrontEndSettings",
         concat({u32s({0, 0}), kDefaultIdentifier, u32s({0, kNone}), kDefaultBase}),
         fillScanningFrontEnd, kFilledScanningFrontEnd},
        {"nQVELR100::tAITimingControllerSettings",
         concat(
             {{V::u64(0)},
              {V::u32(0),  V::i32(0),  V::u32(0),  V::u32(0),  V::i32(0),  V::i32(0),  V::i32(-1),
               V::i32(0),  V::u32(0),  V::u32(0),  V::u32(0),  V::u32(1),  V::i32(0),  V::i32(-1),
               V::i32(-1), V::i32(-1), V::i32(0),  V::i32(-1), V::i32(-1), V::i32(-1), V::i32(0),
               V::i32(-1), V::i32(0),  V::i32(-1), V::u32(0),  V::u32(0),  V::i32(0),  V::u32(1),
               V::u32(0),  V::i32(0),  V::i32(-1), V::i32(-1), V::i32(-1), V::i32(1),  V::i32(0),
               V::i32(-1), V::i32(-1), V::i32(-1)},
              u32s({0, 0, 0, 0, 0, 0, kNone, 0, 0}),
              kDefaultIdentifier,
              u32s({0, kNone}),
              {V::u64(0)},
              kDefaultBase}),
         fillTimingController, filledTimingControllerTape()},
    };
}

class tAISettingsStreamTest : public nQVELRU_TEST::tStandInFixture,
                              public ::testing::WithParamInterface<tClassCase> {
  protected:
    // A filled object created by name.
    void fill(tByName& object) {
        // A fatal assertion returns from the function it stands in, which must therefore be void;
        // this is why the object is passed in by the caller and not returned.
        ASSERT_NE(object.settings, nullptr);
        GetParam().fill(*object.object);
        nQSTAT100::tStatus2 status;
        // The ID goes in through the settings interface after the class's own fields, and it ends
        // the stream.
        object.settings->setRuntimePrimitiveID(kRuntimeID, status);
    }
};

TEST_P(tAISettingsStreamTest, DefaultStreamAndStatusRules) {
    tByName object(GetParam().name);
    ASSERT_NE(object.settings, nullptr);
    // The object is neither filled nor given a runtime ID here, so the tape must match the
    // defaults, base part included.
    expectStatusRulesOfWrite(*object.settings, GetParam().defaultTape);
}

TEST_P(tAISettingsStreamTest, EveryFieldTakesItsPlaceAndTheRuntimeReadsItBack) {
    tByName object(GetParam().name);
    fill(object);
    int32_t code = 0;
    const tTape tape = tapeOf(*object.settings, code);
    // Tape equality compares types as well as numbers, so a u32 written where an i32 belongs fails
    // too. The printed tape shows the whole stream on failure.
    EXPECT_EQ(tape, GetParam().filledTape) << nQOBJ100::printTape(tape);

    // The runtime recreates the class by name, reads the bytes with the widths written and
    // compares what the new object writes, byte for byte.
    nQRTX220::testing::tRecordingSettingsManager runtime;
    nQSTAT100::tStatus2 status;
    const uint32_t id = addThroughRuntime(runtime, *object.settings,
                                          nQRTL100::tEnvironmentID(2, 0, status), status);
    EXPECT_EQ(status.code, 0);
    tTape expected = GetParam().filledTape;
    // The runtime assigns its own ID to the added settings, so the closing 77 is replaced by the
    // returned one. This relies on every filled tape ending in the runtime ID.
    expected.back() = V::u32(id);
    ASSERT_EQ(runtime.addedSettings().count(id), 1u);
    EXPECT_EQ(runtime.addedSettings().at(id).snapshot.className, GetParam().name);
    EXPECT_EQ(runtime.addedSettings().at(id).snapshot.tape, expected);
}

TEST_P(tAISettingsStreamTest, ReadingReplacesEveryFieldAndEveryList) {
    // Filled into default (lists grow) and default into filled (lists shrink to nothing).
    tByName filled(GetParam().name);
    fill(filled);
    // The second direction catches a read that appends to a list or skips a zero: the ADC values
    // {21, 22, 23} must be gone after a stream whose count is 0. Each pass makes a new target, so
    // nothing carries over from the first.
    for (bool intoFilled : {false, true}) {
        SCOPED_TRACE(intoFilled ? "default stream into a filled object" : "filled into default");
        tByName source(GetParam().name);
        tByName target(GetParam().name);
        if (intoFilled) fill(target);
        // The first pass reads from the object filled above, the second from the untouched default
        // one.
        expectReadBack(*(intoFilled ? source : filled).settings, *target.settings);
    }
}

TEST_P(tAISettingsStreamTest, ATruncatedStreamFailsAtItsEnd) {
    tByName source(GetParam().name);
    // A filled source has elements in its lists, so the stream can also end between a count and
    // its last element.
    fill(source);
    expectTruncatedStreamsFail(GetParam().name, *source.settings);
}

TEST_P(tAISettingsStreamTest, ACloneWritesTheSameStream) {
    tByName source(GetParam().name);
    fill(source);
    int32_t code = 0;
    nQOBJ100::iCloneable* clone = source.settings->clone(code);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(code, 0);
    // The clone comes back as iCloneable, which has to be cast to the settings interface before it
    // can be written to a tape.
    auto* copy = dynamic_cast<nQRTL100::iPrimitiveSettings*>(clone);
    ASSERT_NE(copy, nullptr);
    // The filled tape ends in 77, so the clone must carry over the runtime ID along with the
    // fields.
    EXPECT_EQ(tapeOf(*copy, code), GetParam().filledTape);
    EXPECT_TRUE(copy->getClass(code)->isSameClass(*source.settings->getClass(code)));
    // The copy is given back through its own class object and not with delete, and a status of 0
    // confirms that the class accepted it.
    copy->getClass(code)->deleteInstance(copy, code);
    EXPECT_EQ(code, 0);

    // With an error already in the status, clone must return null and leave the -5 as it was.
    int32_t error = -5;
    EXPECT_EQ(source.settings->clone(error), nullptr);
    EXPECT_EQ(error, -5);
}

INSTANTIATE_TEST_SUITE_P(Classes, tAISettingsStreamTest, ::testing::ValuesIn(classCases()),
                         [](const auto& info) {
                             // GoogleTest allows no colons in test names, so the namespace is cut
                             // off. sizeof counts the terminating zero, so 12 - 1 = 11 characters
                             // go, and nQVELR100::tAIADCSettings becomes tAIADCSettings.
                             return std::string(info.param.name).substr(sizeof("nQVELR100::") - 1);
                         });

// Each class fits the settings manager: the identifier is given at initialize and the first
// commit adds the settings under the supervisor.
template <class T>
class tAISettingsManagerTest : public nQVELRU_TEST::tStandInFixture {};

using tAISettingsClasses =
    ::testing::Types<tAISubsystemSettings, tAIDeviceFIFOSettings, tAIADCSettings, tAIWFNSCSettings,
                     tAIDMATapSettings, tAIInterruptTapSettings, tAIImmediateTapSettings,
                     tAIScanningFrontEndSettings, tAITimingControllerSettings>;
// This list names the same classes as classCases. A new settings class has to be added to both,
// since the manager is a template and needs the type itself, not its name.
TYPED_TEST_SUITE(tAISettingsManagerTest, tAISettingsClasses);

TYPED_TEST(tAISettingsManagerTest, InitializeGivesTheIdentifierAndCommitAdds) {
    nQRTX220::testing::tRecordingSettingsManager runtime;
    nQSTAT100::tStatus2 status;
    {
        // The manager lives in an inner block so that its destructor has run before the reserved
        // IDs are checked below.
        nQVELX100::tSettingsManager<TypeParam> manager;
        manager.initialize(runtime, nQRTL100::tEnvironmentID(2, 0, status), identifier("AIPart"),
                           "nQVELR100::tBaseAIPartSupervisor", status);
        // Some managers commit with the status alone and others need a second argument. The
        // condition depends on TypeParam, so the branch that does not fit is discarded at compile
        // time and need not be valid for that class.
        if constexpr (requires { manager.commit(status); })
            manager.commit(status);
        else
            manager.commit(status, 0);
        EXPECT_EQ(status.code, 0);
        EXPECT_TRUE(manager.settings.identifier == identifier("AIPart"));
        // The manager's primitiveID must be the key under which the runtime recorded the settings,
        // and the snapshot must hold the same ID.
        ASSERT_EQ(runtime.addedSettings().count(manager.primitiveID), 1u);
        const auto& added = runtime.addedSettings().at(manager.primitiveID);
        EXPECT_EQ(added.supervisor, "nQVELR100::tBaseAIPartSupervisor");
        EXPECT_EQ(added.snapshot.className, TypeParam::kClassName);
        EXPECT_EQ(added.snapshot.primitiveID, manager.primitiveID);
    }
    // With the manager gone, an ID still listed here would be one that was reserved but neither
    // used by the commit nor given back.
    EXPECT_TRUE(runtime.reservedIDs().empty());
}

}  // namespace
}  // namespace nQVELR100

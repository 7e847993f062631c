// The settings classes of clocked digital I/O, the frequency output, change detection, the line
// filter and the analog trigger: each field at its place and width on the stream, read back
// and copied whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qhost/testing.h"
#include "qmior/cdio/tCDIDMATapSettings.h"
#include "qmior/cdio/tCDIFIFOSettings.h"
#include "qmior/cdio/tCDIImmediateTapSettings.h"
#include "qmior/cdio/tCDIInterruptTapSettings.h"
#include "qmior/cdio/tCDODMATapSettings.h"
#include "qmior/cdio/tCDOFIFOSettings.h"
#include "qmior/cdio/tCDOImmediateTapSettings.h"
#include "qmior/cdio/tCDOInterruptTapSettings.h"
#include "qmior/dravik/tDravikFREQOUTPrimitiveSettings.h"
#include "qmior/dravik/tDravikLineFilterIdentifier.h"
#include "qmior/dravik/tDravikLineFilterSettings.h"
#include "qmior/tAnalogTriggerSettings.h"
#include "qmior/tChangeDetectionSettings.h"
#include "qobj/testing.h"
#include "support/settingsStreams.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

using V = nQOBJ100::tStreamValue;
using nQOBJ100::tTape;

using namespace nQVELRU_TEST;

// Must match the ID that setBase gives the object.
const tTape kFilledBase{V::u32(77)};

// Fills the part the primitive settings share. The rows hold their object as a plain tObject, so
// the interface has to be reached by a checked cast.
void setBase(nQOBJ100::tObject& object) {
    nQSTAT100::tStatus2 status;
    nQOBJ100::checkedCast<nQRTL100::iPrimitiveSettings>(&object)->setRuntimePrimitiveID(77, status);
}

// One row per class. fill and filledTape belong together: a new field needs a value in the first,
// its entry at the right place in the second and its default in defaultTape.
struct tClassCase {
    const char* name;
    tTape defaultTape;
    // Gives every field a value of its own, and the stream that must come of it.
    std::function<void(nQOBJ100::tObject&)> fill;
    std::function<tTape()> filledTape;
};

// GoogleTest finds this overload by the argument's type and prints the class name for a parameter.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const tClassCase& c, std::ostream* out) { *out << c.name; }

// Builds the table once, on the first call. The rows differ in more than their fields: the
// identifier and the base come last in most streams, but the frequency output and the line filter
// write the base first, and the DMA taps start with an identifier. Values within a row are mostly
// distinct, so that two exchanged fields show up.
const std::vector<tClassCase>& classCases() {
    static const std::vector<tClassCase> cases = {
        {"nQVELR100::tCDIFIFOSettings",
         concat({{V::i32(0), V::u32(1)}, kDefaultIdentifier, kDefaultBase}),
         [](nQOBJ100::tObject& o) {
             auto& s = as<tCDIFIFOSettings>(o);
             // A negative value shows that the field travels as a signed word, unlike the one
             // after it.
             s.conditionCode = -1;
             s.secondWord = 5;
             s.identifier = identifier("CDIFIFO", 0);
             setBase(o);
         },
         [] {
             return concat({{V::i32(-1), V::u32(5)}, identifierTape("CDIFIFO", 0), kFilledBase});
         }},
        {"nQVELR100::tCDOFIFOSettings",
         concat({{V::i32(0), V::u32(1)}, kDefaultIdentifier, kDefaultBase}),
         [](nQOBJ100::tObject& o) {
             auto& s = as<tCDOFIFOSettings>(o);
             s.conditionCode = 2;
             // Zero is a real change here, since the default of this field is 1.
             s.secondWord = 0;
             s.identifier = identifier("CDOFIFO", 0);
             setBase(o);
         },
         [] {
             return concat({{V::i32(2), V::u32(0)}, identifierTape("CDOFIFO", 0), kFilledBase});
         }},
        {"nQVELR100::tCDIDMATapSettings",
         concat({kDefaultIdentifier,
                 {V::u32(kNone), V::u32(kNone), V::i32(0)},
                 kDefaultIdentifier,
                 kDefaultBase}),
         [](nQOBJ100::tObject& o) {
             auto& s = as<tCDIDMATapSettings>(o);
             s.identifier = identifier("CDIDMATap", 0);
             s.firstDMAPart = 11;
             s.secondDMAPart = 12;
             s.mode = -3;
             // Differs from the first identifier in both name and number, so exchanging the two
             // would change the tape.
             s.secondIdentifier = identifier("second", 4);
             setBase(o);
         },
         [] {
             return concat({identifierTape("CDIDMATap", 0),
                            {V::u32(11), V::u32(12), V::i32(-3)},
                            identifierTape("second", 4),
                            kFilledBase});
         }},
        {"nQVELR100::tCDODMATapSettings",
         concat({kDefaultIdentifier,
                 {V::u32(kNone), V::u32(kNone), V::i32(0), V::u32(0), V::u32(0)},
                 kDefaultIdentifier,
                 kDefaultBase}),
         [](nQOBJ100::tObject& o) {
             auto& s = as<tCDODMATapSettings>(o);
             s.identifier = identifier("CDODMATap", 0);
             s.firstDMAPart = 11;
             s.secondDMAPart = 12;
             s.mode = 2;
             // The top bit is set, so the value only survives as an unsigned word. The output tap
             // writes this field and the threshold between the mode and the second identifier,
             // where the input tap has nothing.
             s.count = 0x80000001;
             s.threshold = 14;
             s.secondIdentifier = identifier("second", 4);
             setBase(o);
         },
         [] {
             return concat({identifierTape("CDODMATap", 0),
                            {V::u32(11), V::u32(12), V::i32(2), V::u32(0x80000001), V::u32(14)},
                            identifierTape("second", 4),
                            kFilledBase});
         }},
        {"nQVELR100::tCDIInterruptTapSettings",
         concat({{V::u32(kNone), V::u32(kNone), V::u32(0), V::i32(3), V::u32(0), V::u32(0)},
                 kDefaultIdentifier,
                 kDefaultBase}),
         [](nQOBJ100::tObject& o) {
             auto& s = as<tCDIInterruptTapSettings>(o);
             s.kernelStreamPart = 21;
             s.fifoPart = 22;
             s.doubleFIFO = 23;
             // Any value but 3 would do, as 3 is the default and would not show whether the field
             // was copied.
             s.mode = 1;
             s.interruptThreshold = 25;
             s.samples = 26;
             s.identifier = identifier("CDIInterruptTap", 0);
             setBase(o);
         },
         [] {
             return concat({{V::u32(21), V::u32(22), V::u32(23), V::i32(1), V::u32(25), V::u32(26)},
                            identifierTape("CDIInterruptTap", 0),
                            kFilledBase});
         }},
        {"nQVELR100::tCDOInterruptTapSettings",
         concat(
             {{V::u32(kNone), V::u32(kNone), V::u32(0), V::i32(3), V::u32(0), V::u32(0), V::u32(0)},
              kDefaultIdentifier,
              kDefaultBase}),
         [](nQOBJ100::tObject& o) {
             auto& s = as<tCDOInterruptTapSettings>(o);
             s.kernelStreamPart = 21;
             s.fifoPart = 22;
             s.doubleFIFO = 23;
             s.mode = 2;
             s.interruptThreshold = 25;
             s.samples = kNone;
             // The output side has this seventh word in front of the identifier. The input tap's
             // stream goes straight from samples to the identifier.
             s.transferCount = 27;
             s.identifier = identifier("CDOInterruptTap", 0);
             setBase(o);
         },
         [] {
             return concat({{V::u32(21), V::u32(22), V::u32(23), V::i32(2), V::u32(25),
                             V::u32(kNone), V::u32(27)},
                            identifierTape("CDOInterruptTap", 0),
                            kFilledBase});
         }},
        {"nQVELR100::tCDIImmediateTapSettings",
         concat({{V::u32(kNone), V::u32(0), V::i32(3), V::u32(0), V::u32(0), V::u32(0), V::u32(0),
                  V::u32(0), V::u32(0), V::u32(0)},
                 kDefaultIdentifier,
                 kDefaultBase}),
         [](nQOBJ100::tObject& o) {
             auto& s = as<tCDIImmediateTapSettings>(o);
             s.fifoPart = 31;
             s.fifoSize = 32;
             s.mode = 1;
             s.samples = 34;
             s.singlePoint = 1;
             s.singlePointAgain = 2;
             // Each 64-bit half goes out as two 32-bit words, the high one first, so these two
             // numbers appear on the tape as 1, 2, 3, 4.
             s.samplePeriod = {0x0000000100000002ull, 0x0000000300000004ull};
             s.identifier = identifier("CDIImmediateTap", 0);
             setBase(o);
         },
         [] {
             return concat({{V::u32(31), V::u32(32), V::i32(1), V::u32(34), V::u32(1), V::u32(2),
                             V::u32(1), V::u32(2), V::u32(3), V::u32(4)},
                            identifierTape("CDIImmediateTap", 0),
                            kFilledBase});
         }},
        {"nQVELR100::tCDOImmediateTapSettings",
         concat({{V::u32(kNone), V::u32(0), V::i32(3), V::u32(0), V::u32(0), V::u32(0)},
                 kDefaultIdentifier,
                 kDefaultBase}),
         [](nQOBJ100::tObject& o) {
             auto& s = as<tCDOImmediateTapSettings>(o);
             s.fifoPart = 31;
             s.fifoSize = 32;
             // Here 0 differs from the default of 3. With no sample period, this stream has six
             // words before the identifier against ten on the input side.
             s.mode = 0;
             s.samples = 34;
             s.singlePoint = 1;
             s.singlePointAgain = 2;
             s.identifier = identifier("CDOImmediateTap", 0);
             setBase(o);
         },
         [] {
             return concat({{V::u32(31), V::u32(32), V::i32(0), V::u32(34), V::u32(1), V::u32(2)},
                            identifierTape("CDOImmediateTap", 0),
                            kFilledBase});
         }},
        {"nQVELR100::tDravikFREQOUTPrimitiveSettings",
         concat({kDefaultBase, kDefaultIdentifier, {V::u32(0), V::u16(1)}}),
         [](nQOBJ100::tObject& o) {
             auto& s = as<tDravikFREQOUTPrimitiveSettings>(o);
             s.identifier = identifier("FREQ OUT", 0);
             // Written as a full 32-bit word, while the divider behind it takes only 16 bits.
             s.slowTimebase = 1;
             s.divider = 0;  // a divider of 16
             setBase(o);
         },
         [] {
             return concat({kFilledBase, identifierTape("FREQ OUT", 0), {V::u32(1), V::u16(0)}});
         }},
        {"nQVELR100::tChangeDetectionSettings",
         concat({{V::u32(kNone), V::u32(kNone), V::u32(kNone)},
                 kDefaultIdentifier,
                 {V::u32(0), V::u32(0), V::u32(0), V::u32(0), V::u32(0), V::u64(0)},
                 kDefaultBase}),
         [](nQOBJ100::tObject& o) {
             auto& s = as<tChangeDetectionSettings>(o);
             s.firstWord = 41;
             s.secondWord = 42;
             s.thirdWord = 43;
             // The identifier stands in the middle of this stream, after the third word and before
             // the fourth.
             s.identifier = identifier("ChangeDetectionPrim", 2);
             s.fourthWord = 44;
             s.fifthWord = 45;
             s.sixthWord = 46;
             s.seventhWord = 47;
             s.eighthWord = 48;
             // Every byte is different, so a swapped half or byte would be seen. It goes out as a
             // single 64-bit entry, not as two words like the sample period above.
             s.wideValue = 0x0102030405060708ull;
             setBase(o);
         },
         [] {
             return concat({{V::u32(41), V::u32(42), V::u32(43)},
                            identifierTape("ChangeDetectionPrim", 2),
                            {V::u32(44), V::u32(45), V::u32(46), V::u32(47), V::u32(48),
                             V::u64(0x0102030405060708ull)},
                            kFilledBase});
         }},
        {"nQVELR100::tDravikLineFilterSettings",
         concat({kDefaultBase, kDefaultIdentifier, {V::u32(0)}}),
         [](nQOBJ100::tObject& o) {
             auto& s = as<tDravikLineFilterSettings>(o);
             s.identifier = identifier("tDravikLineFilterPrimitive", 1);
             // The stream holds the number of entries and then three words for each: family, line,
             // setting. That is not the order of the initializers below. These two entries give 2,
             // then 0, 3, 2, then 1, 7, 3, and an empty list gives just a 0.
             tDravikLineFilterEntryList entries;
             entries.append({.lineNumber = 3, .filterSetting = 2, .lineFamily = 0});
             entries.append({.lineNumber = 7, .filterSetting = 3, .lineFamily = 1});
             nQSTAT100::tStatus2 status;
             s.setFilterEntries(entries, status);
             setBase(o);
         },
         [] {
             return concat(
                 {kFilledBase,
                  identifierTape("tDravikLineFilterPrimitive", 1),
                  {V::u32(2), V::u32(0), V::u32(3), V::u32(2), V::u32(1), V::u32(7), V::u32(3)}});
         }},
        {"nQVELR100::tDravikLineFilterIdentifier",
         concat({{V::u32(0), V::u32(0), V::u32(0), V::u32(0)}, tTape(24, V::u32(4))}),
         [](nQOBJ100::tObject& o) {
             // This class is an identifier itself, so its stream has neither a name nor a base,
             // and setBase is not called. It consists of the GUID's four words and 16 + 8 filter
             // words, 28 in all.
             auto& s = as<tDravikLineFilterIdentifier>(o);
             s.guid = kDevice;
             for (uint32_t i = 0; i < 16; ++i) s.firstFilterWords[i] = 100 + i;
             for (uint32_t i = 0; i < 8; ++i) s.secondFilterWords[i] = 200 + i;
         },
         [] {
             tTape tape;
             int32_t status = 0;
             nQOBJ100::tRecordingObjectWriter writer;
             // The GUID writes its own words, so the expected tape does not repeat how they are
             // split up.
             kDevice.writeExternal(writer, status);
             tape = writer.tape();
             for (uint32_t i = 0; i < 16; ++i) tape.push_back(V::u32(100 + i));
             for (uint32_t i = 0; i < 8; ++i) tape.push_back(V::u32(200 + i));
             return tape;
         }},
        {"nQVELR100::tAnalogTriggerSettings",
         concat({{V::i32(0), V::i32(0), V::u16(0), V::u16(0), V::i32(0), V::u32(0), V::u32(kNone)},
                 kDefaultIdentifier,
                 kDefaultBase}),
         [](nQOBJ100::tObject& o) {
             auto& s = as<tAnalogTriggerSettings>(o);
             s.sourceSelector = 1;
             s.condition = 2;
             // The two levels travel as 16-bit entries, and their different digits reveal an
             // exchange.
             s.firstLevel = 0x1234;
             s.secondLevel = 0x4321;
             s.coupling = 1;
             s.channelNumber = 6;
             s.linkedPart = 9;
             s.identifier = identifier("AnalogTrigger", 0);
             setBase(o);
         },
         [] {
             return concat({{V::i32(1), V::i32(2), V::u16(0x1234), V::u16(0x4321), V::i32(1),
                             V::u32(6), V::u32(9)},
                            identifierTape("AnalogTrigger", 0),
                            kFilledBase});
         }},
    };
    return cases;
}

class tDigitalSettingsTest : public nQVELRU_TEST::tStandInFixture,
                             public ::testing::WithParamInterface<tClassCase> {};

TEST_P(tDigitalSettingsTest, DefaultStreamAndStatusRules) {
    tByName object(GetParam().name);
    ASSERT_NE(object.streamed, nullptr);
    expectStatusRulesOfWrite(*object.streamed, GetParam().defaultTape);

    // A status that already holds an error makes clone return null and must come back unchanged,
    // not overwritten by a code of its own.
    int32_t error = -17;
    EXPECT_EQ(object.streamed->clone(error), nullptr);
    EXPECT_EQ(error, -17);
}

TEST_P(tDigitalSettingsTest, EveryFieldAtItsPlaceReadBackAndCloned) {
    tByName source(GetParam().name);
    ASSERT_NE(source.streamed, nullptr);
    // Filling goes through the object and writing through its stream interface, both held by the
    // same tByName.
    GetParam().fill(*source.object);
    const tTape expected = GetParam().filledTape();
    int32_t status = 0;
    // Stops the test on a mismatch, because the steps below all build on this stream. The message
    // prints the tape that was really written.
    ASSERT_EQ(tapeOf(*source.streamed, status), expected)
        << nQOBJ100::printTape(tapeOf(*source.streamed, status));

    // Read into a fresh object, every read checked against the kind written.
    tByName target(GetParam().name);
    expectReadBack(*source.streamed, *target.streamed);
    EXPECT_EQ(tapeOf(*target.streamed, status), expected);

    // A read with an error in the status leaves the object as it was.
    nQOBJ100::tRecordingObjectWriter writer;
    source.streamed->writeExternal(writer, status);
    // A fresh object still has its defaults, so comparing with the default tape below reveals even
    // a single field that was read.
    tByName untouched(GetParam().name);
    nQOBJ100::tBytesObjectReader again(writer);
    int32_t error = -5;
    untouched.streamed->readExternal(again, error);
    // The reader must not have moved either, so the status is looked at before the first read.
    EXPECT_EQ(again.consumed(), 0u);
    EXPECT_EQ(tapeOf(*untouched.streamed, status), GetParam().defaultTape);

    // Cloning the object that was read, not the one that was filled, also shows that reading left
    // it complete enough to copy.
    nQOBJ100::iCloneable* clone = target.streamed->clone(status);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(status, 0);
    // The clone comes back as iCloneable, and writing it needs a cast across to its other
    // interface.
    EXPECT_EQ(tapeOf(*dynamic_cast<nQOBJ100::iExternalizable*>(clone), status), expected);
    // The clone belongs to the caller and is released only after its last use.
    deleteClone(clone);
}

TEST_P(tDigitalSettingsTest, ATruncatedStreamFailsCleanly) {
    tByName source(GetParam().name);
    ASSERT_NE(source.streamed, nullptr);
    // Filling first matters for the line filter: its default stream ends its list at a count of 0,
    // while the filled one can also be cut in the middle of an entry.
    GetParam().fill(*source.object);
    expectTruncatedStreamsFail(GetParam().name, *source.streamed);
}

INSTANTIATE_TEST_SUITE_P(Classes, tDigitalSettingsTest, ::testing::ValuesIn(classCases()),
                         [](const auto& info) {
                             // Cuts the namespace off, since GoogleTest does not allow colons in
                             // these names.
                             return std::string(info.param.name).substr(sizeof("nQVELR100::") - 1);
                         });

}  // namespace
}  // namespace nQVELR100

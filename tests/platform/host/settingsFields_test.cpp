// The host's names for settings streams against the classes' own writers: every value named,
// every layout entry met, the count-prefixed parts followed both empty and filled, and tapes
// the table cannot trust.
#include "settingsFields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qbuf/tDMAPrimitiveSettings.h"
#include "qmior/ai/tAIADCSettings.h"
#include "qmior/ai/tAIScanningFrontEndSettings.h"
#include "qmior/ai/tAITimingControllerSettings.h"
#include "qmior/aoRefactor/tAORefactorTimingSettings.h"
#include "qmior/aoRefactor/tAO_DACSettings.h"
#include "qmior/dravik/tDravikLineFilterSettings.h"
#include "qobj/testing.h"
#include "support/settingsStreams.h"
#include "support/tStandInFixture.h"

namespace nQVELHOST {
namespace {

using V = nQOBJ100::tStreamValue;
using namespace nQVELRU_TEST;

// Turns the tapes that settings classes write into named fields and checks names, texts and order
// against the tape itself. Objects are made by class name, streamed as built or after filling, and
// passed to nameFields, whose result holds the fields, one for each tape value, and the layout
// entries for which the tape had no value. Hand-built tapes then cover a count larger than the
// tape, an unknown class, a surplus value and a value of the wrong kind. A name starting with
// "field " marks a value the layout did not name, so the whole-tape check counts it as a failure.
class SettingsFields : public tStandInFixture {};

// The tape of the object decodes to a name for each value, in order, with nothing left over on
// either side.
void expectWholeDecoding(const std::string& className, const nQOBJ100::tTape& tape) {
    // The helper is called in loops over classes, so each failure inside it has to carry the class
    // name.
    SCOPED_TRACE(className);
    const tNamedFields named = nameFields(className, tape);
    // The message is built only when the check fails, so front() is not reached on an empty list.
    EXPECT_TRUE(named.missing.empty()) << "first missing: " << named.missing.front();
    // Equal sizes make the indexing below valid. A failure here leaves only this helper; the
    // caller goes on with its next class.
    ASSERT_EQ(named.fields.size(), tape.size());
    for (std::size_t i = 0; i < tape.size(); ++i) {
        // With position 0, rfind can match only at the start, so this is a prefix test. The
        // message counts from 1, as the fallback names do.
        EXPECT_EQ(named.fields[i].name.rfind("field ", 0), std::string::npos)
            << "value " << i + 1 << " has no name";
        EXPECT_EQ(named.fields[i].text, valueText(tape[i])) << named.fields[i].name;
    }
}

// Name and text must match in the same field; the right name with another text does not count.
bool hasField(const tNamedFields& named, const std::string& name, const std::string& text) {
    return std::any_of(named.fields.begin(), named.fields.end(), [&](const tNamedValue& field) {
        return field.name == name && field.text == text;
    });
}

TEST_F(SettingsFields, EveryRegisteredSettingsClassIsDescribed) {
    const std::vector<std::string> described = describedClasses();
    for (const std::string& name : nQOBJ100::testing::registeredNames()) {
        tByName made(name.c_str());
        // The registry also yields names whose objects give no settings pointer; those need no
        // layout and are passed over.
        if (made.settings == nullptr) continue;
        EXPECT_NE(std::find(described.begin(), described.end(), name), described.end()) << name;
    }
}

TEST_F(SettingsFields, EveryDescribedClassDecodesItsOwnStreamWhole) {
    for (const std::string& name : describedClasses()) {
        tByName made(name.c_str());
        // Ends the whole test at the first class that cannot be made, since the next line
        // dereferences the pointer.
        ASSERT_NE(made.streamed, nullptr) << name;
        expectWholeDecoding(name, tapeOf(*made.streamed));
    }
}

// Each class with a count-prefixed part, with the part filled: the elements are followed by
// the count, and the name of one of them shows where it went.
struct tFilledCase {
    const char* className;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*fill)(nQOBJ100::tObject& object);
    const char* element;
    // Written as valueText prints it, so a string value includes its quotes: "\"AODAC\"".
    const char* elementText;
};

const tFilledCase kFilled[] = {
    {nQVELR100::tAIADCSettings::kClassName,
     [](nQOBJ100::tObject& object) {
         auto& s = as<nQVELR100::tAIADCSettings>(object);
         s.identifier = identifier("AIADC");
         s.values = {5, 6, 7};
     },
     "values[2]", "7"},
    {nQVELR100::tAIScanningFrontEndSettings::kClassName,
     [](nQOBJ100::tObject& object) {
         auto& s = as<nQVELR100::tAIScanningFrontEndSettings>(object);
         nQVELR100::tAIScanningFrontEndSettings::tChannelEntry entry;
         entry.channelIndex = 3;
         entry.extraValues = {11, 12};
         nQSTAT100::tStatus2 status;
         s.addChannel(entry, status);
         // The same entry is added again after these changes, so the exponent of -3 expected under
         // channels[1] belongs to the second addition. The two extra values also put a list inside
         // each channel, which the names have to get past.
         entry.lastEntry = 1;
         entry.inputRange.maximum.exponent = -3;
         s.addChannel(entry, status);
         s.values = {9};
     },
     "channels[1].inputRange.maximum.exponent", "-3"},
    {nQVELR100::tAITimingControllerSettings::kClassName,
     [](nQOBJ100::tObject& object) {
         as<nQVELR100::tAITimingControllerSettings>(object).values = {1, 2};
     },
     "values[1]", "2"},
    {nQVELR100::tAORefactorTimingSettings::kClassName,
     [](nQOBJ100::tObject& object) {
         as<nQVELR100::tAORefactorTimingSettings>(object).record.dacIndexes = {0, 1};
     },
     "record.dacIndexes[1]", "1"},
    {nQVELR100::tAO_DACSettings::kClassName,
     [](nQOBJ100::tObject& object) {
         nQVELR100::tAO_DACSettings::tChannelRecord record;
         record.dacIndex = 1;
         record.identifier = identifier("AODAC", 1);
         nQSTAT100::tStatus2 status;
         as<nQVELR100::tAO_DACSettings>(object).addChannel(record, status);
     },
     "channels[0].identifier.primitiveTypeName", "\"AODAC\""},
    {nQVELR100::tDravikLineFilterSettings::kClassName,
     [](nQOBJ100::tObject& object) {
         nQVELR100::tDravikLineFilterEntryList entries;
         entries.append({.lineNumber = 5, .filterSetting = 1, .lineFamily = 2});
         entries.append({.lineNumber = 6, .filterSetting = 3, .lineFamily = 2});
         nQSTAT100::tStatus2 status;
         as<nQVELR100::tDravikLineFilterSettings>(object).setFilterEntries(entries, status);
     },
     "filterEntries[1].filterSetting", "3"},
    {nQBUFD100::tDMATapPrimitiveSettings::kClassName,
     [](nQOBJ100::tObject& object) {
         nQBUFD100::tDMAConfigParamBlock block(2);
         // The larger key is set first, yet its 64 is expected at attributes[1]: the elements do
         // not follow the order of the calls.
         block.setU32Attribute(0x10001, 64);
         block.setU32Attribute(3, 8);
         as<nQBUFD100::tDMATapPrimitiveSettings>(object).setConfigParamBlock(block);
     },
     "configParamBlock.attributes[1].value", "64"},
};

TEST_F(SettingsFields, FilledCountPrefixedPartsDecodeWhole) {
    for (const auto& filled : kFilled) {
        tByName made(filled.className);
        ASSERT_NE(made.streamed, nullptr) << filled.className;
        filled.fill(*made.object);
        // Taken after the fill; a tape made earlier would hold the empty part and the element
        // would not be found.
        const nQOBJ100::tTape tape = tapeOf(*made.streamed);
        expectWholeDecoding(filled.className, tape);
        EXPECT_TRUE(
            hasField(nameFields(filled.className, tape), filled.element, filled.elementText))
            << filled.className << ": " << filled.element;
    }
}

TEST_F(SettingsFields, ACountBeyondTheTapeIsShownAndNotFollowed) {
    // Identifier, a count of 1000 with two values after it, and nothing more.
    nQOBJ100::tTape tape = concat({identifierTape("AIADC"), u32s({1000, 4, 5})});
    // The count asks for 1000 elements but two values follow it, so only values[0] = 4 and
    // values[1] = 5 get names. The count keeps its own text with the number of elements found
    // added to it.
    const tNamedFields named = nameFields(nQVELR100::tAIADCSettings::kClassName, tape);
    ASSERT_EQ(named.fields.size(), tape.size());
    EXPECT_TRUE(hasField(named, "values.count", "1000 (the tape holds 2 whole elements)"));
    EXPECT_TRUE(hasField(named, "values[1]", "5"));
    // The absent elements are reported once, by the first of them, and not 998 times; the layout
    // entries after the list follow.
    EXPECT_EQ(named.missing,
              (std::vector<std::string>{"values[2]", "linkedPrimitiveID", "runtimePrimitiveID"}));
}

TEST_F(SettingsFields, ValuesOutsideTheLayoutAreNumberedNotHidden) {
    const nQOBJ100::tTape tape{V::string("x"), V::i16(-2), V::i32(-3), V::u64(4)};
    const tNamedFields unknown = nameFields("nQVELR100::tNoSuchSettings", tape);
    ASSERT_EQ(unknown.fields.size(), 4u);
    EXPECT_EQ(unknown.fields[0].name, "field 1");
    EXPECT_EQ(unknown.fields[0].text, "\"x\"");
    EXPECT_EQ(unknown.fields[1].text, "-2");
    EXPECT_EQ(unknown.fields[2].text, "-3");
    EXPECT_EQ(unknown.fields[3].name, "field 4");
    // Without a layout there is nothing to miss, so an unknown class differs from a tape that ends
    // early.
    EXPECT_TRUE(unknown.missing.empty());

    // A longer tape than the layout: the extra value keeps its place; a value of another kind
    // than the layout's ends the names there.
    const tNamedFields longer = nameFields(nQVELR100::tAIADCSettings::kClassName,
                                           concat({identifierTape("AIADC"), u32s({0, 7, 8, 9})}));
    // The count of 0 takes no elements, so 7 goes to linkedPrimitiveID and 8 to
    // runtimePrimitiveID. The 9 is the tenth value, after six of the identifier, the count and the
    // two ids, and is named by that place.
    EXPECT_TRUE(hasField(longer, "runtimePrimitiveID", "8"));
    EXPECT_TRUE(hasField(longer, "field 10", "9"));
    const tNamedFields otherKind =
        nameFields(nQVELR100::tAIADCSettings::kClassName, {V::i32(1), V::u32(2)});
    EXPECT_TRUE(hasField(otherKind, "field 1", "1"));
    // The second value stays unnamed too: after the first mismatch the names are not picked up
    // again.
    EXPECT_TRUE(hasField(otherKind, "field 2", "2"));
    // The missing entries begin with the one whose kind did not match.
    EXPECT_EQ(otherKind.missing.front(), "identifier.guid.word0");
}

}  // namespace
}  // namespace nQVELHOST

// The line-filter settings' entry list (copies, replacement, reading, storage failures) and the
// line-filter identifier's hash and equality.
#include <gtest/gtest.h>

#include <vector>

#include "qmior/cdio/tCDIFIFOSettings.h"
#include "qmior/dravik/tDravikLineFilterIdentifier.h"
#include "qmior/dravik/tDravikLineFilterSettings.h"
#include "qobj/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/settingsStreams.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

using tEntry = tDravikLineFilterEntry;

// Copies the entries out, so results can be compared as vectors with their order and duplicates
// included.
std::vector<tEntry> entriesOf(const tDravikLineFilterSettings& settings) {
    const auto& list = settings.getFilterEntries().entries();
    return {list.begin(), list.end()};
}

// Appending allocates. Tests that make an allocation fail therefore build their lists before the
// failure is armed, or it would hit this list instead of the settings.
tDravikLineFilterEntryList listOf(std::initializer_list<tEntry> entries) {
    tDravikLineFilterEntryList list;
    for (const auto& entry : entries) list.append(entry);
    return list;
}

// The three differ from one another in line number and filter setting, so a swapped, lost or
// doubled entry is visible in a comparison.
const tEntry kPFI3{.lineNumber = 3, .filterSetting = 2, .lineFamily = 0};
const tEntry kBus7{.lineNumber = 7, .filterSetting = 3, .lineFamily = 1};
const tEntry kPFI0{.lineNumber = 0, .filterSetting = 1, .lineFamily = 0};

using tLineFilterSettingsTest = nQVELRU_TEST::tStandInFixture;

TEST_F(tLineFilterSettingsTest, ReadingReplacesTheEntriesWithTheStreamsOwn) {
    tDravikLineFilterSettings two;
    nQSTAT100::tStatus2 status;
    two.setFilterEntries(listOf({kPFI3, kBus7}), status);
    nQOBJ100::tRecordingObjectWriter writer;
    int32_t code = 0;
    two.writeExternal(writer, code);

    tDravikLineFilterSettings three;
    // Three old entries against two in the stream: appending would leave five, and overwriting in
    // place would leave one old entry at the end.
    three.setFilterEntries(listOf({kPFI0, kPFI0, kPFI0}), status);
    nQOBJ100::tBytesObjectReader reader(writer);
    three.readExternal(reader, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(entriesOf(three), (std::vector<tEntry>{kPFI3, kBus7}));
}

// The stream is built by hand from a valid one, so that everything before the count is read
// normally and only the count is wrong.
TEST_F(tLineFilterSettingsTest, AnEntryCountFromTheStreamIsNotTrusted) {
    // Base part, default identifier, a count of 0xFFFFFFFF and one entry.
    nQOBJ100::tRecordingObjectWriter writer;
    int32_t code = 0;
    tDravikLineFilterSettings().writeExternal(writer, code);
    // Settings without entries end in their four-byte count of zero. Cutting it off leaves room
    // for another count.
    std::vector<uint8_t> bytes(writer.bytes().begin(), writer.bytes().end() - 4);
    // Little-endian words: the count, then line family 0, line number 3 and filter setting 2,
    // which together are kPFI3. The order in the stream is not the order of the struct's fields.
    for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0})
        bytes.push_back(b);
    tDravikLineFilterSettings settings;
    nQOBJ100::tBytesObjectReader reader(bytes);
    settings.readExternal(reader, code);
    EXPECT_EQ(code, nQOBJ100::testing::kStreamEnded);
    // The entry that was complete is kept, and none is made up from the bytes that are missing for
    // the second.
    EXPECT_EQ(entriesOf(settings), (std::vector<tEntry>{kPFI3}));
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST_F(tLineFilterSettingsTest, AnEntryThatCannotBeStoredWhileReadingIsReported) {
    tDravikLineFilterSettings source;
    nQSTAT100::tStatus2 status;
    source.setFilterEntries(listOf({kPFI3, kBus7, kPFI0}), status);
    nQOBJ100::tRecordingObjectWriter writer;
    int32_t code = 0;
    source.writeExternal(writer, code);

    // Zero stands for success and 9 for a warning, as positive codes don't stop the work but must
    // give way to an error.
    for (int32_t onEntry : {0, 9}) {
        SCOPED_TRACE(onEntry);
        tDravikLineFilterSettings target;
        nQOBJ100::tBytesObjectReader reader(writer);
        int32_t readStatus = onEntry;
        {
            // The default identifier's empty name needs no storage: the first allocation is
            // the first entry's node.
            nQVELRU_TEST::tFailNthGlobalAllocation failing(1);
            // The failure is armed for this call alone, because the checks that follow allocate
            // too.
            target.readExternal(reader, readStatus);
        }
        EXPECT_EQ(readStatus, -50352) << "a lost entry replaces success and a warning";
        EXPECT_EQ(reader.remaining(), 0u) << "reading goes on after a lost entry";
        // Only the first node failed, so the second and third entries are stored in their order.
        EXPECT_EQ(entriesOf(target), (std::vector<tEntry>{kBus7, kPFI0}));
    }
}

// A list remembers that it lost an entry. Setting entries consults that memory on both sides, the
// given list and the settings' own, and leaves the old entries in place when it refuses.
TEST_F(tLineFilterSettingsTest, SetFilterEntriesRefusesListsThatLostEntries) {
    struct tCase {
        const char* what;
        bool ownLost;
        bool givenLost;
        int32_t statusOnEntry;
        int32_t expected;
        std::vector<tEntry> entriesAfter;
    };
    // Errors on entry win over everything: the -7 rows keep both the code and the old entry, even
    // when the given list is damaged as well. A warning such as 5 survives a good copy but is
    // replaced by -50352 on a refusal.
    const tCase cases[] = {
        {"a sound copy", false, false, 0, 0, {kPFI3, kBus7}},
        {"a sound copy over a warning", false, false, 5, 5, {kPFI3, kBus7}},
        {"the given list lost entries", false, true, 0, -50352, {kPFI0}},
        {"the given list lost entries, over a warning", false, true, 5, -50352, {kPFI0}},
        {"this list lost entries", true, false, 0, -50352, {}},
        {"an error on entry", false, false, -7, -7, {kPFI0}},
        {"an error on entry and a lost list", false, true, -7, -7, {kPFI0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tDravikLineFilterSettings settings;
        nQSTAT100::tStatus2 status;
        // Here the settings' own list is damaged first. It ends up empty, and a later sound list
        // is still refused.
        if (c.ownLost) {
            // The node of an earlier copy could not be had.
            const auto earlier = listOf({kPFI0});
            nQVELRU_TEST::tFailNthGlobalAllocation failing(1);
            settings.setFilterEntries(earlier, status);
            EXPECT_EQ(status.code, -50352);
            // Without clearing, the -50352 expected below could simply be the one left over from
            // this step.
            status.clear();
        } else {
            settings.setFilterEntries(listOf({kPFI0}), status);
        }
        auto given = listOf({kPFI3, kBus7});
        // Both entries are still in the list, so the refusal rests on the mark alone and not on
        // what the list contains.
        if (c.givenLost) given.setAllocationFailedForTests();
        status.code = c.statusOnEntry;
        settings.setFilterEntries(given, status);
        EXPECT_EQ(status.code, c.expected);
        EXPECT_EQ(entriesOf(settings), c.entriesAfter);
    }
}

TEST_F(tLineFilterSettingsTest, AListThatLostEntriesIsNotWritten) {
    tDravikLineFilterSettings settings;
    nQSTAT100::tStatus2 status;
    const auto given = listOf({kPFI3, kBus7});
    {
        // The first node is copied, the second is lost.
        nQVELRU_TEST::tFailNthGlobalAllocation failing(2);
        settings.setFilterEntries(given, status);
    }
    ASSERT_EQ(status.code, -50352);
    // The rest makes sense only for a list that is partly filled: one entry that could be written,
    // and one that is known to be gone.
    ASSERT_EQ(entriesOf(settings), (std::vector<tEntry>{kPFI3}));
    for (int32_t onEntry : {0, 5}) {
        SCOPED_TRACE(onEntry);
        int32_t code = onEntry;
        // Nothing at all reaches the stream, not even the base part, so no reader can take the
        // shorter list for the full one.
        EXPECT_TRUE(nQVELRU_TEST::tapeOf(settings, code).empty());
        EXPECT_EQ(code, -50352);
    }
    // An earlier error is not replaced by the list's own.
    int32_t error = -7;
    EXPECT_TRUE(nQVELRU_TEST::tapeOf(settings, error).empty());
    EXPECT_EQ(error, -7);
}

// Two ways of copying with different reach: copyFrom() leaves the base part alone and can refuse,
// while assignment takes everything.
TEST_F(tLineFilterSettingsTest, CopyFromTakesIdentifierAndEntriesOfItsOwnClassOnly) {
    nQSTAT100::tStatus2 status;
    tDravikLineFilterSettings source;
    source.identifier = nQRTL100::tGeneralIdentifier({}, "tDravikLineFilterPrimitive", 2, status);
    source.setFilterEntries(listOf({kPFI3}), status);
    // Gives the base part a value that a new object doesn't have, so it can be told whether it was
    // copied.
    source.setRuntimePrimitiveID(8, status);

    tDravikLineFilterSettings target;
    target.copyFrom(&source, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(target.identifier == source.identifier);
    EXPECT_EQ(entriesOf(target), (std::vector<tEntry>{kPFI3}));
    EXPECT_EQ(target.getRuntimePrimitiveID(status), 0xFFFFFFFFu) << "the base part is not copied";

    tDravikLineFilterSettings assigned;
    assigned = source;
    EXPECT_EQ(entriesOf(assigned), (std::vector<tEntry>{kPFI3}));
    EXPECT_EQ(assigned.getRuntimePrimitiveID(status), 8u) << "assignment copies the base part";

    // Other settings and a null pointer are both refused with an error. The test asks just for a
    // negative code and for entries that stay as they were.
    tCDIFIFOSettings other;
    for (const nQRTL100::tPrimitiveSettings* wrong :
         {static_cast<const nQRTL100::tPrimitiveSettings*>(&other),
          static_cast<const nQRTL100::tPrimitiveSettings*>(nullptr)}) {
        tDravikLineFilterSettings untouched;
        untouched.setFilterEntries(listOf({kBus7}), status);
        // A new status for each attempt, as an error kept from the first would make the second
        // pass without being looked at.
        nQSTAT100::tStatus2 refused;
        untouched.copyFrom(wrong, refused);
        EXPECT_LT(refused.code, 0);
        EXPECT_EQ(entriesOf(untouched), (std::vector<tEntry>{kBus7}));
    }

    tDravikLineFilterSettings kept;
    kept.setFilterEntries(listOf({kBus7}), status);
    nQSTAT100::tStatus2 error;
    // An error on entry stops the copy even though the source is a proper one.
    error.code = -3;
    kept.copyFrom(&source, error);
    EXPECT_EQ(error.code, -3);
    EXPECT_EQ(entriesOf(kept), (std::vector<tEntry>{kBus7}));
}

TEST_F(tLineFilterSettingsTest, ACloneIsCompleteOrRefused) {
    nQSTAT100::tStatus2 status;
    tDravikLineFilterSettings source;
    source.setFilterEntries(listOf({kPFI3, kBus7}), status);
    // A first clone, so that every later one allocates the same: the new object's nodes.
    int32_t first = 0;
    auto* warmUp = dynamic_cast<nQOBJ100::tObject*>(source.clone(first));
    ASSERT_NE(warmUp, nullptr);
    // Clones are given back through their class and not with delete, and this one must be gone
    // before live instances are counted below.
    warmUp->getClass(first)->deleteInstance(warmUp, first);
    int refused = 0;
    // Whichever allocation of the clone fails, the answer is a complete copy or -50352 and
    // nothing left behind.
    for (uint64_t n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        int32_t code = 0;
        nQOBJ100::iCloneable* copy = nullptr;
        {
            nQVELRU_TEST::tFailNthGlobalAllocation failing(n);
            copy = source.clone(code);
        }
        if (copy == nullptr) {
            EXPECT_EQ(code, -50352);
            // The source is alive here and yet zero is expected, so objects on the stack are not
            // counted. The count also relies on every complete copy of earlier rounds having been
            // deleted.
            EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0) << "the incomplete copy is deleted";
            ++refused;
            continue;
        }
        EXPECT_EQ(code, 0);
        auto* settings = dynamic_cast<tDravikLineFilterSettings*>(copy);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(entriesOf(*settings), (std::vector<tEntry>{kPFI3, kBus7}));
        settings->getClass(code)->deleteInstance(settings, code);
    }
    // Guards the loop itself: if no allocation had been hit, each round would pass with a complete
    // copy and prove nothing.
    EXPECT_EQ(refused, 2) << "each node of the copy was failed once";
}

using tLineFilterIdentifierTest = nQVELRU_TEST::tStandInFixture;

TEST_F(tLineFilterIdentifierTest, HashIsTheSignExtendedXorOfTheWords) {
    struct tCase {
        const char* what;
        int firstIndex;   // -1: none changed
        int secondIndex;  // -1: none changed
        uint32_t value;
        uint64_t hash;
    };
    // Each word starts as 4, and an even number of them cancels to 0. Changing one to 5 leaves 4 ^
    // 5 = 1. Changing one to 0x80000000 leaves 0x80000004, whose top bit then fills the upper half
    // of the 64-bit hash.
    const tCase cases[] = {
        {"default: 24 equal words cancel out", -1, -1, 0, 0},
        {"one first word 4 to 5", 3, -1, 5, 1},
        {"one second word 4 to 5", -1, 7, 5, 1},
        {"a word with the sign bit is sign-extended", 0, -1, 0x80000000u, 0xFFFFFFFF80000004ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tDravikLineFilterIdentifier id;
        if (c.firstIndex >= 0) id.firstFilterWords[c.firstIndex] = c.value;
        if (c.secondIndex >= 0) id.secondFilterWords[c.secondIndex] = c.value;
        EXPECT_EQ(id.getHashCode(), c.hash);
    }
    tDravikLineFilterIdentifier withGUID;
    withGUID.guid = nQOBJ100::tGUID(1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11});
    EXPECT_EQ(withGUID.getHashCode(), 0u) << "the GUID does not enter the hash";
}

TEST_F(tLineFilterIdentifierTest, EqualOnlyWithTheSameClassGUIDAndWords) {
    const nQOBJ100::tGUID guid(1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11});
    tDravikLineFilterIdentifier a;
    a.guid = guid;
    a.firstFilterWords[2] = 9;

    tDravikLineFilterIdentifier same;
    same.guid = guid;
    same.firstFilterWords[2] = 9;
    EXPECT_EQ(a.equalTo(same), 1u);

    tDravikLineFilterIdentifier otherGUID;
    otherGUID.firstFilterWords[2] = 9;
    EXPECT_EQ(a.equalTo(otherGUID), 0u);
    // Two identifiers can share a hash and still differ, so a lookup has to ask equalTo() after
    // the hash has matched.
    EXPECT_EQ(a.getHashCode(), otherGUID.getHashCode());

    // Differs from the first in one word, which is still the default 4 instead of 9.
    tDravikLineFilterIdentifier otherFirst;
    otherFirst.guid = guid;
    EXPECT_EQ(a.equalTo(otherFirst), 0u);

    tDravikLineFilterIdentifier otherSecond;
    otherSecond.guid = guid;
    otherSecond.firstFilterWords[2] = 9;
    // Everything else matches, so just this word of the second group can make the two unequal.
    otherSecond.secondFilterWords[7] = 0;
    EXPECT_EQ(a.equalTo(otherSecond), 0u);

    const nQRTL100::tGeneralIdentifier general;
    // Both sides are default objects, which leaves the class as the deciding difference.
    EXPECT_EQ(tDravikLineFilterIdentifier().equalTo(general), 0u) << "another class";
}

TEST_F(tLineFilterIdentifierTest, ACloneCopiesEverythingButTheNextLink) {
    tDravikLineFilterIdentifier next;
    tDravikLineFilterIdentifier id;
    id.guid = nQOBJ100::tGUID(1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11});
    id.secondFilterWords[1] = 0x80000000u;
    // The link points to a local object of this test. A clone that took it over would be tied to a
    // chain it was never put into.
    id.setNextIdentifier(&next);
    int32_t status = 0;
    auto* copy = dynamic_cast<tDravikLineFilterIdentifier*>(id.clone(status));
    ASSERT_NE(copy, nullptr);
    // One has a next link and the other has none, so this also shows that the link plays no part
    // in equality.
    EXPECT_EQ(id.equalTo(*copy), 1u);
    EXPECT_EQ(copy->getNextIdentifier(), nullptr);
    copy->getClass(status)->deleteInstance(copy, status);
    // The same status went through the clone and the deletion, so this covers both.
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace nQVELR100

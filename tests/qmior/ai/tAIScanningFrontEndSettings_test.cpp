// The scan list of the scanning front end: its entries on the stream, the operations on the
// list, deep copies and the blocks of the two controls that change an entry of a committed task.
#include "qmior/ai/tAIScanningFrontEndSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qobj/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/settingsStreams.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

using V = nQOBJ100::tStreamValue;
using nQOBJ100::tTape;
using tEntry = tAIScanningFrontEndSettings::tChannelEntry;

using nQVELRU_TEST::tapeOf;

// The index doubles as the range, so entryNumbered(4) spans -4 to 4 and each entry can be told
// from its neighbours. The cast comes before the minus because negating a uint32_t would wrap to a
// large positive number.
tEntry entryNumbered(uint32_t n, std::vector<uint32_t> extraValues = {}) {
    tEntry entry;
    entry.channelIndex = n;
    entry.inputRange = {{-int32_t(n), 0, 1}, {int32_t(n), 0, 1}};
    entry.extraValues = std::move(extraValues);
    return entry;
}

class tAIScanningFrontEndSettingsTest : public nQVELRU_TEST::tStandInFixture {
  protected:
    nQSTAT100::tStatus2 mStatus;
};

TEST_F(tAIScanningFrontEndSettingsTest, ADefaultEntryIsWrittenAsItsWordsAndAnEmptyList) {
    tAIScanningFrontEndSettings settings;
    settings.addChannel(tEntry{}, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const tTape zeroU32{V::u32(0)};
    const tTape zeroI32{V::i32(0)};
    // A default scaled value is not all zeros: its third word is 1, after a 32-bit number and a
    // 16-bit exponent of 0.
    const tTape scaledZero{V::i32(0), V::i16(0), V::i16(1)};
    // The count of entries leads the stream; it is 1 here because one default entry was added
    // above.
    tTape expected{V::u32(1)};
    // Appends one part, repeated if asked, so the expected tape grows in stream order. The whole
    // tape is compared at the end, so a field that is missing, moved or written with another type
    // fails the test.
    auto add = [&expected](const tTape& part, int times = 1) {
        for (int i = 0; i < times; ++i) expected.insert(expected.end(), part.begin(), part.end());
    };
    add(zeroU32, 3);     // lastEntry, reserved, channelSetting
    add(scaledZero, 2);  // inputRange
    add(zeroI32, 3);     // negativeInput, positiveInput, couplingCode
    add(zeroU32, 4);     // channelIndex, filterIndex, channelKindCode, reserved2
    add(zeroI32);        // bridgeConfigurationCode
    add(zeroU32, 2);     // bridgeValue, bridgeFlag
    add(zeroI32);        // excitationKind
    add(scaledZero);     // excitationValue
    add(zeroI32, 2);     // measurementKind, resistanceSetting
    add(zeroU32);        // extraValues: count 0
    add(zeroU32);        // intervalNanoseconds
    add({V::u32(0), V::u32(0), V::u32(0), V::u32(0), V::string(""), V::i32(-1)});
    add({V::u32(0), V::u32(0xFFFFFFFF), V::u32(0xFFFFFFFF)});  // values, link, base
    EXPECT_EQ(tapeOf(settings), expected) << nQOBJ100::printTape(tapeOf(settings));
}

// The target starts with more entries than the source, and each of them has a longer list of extra
// values. Anything left over from before the read would therefore show, in the outer list as a
// fourth entry or in an inner one as a trailing 8 or 9.
TEST_F(tAIScanningFrontEndSettingsTest, ReadingThreeEntriesIntoFiveLeavesExactlyTheThree) {
    tAIScanningFrontEndSettings source;
    for (uint32_t n : {1, 2, 3}) source.addChannel(entryNumbered(n, {n * 10}), mStatus);
    tAIScanningFrontEndSettings target;
    for (uint32_t n : {11, 12, 13, 14, 15}) target.addChannel(entryNumbered(n, {7, 8, 9}), mStatus);
    ASSERT_EQ(mStatus.code, 0);

    nQVELRU_TEST::expectReadBack(source, target);
    // A fatal assertion inside a helper only returns from that helper, so the test has to stop
    // itself here before it looks into the target.
    ASSERT_FALSE(HasFailure());

    EXPECT_EQ(target.getNumberOfChannels(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        const tEntry* entry = target.getChannel(i, mStatus);
        ASSERT_NE(entry, nullptr);
        // Positions count from 0 but the entries were numbered from 1: position 0 holds channel
        // index 1 with the extra values {10}, where the target had {7, 8, 9}.
        EXPECT_EQ(entry->channelIndex, i + 1);
        EXPECT_EQ(entry->extraValues, std::vector<uint32_t>{(i + 1) * 10});
    }
}

TEST_F(tAIScanningFrontEndSettingsTest, GetChannelAnswersOnlyEntriesThatExist) {
    tAIScanningFrontEndSettings settings;
    settings.addChannel(entryNumbered(4), mStatus);
    settings.addChannel(entryNumbered(5), mStatus);
    ASSERT_EQ(mStatus.code, 0);

    struct tCase {
        int32_t statusOnEntry;
        uint32_t index;
        bool found;
        int32_t statusAfter;
    };
    // With two entries, index 1 is the last that exists and 2 the first beyond. 0xFFFFFFFF would
    // slip through a check that adds one to the index, since the sum wraps to 0. The case with -7
    // asks for index 0, which exists, so its null answer can only come from the status.
    const tCase cases[] = {
        {0, 1, true, 0},        {0, 2, false, -50150}, {0, 0xFFFFFFFF, false, -50150},
        {42, 2, false, -50150},  // an error replaces a warning
        {-7, 0, false, -7},      // nothing with an error
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "index " << c.index << " status " << c.statusOnEntry);
        // Each case has its own status, which leaves mStatus at 0 for the lookups after the loop.
        nQSTAT100::tStatus2 status;
        status.code = c.statusOnEntry;
        EXPECT_EQ(settings.getChannel(c.index, status) != nullptr, c.found);
        EXPECT_EQ(status.code, c.statusAfter);
    }

    // The entry answered is the object's own: a committed range change is mirrored into it.
    tEntry* entry = settings.getChannel(1, mStatus);
    ASSERT_NE(entry, nullptr);
    entry->inputRange = {{-1, -3, 1}, {1, -3, 1}};
    // The second lookup must see what was written through the first pointer. Entry 5 was made with
    // exponent 0, so a getChannel that answered a copy would still show 0 here.
    EXPECT_EQ(settings.getChannel(1, mStatus)->inputRange.maximum.exponent, -3);
}

TEST_F(tAIScanningFrontEndSettingsTest, AddChannelThatCannotGetStorageAppendsNothing) {
    struct tCase {
        // Counted from the moment the failure guard is set up, starting at 1.
        uint64_t failingAllocation;
        const char* sourceFile;
        uint32_t line;
    };
    // The list's growth, then the entry, then the entry's own list.
    const tCase cases[] = {
        {1, "qmior/ai/tAIScanningFrontEndSettings", 191}, {2, "", 0}, {3, "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failingAllocation);
        // A new object in each round has no storage kept from an earlier one, so the growth of the
        // list is again the first allocation.
        tAIScanningFrontEndSettings settings;
        nQSTAT100::tStatus2 status;
        // Built before the guard exists; otherwise the storage of its own extra values would be
        // the first allocation counted.
        const tEntry entry = entryNumbered(1, {5, 6});
        {
            // The inner scope ends the injected failure before the checks run, as the test
            // framework allocates memory too.
            nQVELRU_TEST::tFailNthGlobalAllocation failure(c.failingAllocation);
            settings.addChannel(entry, status);
        }
        EXPECT_EQ(status.code, -50352);
        EXPECT_STREQ(status.getSourceFile(), c.sourceFile);
        EXPECT_EQ(status.getLine(), c.line);
        // In the later cases the list has already grown, or the entry already exists, when storage
        // runs out. The count must still be 0, so no half-made entry may stay behind.
        EXPECT_EQ(settings.getNumberOfChannels(), 0u);
    }

    tAIScanningFrontEndSettings settings;
    nQSTAT100::tStatus2 failed;
    failed.code = -3;
    settings.addChannel(entryNumbered(1), failed);
    settings.addChannel(entryNumbered(1), mStatus);
    settings.clearChannels(failed);
    // One count covers both refusals: 2 would mean that the add with -3 went through, and 0 that
    // the clear did.
    EXPECT_EQ(settings.getNumberOfChannels(), 1u) << "nothing is added or cleared on an error";
    settings.clearChannels(mStatus);
    EXPECT_EQ(settings.getNumberOfChannels(), 0u);
}

TEST_F(tAIScanningFrontEndSettingsTest, AListRebuiltAfterClearingIsExactlyTheNewList) {
    tAIScanningFrontEndSettings rebuilt;
    for (uint32_t n : {1, 2, 3}) rebuilt.addChannel(entryNumbered(n, {n, n, n, n}), mStatus);
    rebuilt.clearChannels(mStatus);
    tAIScanningFrontEndSettings fresh;
    // Both objects get the same calls, so a difference between their tapes can only come from what
    // one of them held before. Entry 8 has no extra values, which would expose the four that used
    // to be in the second place.
    for (auto* settings : {&rebuilt, &fresh}) {
        settings->addChannel(entryNumbered(7, {70}), mStatus);
        settings->addChannel(entryNumbered(8), mStatus);
    }
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(rebuilt.getNumberOfChannels(), 2u);
    EXPECT_EQ(tapeOf(rebuilt), tapeOf(fresh)) << nQOBJ100::printTape(tapeOf(rebuilt));
    nQSTAT100::tStatus2 beyond;
    // Index 2 was filled before the clearing, so this checks that lookups go by the present count
    // and not by the entries there once were.
    EXPECT_EQ(rebuilt.getChannel(2, beyond), nullptr);
    EXPECT_EQ(beyond.code, -50150);

    // A kept entry whose own list cannot grow is not added, and says so without a line.
    rebuilt.clearChannels(mStatus);
    nQSTAT100::tStatus2 status;
    // Eight values are more than the first entry has ever held, at most four, so its own list must
    // grow. The outer list has already held three entries and needs no growth, which makes the
    // inner one the first allocation to fail.
    const tEntry longer = entryNumbered(9, {1, 2, 3, 4, 5, 6, 7, 8});
    {
        nQVELRU_TEST::tFailNthGlobalAllocation failure(1);
        rebuilt.addChannel(longer, status);
    }
    EXPECT_EQ(status.code, -50352);
    EXPECT_EQ(status.getLine(), 0u);
    EXPECT_EQ(rebuilt.getNumberOfChannels(), 0u);
}

TEST_F(tAIScanningFrontEndSettingsTest, ACloneOwnsItsEntries) {
    tAIScanningFrontEndSettings source;
    source.addChannel(entryNumbered(1, {3}), mStatus);
    source.addChannel(entryNumbered(2), mStatus);
    const tTape before = tapeOf(source);
    int32_t code = 0;
    auto* clone = dynamic_cast<tAIScanningFrontEndSettings*>(source.clone(code));
    ASSERT_NE(clone, nullptr);

    // Changes the source in two ways, inside an entry and by dropping the list. Entries shared
    // with the clone would alter its tape.
    source.getChannel(0, mStatus)->extraValues.push_back(4);
    source.clearChannels(mStatus);
    EXPECT_EQ(tapeOf(*clone), before);
    // Writes into the clone after the source has been cleared, so the clone's entries must not
    // depend on the source's storage.
    clone->getChannel(1, mStatus)->channelIndex = 9;
    EXPECT_EQ(source.getNumberOfChannels(), 0u);
    clone->getClass(code)->deleteInstance(clone, code);
    EXPECT_EQ(code, 0);
}

TEST_F(tAIScanningFrontEndSettingsTest, ACloneIsWholeOrReportsThatItCouldNotBeMade) {
    tAIScanningFrontEndSettings source;
    for (uint32_t n : {1, 2, 3}) source.addChannel(entryNumbered(n, {n, n}), mStatus);
    source.values = {8, 9};
    const tTape whole = tapeOf(source);
    int failures = 0;
    // Moves the failure one allocation further each round. Early rounds hit an allocation within
    // clone; once n is larger than the number clone makes, the guard has nothing left to fail and
    // a whole copy comes back.
    for (uint64_t n = 1; n <= 40; ++n) {
        SCOPED_TRACE(n);
        int32_t code = 0;
        nQOBJ100::iCloneable* clone = nullptr;
        {
            nQVELRU_TEST::tFailNthGlobalAllocation failure(n);
            clone = source.clone(code);
        }
        if (clone == nullptr) {
            EXPECT_EQ(code, -50352);
            ++failures;
            continue;
        }
        EXPECT_EQ(code, 0);
        auto* copy = dynamic_cast<tAIScanningFrontEndSettings*>(clone);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(tapeOf(*copy), whole) << "a clone never comes back short";
        copy->getClass(code)->deleteInstance(copy, code);
    }
    // Without a single failure the loop would have tested only ordinary clones.
    EXPECT_GT(failures, 0);
}

TEST_F(tAIScanningFrontEndSettingsTest, ControlBlocksOfARangeAndAnInputLineChange) {
    using T = tAIScanningFrontEndSettings;
    EXPECT_EQ(T::kRangeChangeControl, 4103u);
    EXPECT_EQ(T::kInputLineChangeControl, 4104u);
    EXPECT_EQ(T::kChangeOutputSize, 4u);

    nQRTL100::tFixedSizeControlParameterBlock range(T::kRangeChangeInputSize);
    T::writeRangeChangeBlock(range, 2, {{-10, 0, 1}, {10, -3, 1}}, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    // The block is packed in little-endian order: the entry's index in four bytes, then minimum
    // and maximum in eight bytes each. In the minimum, -10 becomes F6 FF FF FF, followed by the
    // exponent 0 and the word 1. In the maximum, 10 becomes 0A 00 00 00, and the exponent -3
    // becomes FD FF.
    const uint8_t rangeBytes[20] = {2, 0, 0,    0, 0xF6, 0xFF, 0xFF, 0xFF, 0, 0,
                                    1, 0, 0x0A, 0, 0,    0,    0xFD, 0xFF, 1, 0};
    ASSERT_EQ(range.getWritePosition(), 20u);
    EXPECT_EQ(std::memcmp(range.getBufferPtr(), rangeBytes, 20), 0);

    nQRTL100::tFixedSizeControlParameterBlock lines(T::kInputLineChangeInputSize);
    T::writeInputLineChangeBlock(lines, 1, 3, 11, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    const uint8_t lineBytes[12] = {1, 0, 0, 0, 3, 0, 0, 0, 11, 0, 0, 0};
    ASSERT_EQ(lines.getWritePosition(), 12u);
    EXPECT_EQ(std::memcmp(lines.getBufferPtr(), lineBytes, 12), 0);

    nQRTL100::tFixedSizeControlParameterBlock untouched(T::kInputLineChangeInputSize);
    nQSTAT100::tStatus2 failed;
    failed.code = -1;
    T::writeInputLineChangeBlock(untouched, 1, 3, 11, failed);
    // The write position shows that not even the first word went in, so a failed status cannot
    // leave a partial block.
    EXPECT_EQ(untouched.getWritePosition(), 0u);
}

}  // namespace
}  // namespace nQVELR100

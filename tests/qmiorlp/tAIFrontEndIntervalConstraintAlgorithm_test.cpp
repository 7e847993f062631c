/*
 * Filters a null-terminated list of candidate input ranges through constraint records and checks
 * which ranges survive, in what order and with what status. A record names a kind, a range and two
 * words; it acts when its words equal words given to setConfiguration, and then removes its range
 * or drops all others. The fixture's run() builds a range set from the records, then calls
 * setConfiguration, apply and getResult in that order. Candidates are compared by address, so the
 * expected lists hold pointers to the same constants.
 */
#include "qmiorlp/tAIFrontEndIntervalConstraintAlgorithm.h"

#include <gtest/gtest.h>

#include <vector>

#include "qmior/status.h"
#include "qmiorlp/tCalRanges.h"
#include "support/tStandInFixture.h"

namespace {

using namespace nQVELRLP100;
using tRanges = std::vector<const tScaledRange*>;

class tConstraintTest : public nQVELRU_TEST::tStandInFixture {
  protected:
    // Candidates A, B, A, C: A appears twice so that "first entry" and "every entry" differ.
    const tScaledRange* A = kRangeBipolar10V;
    const tScaledRange* B = kRangeBipolar5V;
    const tScaledRange* C = kRangeBipolar2V;
    const tScaledRange* candidates[5] = {A, B, A, C, nullptr};

    tRanges run(std::vector<tAIFrontEndConstraint> records, nQSTAT100::tStatus2& status) {
        std::vector<const tAIFrontEndConstraint*> list;
        // The list points into records, which run() holds by value, so the pointers stay valid
        // until the result has been copied out.
        for (const auto& r : records) list.push_back(&r);
        // No count is passed along, so the null entry ends the walk over the records, as the one
        // in candidates does for the ranges.
        list.push_back(nullptr);
        const tModelAIRangeSet set = {candidates, nullptr, list.data()};
        tAIFrontEndIntervalConstraintAlgorithm algorithm(&set);
        // Five different words make a match unambiguous: 41 can only be the second argument, 43
        // only the fourth.
        algorithm.setConfiguration(40, 41, 42, 43, 44);
        algorithm.apply(status);
        return algorithm.getResult();
    }
};

// Every model of the table: no constraint records, so the result is the candidate list.
TEST_F(tConstraintTest, realRangeSetsGiveTheirCandidates) {
    for (const tDeviceModelRecord* model : kDeviceModelTable) {
        const tModelAIRangeSet* set = model->analogInput->frontEnd->input->rangeSet;
        const auto* ai0 =
            static_cast<const tModelAIChannelDescriptor*>(model->routing->aiChannels[0]);
        tAIFrontEndIntervalConstraintAlgorithm algorithm(set);
        algorithm.setConfiguration(4, ai0->channelNumber, ai0->secondChannelNumber, 5, 33);
        nQSTAT100::tStatus2 status;
        algorithm.apply(status);
        tRanges expected;
        for (const tScaledRange* const* c = set->candidates; *c != nullptr; ++c)
            expected.push_back(*c);
        EXPECT_EQ(algorithm.getResult(), expected) << model->modelName;
        EXPECT_FALSE(algorithm.getResult().empty());
        EXPECT_EQ(status.code, 0);
    }
}

TEST_F(tConstraintTest, eachKindActsOnlyWhenItsWordsMatch) {
    // Configuration C0..C4 = 40..44. A matching record, then the same record with a word that
    // does not match.
    struct tCase {
        uint32_t kind, first, second;
        tRanges matched;
    };
    // Removal takes one copy: A, B, A, C loses its front A and keeps the later one, while a keep
    // retains both copies.
    const tRanges removedFirstA = {B, A, C};
    const tRanges keptA = {A, A};
    const tCase cases[] = {
        {0, 41, 0, removedFirstA},  {1, 42, 0, removedFirstA},  {2, 43, 0, removedFirstA},
        {3, 41, 43, removedFirstA}, {4, 42, 43, removedFirstA}, {5, 41, 0, keptA},
        {6, 42, 0, keptA},          {7, 43, 0, keptA},          {8, 41, 43, keptA},
        {9, 42, 43, keptA},         {10, 44, 0, removedFirstA}, {11, 40, 0, removedFirstA},
    };
    const tRanges untouched = {A, B, A, C};
    for (const tCase& c : cases) {
        nQSTAT100::tStatus2 status;
        EXPECT_EQ(run({{c.kind, A, c.first, c.second}}, status), c.matched) << "kind " << c.kind;
        // Adding 100 gives words such as 141, outside 40..44, so the record has to leave all four
        // candidates in place.
        EXPECT_EQ(run({{c.kind, A, c.first + 100, c.second}}, status), untouched)
            << "kind " << c.kind << ", first word off";
        // Just these four kinds compare a second word. The others match above with 0 there, which
        // is no configured word.
        if (c.kind == 3 || c.kind == 4 || c.kind == 8 || c.kind == 9) {
            EXPECT_EQ(run({{c.kind, A, c.first, c.second + 100}}, status), untouched)
                << "kind " << c.kind << ", second word off";
        }
        EXPECT_EQ(status.code, 0);
    }
}

TEST_F(tConstraintTest, removalsAndKeepsCombine) {
    nQSTAT100::tStatus2 status;
    // Two removals of A take both copies; removing what is absent changes nothing.
    EXPECT_EQ(run({{0, A, 41, 0}, {0, A, 41, 0}}, status), (tRanges{B, C}));
    EXPECT_EQ(run({{0, kRangeBipolar1V, 41, 0}}, status), (tRanges{A, B, A, C}));
    // Keeping a range that is not a candidate leaves nothing.
    EXPECT_EQ(run({{5, kRangeBipolar1V, 41, 0}}, status), tRanges{});
    // A value equal to a candidate but at another address is not that candidate.
    const tScaledRange copyOfA = *A;
    EXPECT_EQ(run({{5, &copyOfA, 41, 0}}, status), tRanges{});
    EXPECT_EQ(status.code, 0);
}

TEST_F(tConstraintTest, anUnknownKindStopsTheLaterRecords) {
    nQSTAT100::tStatus2 status;
    // The first record turns A, B, A, C into A, A, C, kind 12 sets the error, and the third
    // record, which would have removed C, is not applied.
    const tRanges result = run({{0, B, 41, 0}, {12, A, 0, 0}, {0, C, 41, 0}}, status);
    EXPECT_EQ(result, (tRanges{A, A, C}));
    EXPECT_EQ(status.code, -50150);
    EXPECT_STREQ(status.getSourceFile(), "source\\qmiorlp\\tAIFrontEndIntervalConstraintAlgorithm");
    EXPECT_EQ(status.getLine(), 213u);
}

TEST_F(tConstraintTest, anErrorInTheStatusLeavesTheResultAlone) {
    nQSTAT100::tStatus2 status;
    nQVELR100::setCode(status, -50004);
    // The result is still empty: neither the candidates nor the record were applied.
    EXPECT_EQ(run({{0, A, 41, 0}}, status), tRanges{});
    EXPECT_EQ(status.code, -50004);

    // A warning does not stop the walk.
    nQSTAT100::tStatus2 warned;
    nQVELR100::setCode(warned, 50202);
    EXPECT_EQ(run({{0, A, 41, 0}}, warned), (tRanges{B, A, C}));
    EXPECT_EQ(warned.code, 50202);
}

TEST_F(tConstraintTest, aRangeSetWithoutCandidatesGivesNothing) {
    nQSTAT100::tStatus2 status;
    tAIFrontEndIntervalConstraintAlgorithm none(nullptr);
    none.apply(status);
    EXPECT_TRUE(none.getResult().empty());
    // A set can exist without a candidate list, so the list pointer itself has to be checked
    // before a first entry is read.
    const tModelAIRangeSet empty = {nullptr, nullptr, nullptr};
    tAIFrontEndIntervalConstraintAlgorithm noCandidates(&empty);
    noCandidates.apply(status);
    EXPECT_TRUE(noCandidates.getResult().empty());
    EXPECT_EQ(status.code, 0);
}

}  // namespace

// The AO channel's DAC selection, its output chain and its external sources: on every board
// with analog output, and on synthetic AO records that reach the fixed-range, unipolar, offset
// and external-terminal branches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qmiox/ao/tDummyAOCalibrationDataRetriever.h"
#include "qmiox/aoRefactor/aoBoardFixture.h"
#include "qmiox/aoRefactor/tAORefactorChannelExpert.h"
#include "qrtx2/testing.h"
#include "support/tChannelChain.h"
#include "support/tTriggerTestSupport.h"

namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELRLP100::tModelAORecord;
using nQVELRU_TEST::descriptionItems;
using nQVELRU_TEST::kAODev1;
using nQVELRU_TEST::tName;
using nQVELX100::tAORefactorChannelExpert;
using tItems = std::vector<std::string>;
using tDouble = nQEXP200::tAttribute<double>;

// A board model whose AO record the test shapes.
struct tSyntheticBoard {
    // Copies both the model and its AO record, then points the copied model at the copied record,
    // so a test can change fields without touching the board records that other tests read. The
    // base must have an AO record, since it is dereferenced here. Don't copy or move a built
    // object: the new model would still point at the old object's ao.
    explicit tSyntheticBoard(const tDeviceModelRecord& base) : model(base), ao(*base.analogOutput) {
        model.analogOutput = &ao;
    }
    // Takes the address only after the move, because the record holds a bare pointer into
    // referenceValues. Pointer and count change together, so a second call leaves no stale pair,
    // and the board must outlive whatever reads the record.
    void references(std::vector<double> values) {
        referenceValues = std::move(values);
        ao.externalReference = referenceValues.data();
        ao.referenceCount = static_cast<uint32_t>(referenceValues.size());
    }
    // Follows the same ownership rule as references(): the values stay in offsetValues and the
    // record only points at them.
    void offsets(std::vector<double> values) {
        offsetValues = std::move(values);
        ao.offsetValues = offsetValues.data();
        ao.offsetCount = static_cast<uint32_t>(offsetValues.size());
    }
    tDeviceModelRecord model;
    tModelAORecord ao;
    std::vector<double> referenceValues;
    std::vector<double> offsetValues;
    // Has no effect until a test points ao.fixedDACRange at it.
    nQVELRLP100::tModelAOFixedRangeRecord fixed{};
};

// Each test runs once per board record. The usual path is make(), then the user's values through
// set() or setAsUser(), then verify(), after which the test reads the status, the coerced
// attributes, getSelection() and getDACRange().
class AODACSelection : public nQVELRU_TEST::tStandInFixture,
                       public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    // The base fixture is set up first, then the device is registered under the same id and the
    // same name, Dev1, that make() hands to the channel.
    void SetUp() override {
        tStandInFixture::SetUp();
        nQRTX220::testing::addDevice(kAODev1, u"Dev1");
    }
    // Sets a value as the user does, past the framework's range: the selection's own checks
    // are what is tested.
    template <class tAttr, class tValue>
    void setAsUser(tAttr& attribute, const tValue& value) {
        attribute.setRange(nullptr);
        nQSTAT100::tStatus2 status;
        mFacade.setAttributeAsUser(attribute, value, status);
        // A fatal assertion here leaves only this helper, so the calling test goes on after a
        // failed set.
        ASSERT_EQ(status.code, 0) << attribute.getID();
    }
    // Builds a channel without verifying it. The channel keeps reading the record behind the model
    // pointer: one test changes the resolution after verify() and sees the effect. The model must
    // therefore outlive the channel, and tests declare the board first.
    std::unique_ptr<tAORefactorChannelExpert> make(const tDeviceModelRecord& model,
                                                   const char16_t* physical = u"ao0",
                                                   uint32_t dac = 0) {
        const nQEXP200::tPhysicalChannelConfiguration where({tName(physical)});
        nQSTAT100::tStatus2 status;
        auto channel = std::make_unique<tAORefactorChannelExpert>(
            mFacade, &model, kAODev1, nullptr, nullptr, tName(u"chan"), where, dac, &mRetriever,
            &mUtilities, tName(u"Dev1"), status);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_EQ(status.code, 0);
        return channel;
    }
    // The caller has to name the type the id really has, since dynamic_cast gives null for another
    // one: double is the default, while 306 and 8787 are int32_t and 8786 and 8788 are tName.
    template <class T = tDouble>
    T& attribute(tAORefactorChannelExpert& channel, uint32_t id) {
        nQSTAT100::tStatus2 status;
        auto* found = dynamic_cast<T*>(channel.queryChannelAttributePtr(id, status));
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
    // Sets doubles as the user does, in the order given.
    void set(tAORefactorChannelExpert& channel,
             std::initializer_list<std::pair<uint32_t, double>> values) {
        for (const auto& [id, value] : values) setAsUser(attribute(channel, id), value);
    }
    // Works for double attributes only, because it relies on the default type of attribute().
    double coerced(tAORefactorChannelExpert& channel, uint32_t id) {
        return attribute(channel, id).peekCoercedValue();
    }
    // Reads the bound without asking whether it is known, so it is meant for ranges after an
    // accepted verify. After a refusal the tests ask isKnown() instead.
    static double lower(const nQVELX100::f64kInterval& range) { return range.lower.value; }
    static double upper(const nQVELX100::f64kInterval& range) { return range.upper.value; }

    // gtest creates a new fixture for each test and board, but the channels built in one test's
    // loop share these three objects.
    nQVELRU_TEST::tChannelTaskFacade mFacade;
    // Keeps the gain and offset it was last asked about, which the output chain test reads back.
    nQVELX100::tDummyAOCalibrationDataRetriever mRetriever;
    nQRTX220::testing::tScriptedTerminalUtilities mUtilities;
};

INSTANTIATE_TEST_SUITE_P(Boards, AODACSelection,
                         ::testing::ValuesIn(nQVELRU_TEST::boardsWithAnalogOutput(true)),
                         nQVELRU_TEST::aoBoardName);

// One run on a board's own record. A code of 0 means verify() must succeed, and then the three
// doubles are compared; otherwise line and items are compared and the doubles are just filled with
// zeros.
struct tBuiltInCase {
    const char* name;
    std::vector<std::pair<uint32_t, double>> set;
    int32_t code;
    uint32_t line;
    // Entries read key:value. Key 43 carries an attribute id, and a letter before a value gives
    // its type: d for a double, u for unsigned, e for an enumerated value, s for a name. So
    // "25:d-12" is the double -12. The comparison runs whenever code is not 0.
    tItems items;                 // checked when not empty
    double reference, high, low;  // coerced 6194, 6190, 6189 on success
};

// A reference matches the table within a small tolerance and is replaced by the table's value:
// 10.00000005 becomes 10.0, while 5.0 is refused because the table offers only 10. A range end
// inside the reference is widened to it, so a high end of 5.0 also ends as -10 to 10.
TEST_P(AODACSelection, VerifyOnTheModelsRecordsCoercesOrRefusesWithLineAndItems) {
    // The two cases with both limits at 10.0 pin down the upper edge: a minimum equal to the top
    // of the range is refused, although a maximum equal to it passes, as -10.0 to 10.0 shows.
    const std::vector<tBuiltInCase> cases = {
        {"only the output limits", {{4487, -10.0}, {4486, 10.0}}, 0, 0, {}, 10.0, 10.0, -10.0},
        {"reference near the table", {{6194, 10.00000005}}, 0, 0, {}, 10.0, 10.0, -10.0},
        {"reference not in the table",
         {{6194, 5.0}},
         -200077,
         2434,
         {"43:6194", "36:d5", "19:d10"},
         0,
         0,
         0},
        {"high end alone", {{6190, 5.0}}, 0, 0, {}, 10.0, 10.0, -10.0},
        {"low end alone", {{6189, -5.0}}, 0, 0, {}, 10.0, 10.0, -10.0},
        {"both ends", {{6190, 4.0}, {6189, -4.0}}, 0, 0, {}, 10.0, 10.0, -10.0},
        {"low end beyond the reference",
         {{6194, 10.0}, {6189, -12.0}},
         -200077,
         1188,
         {"43:6189", "25:d-12", "43:6194", "25:d10"},
         0,
         0,
         0},
        {"high end beyond the reference",
         {{6194, 10.0}, {6190, 12.0}},
         -200077,
         1138,
         {"43:6190", "25:d12", "43:6194", "25:d10"},
         0,
         0,
         0},
        {"high end inside the reference", {{6194, 10.0}, {6190, 5.0}}, 0, 0, {}, 10.0, 10.0, -10.0},
        {"limits beyond the reference",
         {{6194, 10.0}, {4487, 10.0}, {4486, 10.0}},
         -200868,
         2201,
         {"43:4487", "25:d10", "43:4486", "25:d10", "43:6194", "25:d10"},
         0,
         0,
         0},
        {"limits beyond the range",
         {{6190, 10.0}, {4487, 10.0}, {4486, 10.0}},
         -200873,
         2327,
         {"43:4487", "25:d10", "43:4486", "25:d10", "43:6190", "25:d10"},
         0,
         0,
         0},
        {"minimum above maximum",
         {{4487, 5.0}, {4486, 2.0}},
         -200082,
         2352,
         {"43:4486", "25:d2", "43:4487", "25:d5", "43:8789", "25:d0"},
         0,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new channel for each case, so values set by one case can't take part in the next
        // selection.
        auto channel = make(*GetParam());
        for (const auto& [id, value] : c.set) set(*channel, {{id, value}});
        nQSTAT100::tStatus2 status;
        channel->verify(status);
        ASSERT_EQ(status.code, c.code);
        // Checked before the split on the code: 6188 holds the record's resolution even when the
        // selection is refused later.
        EXPECT_EQ(coerced(*channel, 6188), GetParam()->analogOutput->resolution);
        if (c.code != 0) {
            EXPECT_EQ(status.getLine(), c.line);
            EXPECT_EQ(descriptionItems(status), c.items);
            // The selection did not finish: no DAC range to scale by.
            EXPECT_FALSE(channel->getDACRange().lower.isKnown());
            continue;
        }
        // Exact comparison on purpose, as the coerced value has to be the table's own entry and
        // not the user's nearly equal one.
        EXPECT_EQ(coerced(*channel, 6194), c.reference);
        EXPECT_EQ(coerced(*channel, 6190), c.high);
        EXPECT_EQ(coerced(*channel, 6189), c.low);
        EXPECT_EQ(channel->getSelection().bipolar, 1u);
        EXPECT_EQ(channel->getSelection().referenceCode, 0u);
        // 7 is the answer when no offset code applies. It is no error here, and the status stays
        // 0.
        EXPECT_EQ(channel->getSelection().offsetCode, 7u);
        EXPECT_EQ(lower(channel->getDACRange()), -10.0);
        EXPECT_EQ(upper(channel->getDACRange()), 10.0);
        // The output range follows the coerced limits 4487 and 4486, not the DAC range, which may
        // be wider.
        EXPECT_EQ(lower(channel->getOutputRange()), coerced(*channel, 4487));
        EXPECT_EQ(upper(channel->getOutputRange()), coerced(*channel, 4486));
    }
}

TEST_P(AODACSelection, ASecondVerifyWithoutChangesTouchesNothing) {
    auto channel = make(*GetParam());
    nQSTAT100::tStatus2 status;
    channel->verify(status);
    ASSERT_EQ(status.code, 0);
    // Values planted after the first run stay: nothing is selected again.
    attribute(*channel, 6194).setCoercedValue(7.0, status);
    const auto kept = attribute(*channel, 6194).getChangeWord();
    // Differs from the -10 to 10 that a new selection would give, so a selection that ran again
    // would show up in the upper end.
    channel->setDACRange(nQVELX100::f64kInterval(-1.0, 1.0));
    channel->verify(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(coerced(*channel, 6194), 7.0);
    EXPECT_EQ(upper(channel->getDACRange()), 1.0);
    // A change repeats the selection.
    set(*channel, {{4486, 9.0}});
    // The new maximum of 9.0 still fits the 10.0 reference, so the repeated selection overwrites
    // both planted values, 7.0 and 1.0, with 10.0.
    channel->verify(status);
    EXPECT_EQ(coerced(*channel, 6194), 10.0);
    EXPECT_EQ(upper(channel->getDACRange()), 10.0);
}

TEST_P(AODACSelection, TheTransferFlagExcludesDMAAndBulkTransfers) {
    for (const auto& [mechanism, code] :
         std::vector<std::pair<int32_t, int32_t>>{{10054, -200169}, {10204, -200169}, {10264, 0}}) {
        auto channel = make(*GetParam());
        nQSTAT100::tStatus2 status;
        // The flag is 1 in all three passes and only the mechanism changes. The pass with 10264
        // shows that the flag alone is not refused.
        setAsUser(channel->attribute6287(), 1u);
        setAsUser(channel->transferMechanism(), mechanism);
        channel->verify(status);
        EXPECT_EQ(status.code, code) << mechanism;
        if (code == 0) continue;
        EXPECT_EQ(status.getLine(), 472u);
        EXPECT_EQ(descriptionItems(status),
                  (tItems{"43:6287", "25:u1", "43:308", "25:e" + std::to_string(mechanism)}));
        // The change word reads 0 even though verify() was refused, so a refusal does not leave
        // 6287 marked as changed.
        EXPECT_EQ(channel->attribute6287().getChangeWord(), 0);
    }
}

// ---- synthetic records ---------------------------------------------------------------------

struct tSyntheticCase {
    // Describes a record and the user's values together. The fields from dacLow on are compared
    // only on success; line and items only on failure.
    const char* name;
    std::vector<double> references, offsets;
    uint32_t unipolar;
    // True limits the DAC to -5 to 5 through the record's fixed range.
    bool fixed;
    std::vector<std::pair<uint32_t, double>> set;
    int32_t code;
    uint32_t line;
    tItems items;  // checked on failure
    double dacLow, dacHigh;
    uint32_t bipolar, referenceCode, offsetCode;
};

// The letters name what the user gave: A a reference or range with an offset, B an offset alone, C
// a reference or range without an offset, D only the output limits. The fewer values are given,
// the more of them the selection has to search for in the record's tables.
TEST_P(AODACSelection, SyntheticRecordsReachEveryCase) {
    // A bipolar range is the offset minus and plus the reference: in A, 5 - 5 = 0 to 5 + 5 = 10. B
    // unipolar shifts 0 to 10 by the offset 5, giving 5 to 15. B beyond the span fails because
    // even the reference 10 reaches down only to 5 - 10 = -5, above the wanted -9. D narrowest
    // needs 1.5, so 1 is too small and 2 is taken; its code is 5, which shows that codes are not
    // table positions.
    const std::vector<tSyntheticCase> cases = {
        // A: a reference and an offset given.
        {"A",
         {10, 5},
         {0, 5},
         0,
         false,
         {{6194, 5.0}, {8789, 5.0}, {4487, 1.0}, {4486, 9.0}},
         0,
         0,
         {},
         0.0,
         10.0,
         1,
         1,
         1},
        // B: only an offset; the unipolar search wins.
        {"B unipolar",
         {10, 5},
         {0, 5},
         1,
         false,
         {{8789, 5.0}, {4487, 6.0}, {4486, 9.0}},
         0,
         0,
         {},
         5.0,
         15.0,
         0,
         0,
         1},
        {"B beyond the span",
         {10, 5},
         {0, 5},
         0,
         false,
         {{8789, 5.0}, {4487, -9.0}, {4486, 9.0}},
         -200870,
         1619,
         {"43:4487", "25:d-9", "43:4486", "25:d9", "43:8789", "25:d5"},
         0,
         0,
         0,
         0,
         0},
        {"A beyond reference and offset",
         {10, 5},
         {0, 5},
         0,
         false,
         {{6194, 5.0}, {8789, 5.0}, {4487, 10.0}, {4486, 10.0}},
         -200866,
         2140,
         {"43:4487", "25:d10", "43:4486", "25:d10", "43:6194", "25:d5", "43:8789", "25:d5"},
         0,
         0,
         0,
         0,
         0},
        {"A beyond the range and offset",
         {5},
         {0, 5},
         0,
         false,
         {{6190, 5.0}, {8789, 5.0}, {4487, 10.0}, {4486, 10.0}},
         -200871,
         2248,
         {"43:4487", "25:d10", "43:4486", "25:d10", "43:6189", "25:d-5", "43:6190", "25:d5",
          "43:8789", "25:d5"},
         0,
         0,
         0,
         0,
         0},
        {"C offset needed with a reference",
         {10},
         {5, 0},
         0,
         false,
         {{6194, 10.0}, {4487, 1.0}, {4486, 9.0}},
         -200867,
         1854,
         {"43:4487", "25:d1", "43:4486", "25:d9", "43:6194", "25:d10"},
         0,
         0,
         0,
         0,
         0},
        {"C unipolar range",
         {10},
         {0},
         1,
         false,
         {{6190, 5.0}, {6189, 0.0}, {4487, 1.0}, {4486, 4.0}},
         0,
         0,
         {},
         0.0,
         10.0,
         0,
         0,
         7},
        // C: a range given and an offset needed.
        {"C offset needed",
         {10},
         {5, 0},
         0,
         false,
         {{6190, 10.0}, {4487, 1.0}, {4486, 9.0}},
         -200872,
         1890,
         {"43:4487", "25:d1", "43:4486", "25:d9", "43:6190", "25:d10"},
         0,
         0,
         0,
         0,
         0},
        {"C unipolar",
         {10},
         {0},
         1,
         false,
         {{6190, 10.0}, {4487, 1.0}, {4486, 9.0}},
         0,
         0,
         {},
         0.0,
         10.0,
         0,
         0,
         7},
        // D: the narrowest reference, unipolar before bipolar on equal widths.
        {"D narrowest",
         {10, 5, 2, 1},
         {0},
         0,
         false,
         {{4487, -1.5}, {4486, 1.5}},
         0,
         0,
         {},
         -2.0,
         2.0,
         1,
         5,
         7},
        {"D unipolar",
         {10, 5, 2, 1},
         {0},
         1,
         false,
         {{4487, 0.5}, {4486, 4.0}},
         0,
         0,
         {},
         0.0,
         5.0,
         0,
         1,
         7},
        // The fixed range decides the DAC range.
        {"fixed D",
         {10, 5},
         {0},
         0,
         true,
         {{4487, -5.0}, {4486, 5.0}},
         0,
         0,
         {},
         -5.0,
         5.0,
         1,
         1,
         7},
        {"fixed high end exceeded",
         {10, 5},
         {0},
         0,
         true,
         {{6194, 10.0}, {6190, 7.0}},
         -200077,
         1113,
         {"43:6190", "36:d7", "19:d5"},
         0,
         0,
         0,
         0,
         0},
        // No reference covers the limits: refused, never a DAC range of no width.
        {"D without a candidate",
         {1},
         {0},
         0,
         false,
         {{4487, -5.0}, {4486, 5.0}},
         -200077,
         0,
         {"43:6194", "36:d10", "19:d1"},
         0,
         0,
         0,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tSyntheticBoard board(*GetParam());
        // Replaces the board's own tables, so the outcome depends on the case and not on which
        // board is the parameter.
        board.references(c.references);
        board.offsets(c.offsets);
        board.ao.unipolarFlag = c.unipolar;
        // Filled in for every case, but unipolarFlag decides whether they count: with the flag at
        // 0, case A still ends bipolar.
        board.ao.unipolarLowerLimit = 0.0;
        board.ao.unipolarUpperLimit = 10.0;
        board.fixed = {1, -5.0, 5.0};
        // The fixed range also caps what a larger reference would allow: with reference 10.0 a
        // high end of 7.0 is refused, and the status names 5 as the bound.
        if (c.fixed) board.ao.fixedDACRange = &board.fixed;
        auto channel = make(board.model);
        for (const auto& [id, value] : c.set) set(*channel, {{id, value}});
        nQSTAT100::tStatus2 status;
        channel->verify(status);
        ASSERT_EQ(status.code, c.code);
        if (c.code != 0) {
            EXPECT_EQ(status.getLine(), c.line);
            EXPECT_EQ(descriptionItems(status), c.items);
            // An unknown range keeps a refused channel distinct from one with a real selection. A
            // DAC range of 0 to 0 would look like a result.
            EXPECT_FALSE(channel->getDACRange().lower.isKnown());
            continue;
        }
        EXPECT_EQ(lower(channel->getDACRange()), c.dacLow);
        EXPECT_EQ(upper(channel->getDACRange()), c.dacHigh);
        EXPECT_EQ(channel->getSelection().bipolar, c.bipolar);
        EXPECT_EQ(channel->getSelection().referenceCode, c.referenceCode);
        EXPECT_EQ(channel->getSelection().offsetCode, c.offsetCode);
    }
}

TEST_P(AODACSelection, CodeTablesAnswerSevenForAValueWithoutACode) {
    auto channel = make(*GetParam());
    nQSTAT100::tStatus2 status;
    // The lookup tolerates rounding, so 2.00000001 still finds the code of 2.0, the same 5 that
    // the narrowest case above selects.
    EXPECT_EQ(channel->getReferenceCode(2.00000001, status), 5u);
    EXPECT_EQ(channel->getOffsetCode(5.0, status), 1u);
    EXPECT_EQ(status.code, 0);
    // 7 is also what an accepted selection reports when it uses no offset, so a caller must look
    // at the status to tell a failed lookup.
    EXPECT_EQ(channel->getReferenceCode(3.0, status), 7u);
    EXPECT_EQ(status.code, -50150);
    EXPECT_EQ(status.getLine(), 723u);
    // A separate status, because the first one already holds the reference error and the second
    // failure has to be seen with its own line.
    nQSTAT100::tStatus2 offset;
    EXPECT_EQ(channel->getOffsetCode(1.0, offset), 7u);
    EXPECT_EQ(offset.getLine(), 752u);
}

// ---- the output chain ----------------------------------------------------------------------

TEST_P(AODACSelection, TheOutputChainScalesVoltsToCodesWithinTheTopCode) {
    // Used as a shift count below, so it must lie between 1 and 31.
    const uint32_t bits = GetParam()->analogOutput->resolution;
    // Codes per volt over the 20 V from -10 to 10: 65536 / 20 = 3276.8 for 16 bits, 4096 / 20 =
    // 204.8 for 12.
    const double gain = static_cast<double>(1u << bits) / 20.0;
    // The voltage of the highest signed code. With 16 bits, 10.0 V would scale to 32768, one more
    // than the top code 32767, so the largest usable value is 10 * 32767 / 32768. The low end
    // needs no such step, as -10.0 V gives exactly -32768.
    const double top = (1.0 - 1.0 / static_cast<double>(1u << (bits - 1))) * 10.0;
    for (uint32_t flag : {0u, 1u}) {
        SCOPED_TRACE(flag);
        tSyntheticBoard board(*GetParam());
        board.ao.topCodeFlag = flag;
        // The second DAC, so that the index 1 in the DAC record below can't be a default of 0.
        auto channel = make(board.model, u"ao1", 1);
        set(*channel, {{4487, -10.0}, {4486, 10.0}});
        nQSTAT100::tStatus2 status;
        channel->verify(status);
        // Needs the DAC range that verify() has just selected. The 77 and the 2 are arbitrary and
        // must come back from the data specification.
        channel->configureOutputScaling(77, 2, status);
        ASSERT_EQ(status.code, 0);
        EXPECT_EQ(channel->getDataSpecification().getPrimitiveID(), 77u);
        EXPECT_EQ(channel->getDataSpecification().getByteOffset(), 2u);
        EXPECT_EQ(channel->getDataSpecification().getDataCoding(), 4u);
        EXPECT_EQ(mRetriever.gain, gain);
        // The offset is 0 because the range is symmetric around 0 V.
        EXPECT_EQ(mRetriever.offset, 0.0);
        EXPECT_EQ(channel->getGainStage().getSlope(), gain);
        // The dummy calibration changes nothing: slope 1 and the polynomial 0 + 1 * x, with the
        // constant term first. The coefficients reported to the user, {0, gain}, are therefore the
        // plain gain in the same order.
        EXPECT_EQ(channel->getCalibrationStage().getSlope(), 1.0);
        EXPECT_EQ(channel->getPolynomial().getCoefficients(), (std::vector<double>{0.0, 1.0}));
        EXPECT_EQ(channel->scalingCoefficients().peekCoercedValue(),
                  (std::vector<double>{0.0, gain}));
        EXPECT_EQ(channel->scalingCoefficients().getState(), 2);
        const auto& limits = channel->getLimitVerifying();
        // Keeps the user's 10.0 for both flags. Only the coerced maximum drops to the top code
        // when the flag is 1.
        EXPECT_EQ(limits.getScaledMaximum(), 10.0);
        EXPECT_EQ(limits.getCoercedScaledMinimum(), -10.0);
        EXPECT_EQ(limits.getCoercedScaledMaximum(), flag == 1 ? top : 10.0);
        // limit check -> calibration -> gain -> data specification
        EXPECT_EQ(limits.getOutputPtr(), &channel->getCalibrationStage());
        EXPECT_EQ(channel->getCalibrationStage().getOutputPtr(), &channel->getGainStage());
        EXPECT_EQ(channel->getGainStage().getOutputPtr(), &channel->getDataSpecification());
        // Checks the formula for top against worked values: 10 - 10 / 32768 here and 10 - 10 /
        // 2048 for 12 bits. Both are exact in a double because the divisors are powers of two.
        if (bits == 16 && flag == 1) {
            EXPECT_EQ(top, 9.99969482421875);
        }
        if (bits == 12 && flag == 1) {
            EXPECT_EQ(top, 9.9951171875);
        }
        // The DAC record of the verified channel.
        setAsUser(channel->attribute307(), 3u);
        // The index comes from make(), the update mode from the argument, and the two codes from
        // the verified selection. 307 was set to 3, yet its field in the record is 1.
        const auto& record = channel->getDACRecord(2, status);
        EXPECT_EQ((std::vector<int32_t>{static_cast<int32_t>(record.dacIndex), record.updateMode,
                                        record.referenceKind, record.attribute307Flag,
                                        record.referenceCode, record.offsetCode}),
                  (std::vector<int32_t>{1, 2, 1, 1, 0, 7}));
    }
}

TEST_P(AODACSelection, TheOutputChainRefusesRecordsItCannotScaleBy) {
    struct tCase {
        const char* name;
        uint32_t bits, topCode;
        // False skips verify(), so the scaling finds no DAC range at all.
        bool verified;
        int32_t code;
        // 0 means the line is not compared.
        uint32_t line;
    };
    for (const tCase& c :
         {tCase{"top-code flag 2", 16, 2, true, -50003, 585},
          tCase{"no bits", 0, 1, true, -50003, 585}, tCase{"32 bits", 32, 1, true, -50003, 585},
          tCase{"not verified", 16, 1, false, -213706, 0}}) {
        SCOPED_TRACE(c.name);
        tSyntheticBoard board(*GetParam());
        board.ao.topCodeFlag = c.topCode;
        auto channel = make(board.model);
        nQSTAT100::tStatus2 status;
        if (c.verified) channel->verify(status);
        ASSERT_EQ(status.code, 0);
        // Changed only after verify(), so that the selection runs on the board's real resolution
        // and the refusal can come only from the scaling. The top-code flag of 2 is in place
        // earlier and passes verify().
        board.ao.resolution = c.bits;
        channel->configureOutputScaling(1, 0, status);
        EXPECT_EQ(status.code, c.code);
        if (c.line != 0) {
            EXPECT_EQ(status.getLine(), c.line);
        }
        EXPECT_TRUE(status.getDescription()->hasReportItem(0));  // the channel name
    }
    // A DAC range of no width never reaches the gain.
    auto channel = make(*GetParam());
    nQSTAT100::tStatus2 status;
    channel->verify(status);
    // Overwrites a properly selected range. The gain divides the number of codes by the range's
    // width, which is 0 for 3.0 to 3.0.
    channel->setDACRange(nQVELX100::f64kInterval(3.0, 3.0));
    channel->configureOutputScaling(1, 0, status);
    EXPECT_EQ(status.code, -50150);
}

// ---- external sources ----------------------------------------------------------------------

TEST_P(AODACSelection, AnExternalReferenceOnTheModelsRecordsIsRefused) {
    // The two passes stop at different checks. With a value in 6194 the selection gets as far as
    // the terminal and refuses EXTREF, since the record lists none; without one it already refuses
    // the external source itself, attribute 306.
    for (bool valueSet : {true, false}) {
        SCOPED_TRACE(valueSet);
        auto channel = make(*GetParam());
        nQSTAT100::tStatus2 status;
        // 10167 in 306 is what asks for an external reference; 8786 then names its terminal.
        setAsUser(attribute<nQEXP200::tAttribute<int32_t>>(*channel, 306), 10167);
        setAsUser(attribute<nQEXP200::tAttribute<tName>>(*channel, 8786), tName(u"EXTREF"));
        if (valueSet) set(*channel, {{6194, 10.0}});
        channel->verify(status);
        // The selection records the external request before it refuses it, so this is 1 in both
        // passes.
        EXPECT_EQ(channel->getSelection().externalReference, 1u);
        if (valueSet) {
            EXPECT_EQ(status.code, -200077);
            EXPECT_EQ(status.getLine(), 2654u);
            EXPECT_EQ(descriptionItems(status), (tItems{"43:8786", "36:sEXTREF", "19:[]"}));
        } else {
            EXPECT_EQ(status.code, -200540);
            EXPECT_EQ(status.getLine(), 2560u);
            EXPECT_EQ(descriptionItems(status), (tItems{"43:306", "83:e10167"}));
        }
    }
}

TEST_P(AODACSelection, AnExternalOffsetWithoutListedTerminalsIsRefused) {
    tSyntheticBoard board(*GetParam());
    board.offsets({0.0, 5.0});  // the channel serves 8787 to 8789
    for (bool valueSet : {true, false}) {
        SCOPED_TRACE(valueSet);
        auto channel = make(board.model);
        // 8787, 8788 and 8789 play the parts for the offset that 306, 8786 and 6194 play for the
        // reference: source, terminal and value.
        setAsUser(attribute<nQEXP200::tAttribute<int32_t>>(*channel, 8787), 10167);
        setAsUser(attribute<nQEXP200::tAttribute<tName>>(*channel, 8788), tName(u"APFI0"));
        if (valueSet) set(*channel, {{8789, 0.0}});
        nQSTAT100::tStatus2 status;
        channel->verify(status);
        EXPECT_EQ(channel->getSelection().externalOffset, 1u);
        EXPECT_EQ(status.code, valueSet ? -200077 : -200540);
        EXPECT_EQ(status.getLine(), valueSet ? 2826u : 2732u);
        const tItems expected =
            valueSet ? tItems{"43:8788", "36:sAPFI0", "19:[]"} : tItems{"43:8787", "83:e10167"};
        EXPECT_EQ(descriptionItems(status), expected);
        // No terminal was resolved, so the code stays at the value for none.
        EXPECT_EQ(channel->getSelection().offsetCode, 7u);
    }
}

TEST_P(AODACSelection, ListedTerminalsResolveExceptTheChannelsOwnOutput) {
    tSyntheticBoard board(*GetParam());
    // Ends with a null pointer in place of a count. The array must outlive the channels, which
    // read it through the record.
    const char* const terminals[] = {"ao1", "EXTREF", nullptr};
    board.ao.externalReferenceTerminals = terminals;
    // An external reference value is held against these limits and not against the reference
    // table, which is why 4.0 is accepted below.
    board.ao.externalInputLowerLimit = -10.0;
    board.ao.externalInputUpperLimit = 10.0;
    struct tCase {
        const char16_t* physical;
        uint32_t dac;
        const char16_t* requested;
        int32_t code;
        uint32_t line, referenceCode;
        const char16_t* qualified;
    };
    // The first two cases find their entry in another letter case and coerce to the full name: an
    // output becomes Dev1/ao1, a terminal /Dev1/EXTREF. In the third, ao1 is listed but is the
    // channel's own output, so only /Dev1/EXTREF is offered instead. PFI3 is not listed, and the
    // status names both entries.
    for (const tCase& c : {tCase{u"ao0", 0, u"AO1", 0, 0, 9, u"Dev1/ao1"},
                           tCase{u"ao0", 0, u"extref", 0, 0, 2, u"/Dev1/EXTREF"},
                           tCase{u"ao1", 1, u"ao1", -200077, 915, 0, u""},
                           tCase{u"ao0", 0, u"PFI3", -200077, 2654, 0, u""}}) {
        // Narrows each UTF-16 unit to a char for the trace, which is enough for these ASCII names.
        SCOPED_TRACE(std::string(c.requested,
                                 c.requested + std::char_traits<char16_t>::length(c.requested)));
        auto channel = make(board.model, c.physical, c.dac);
        nQSTAT100::tStatus2 status;
        setAsUser(attribute<nQEXP200::tAttribute<int32_t>>(*channel, 306), 10167);
        setAsUser(attribute<nQEXP200::tAttribute<tName>>(*channel, 8786), tName(c.requested));
        set(*channel, {{6194, 4.0}, {4487, -10.0}, {4486, 10.0}});
        channel->verify(status);
        ASSERT_EQ(status.code, c.code);
        auto& terminal = attribute<nQEXP200::tAttribute<tName>>(*channel, 8786);
        if (c.code != 0) {
            EXPECT_EQ(status.getLine(), c.line);
            const tItems expected =
                c.line == 915 ? tItems{"43:8786", "36:sao1", "19:s/Dev1/EXTREF"}
                              : tItems{"43:8786", "36:sPFI3", "19:[Dev1/ao1,/Dev1/EXTREF]"};
            EXPECT_EQ(descriptionItems(status), expected);
            // A refused name stays as the user wrote it, without the device prefix.
            EXPECT_EQ(terminal.peekCoercedValue(), tName(c.requested));
            continue;
        }
        EXPECT_EQ(channel->getSelection().referenceCode, c.referenceCode);
        EXPECT_EQ(terminal.peekCoercedValue(), tName(c.qualified));  // in any letter case
        // The reference value is the user's, against the external input limits.
        EXPECT_EQ(coerced(*channel, 6194), 4.0);
        // An external reference always keeps the maximum one code below the top.
        board.ao.topCodeFlag = 0;
        channel->configureOutputScaling(1, 0, status);
        EXPECT_EQ(status.code, 0);
        const double codes = static_cast<double>(1u << (board.ao.resolution - 1));
        // With the flag at 0 an internal reference would keep the full maximum. Here the 4.0
        // reference still loses one code: with 16 bits 4 * 32767 / 32768 = 3.9998779296875.
        EXPECT_EQ(channel->getLimitVerifying().getCoercedScaledMaximum(),
                  (1.0 - 1.0 / codes) * 4.0);
        // The cases share one board, so the flag goes back to the board's own value. The refused
        // cases leave the loop before it is changed.
        board.ao.topCodeFlag = GetParam()->analogOutput->topCodeFlag;
    }
}

TEST_P(AODACSelection, TerminalCodesComeFromTheTable) {
    auto channel = make(*GetParam());
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(channel->getTerminalCode("APFI1", 1, status), 4u);
    // The tName lookup ignores letter case. Its 7 is a real code here, the same number a failed
    // lookup returns, and only the status of 0 tells them apart.
    EXPECT_EQ(channel->getExternalOffsetTerminalCode(tName(u"aognd"), status), 7u);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(channel->getTerminalCode("apfi1", 0, status), 7u);  // case counts here
    EXPECT_EQ(status.getLine(), 849u);
    nQSTAT100::tStatus2 missing;
    // Same answer as for aognd, but this time with an error, because PFI0 has no entry.
    EXPECT_EQ(channel->getExternalOffsetTerminalCode(tName(u"PFI0"), missing), 7u);
    EXPECT_EQ(missing.code, -50150);
    EXPECT_EQ(missing.getLine(), 1036u);
    nQSTAT100::tStatus2 fresh;
    // A record without external terminals is a normal state: the list is empty and the query
    // answers false, both without an error.
    EXPECT_TRUE(channel->listExternalTerminals(0, fresh).empty());
    EXPECT_FALSE(channel->isExternalTerminal(tName(u"EXTREF"), 2, fresh));
    EXPECT_EQ(fresh.code, 0);
}

}  // namespace

// The line filters of the newer boards: which names are lines, the interval codes, the conflict
// rules between applies, the runtime calls and the driver control that finds the board.
#include "qmiox/dravik/tDravikLineFilterExpert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qexp/tAttribute.h"
#include "qrtx2/testing.h"
#include "qvelrk/testing.h"
#include "support/allocationFailureSweep.h"
#include "support/modelNamed.h"
#include "support/tRouteTestFixture.h"
#include "support/tTimingTestFixture.h"
#include "support/tTriggerTestSupport.h"

namespace nQVELRU_TEST {
namespace {

using nQVELX100::tDravikLineFilterExpert;
using tEntry = nQVELR100::tDravikLineFilterEntry;
using tCall = nQRTX220::testing::tCall;
using Op = nQRTL100::tControlOperation;

// Each test gets a simulated board whose product id comes from the model named by the parameter.
// The expert finds its model through that board when it is initialized.
class LineFilter : public tRouteTestFixture, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        tRouteTestFixture::SetUp();
        nQVELRK::testing::tBoard board;
        board.productID = modelNamed(GetParam()).productId;
        nQVELRK::testing::addBoard(kDev1, board);
    }
    // The expert gives back its reserved ids when it is destroyed, so it goes while the recording
    // runtime is still there.
    void TearDown() override {
        mExpert.reset();
        mStatus.clear();
        tRouteTestFixture::TearDown();
    }
    // The count is the number of settings objects and primitive ids to reserve. An earlier expert
    // is destroyed before the new one is initialized, so the two never hold reservations at the
    // same time. Errors stay in mStatus for the caller to check.
    tDravikLineFilterExpert& make(uint32_t count = 2) {
        mExpert = createByName<tDravikLineFilterExpert>(tDravikLineFilterExpert::kClassName);
        mExpert->initialize(kDev1, count, mRuntime, mUtilities, mStatus);
        return *mExpert;
    }
    // One request through configureLine; the interval is user-set when given.
    int32_t request(const char16_t* terminal, int32_t enable, double interval = -1) {
        // Cleared on each call, so the returned code belongs to this request alone and a test may
        // issue several in a row.
        mStatus.clear();
        mTerminal.setDefault(tName(terminal), mStatus);
        mEnable.setDefault(enable, mStatus);
        mInterval.setDefault(interval, mStatus);
        // A negative interval stands for one the user did not give. Zero counts as given, which
        // the interval table needs for its first row.
        mInterval.setState(interval >= 0 ? nQEXP200::iAttribute::kStateRequested
                                         : nQEXP200::iAttribute::kStateDefault);
        mExpert->configureLine(mTerminal, mEnable, nullptr, mInterval, mUnsupported, nullptr,
                               mStatus);
        return mStatus.code;
    }
    // Leaves out reservations and other calls, so that the tests compare only how settings reach
    // the runtime.
    std::vector<tCall> settingsCalls() const {
        std::vector<tCall> calls;
        for (tCall call : mRuntime.callKinds())
            if (call == tCall::kAdd || call == tCall::kUpdate) calls.push_back(call);
        return calls;
    }

    nQRTX220::testing::tRecordingSettingsManager mRuntime;
    // The ids of these attributes come back in the error reports, for example as 43:6402 for the
    // interval.
    nQEXP200::tAttribute<tName> mTerminal{6400};
    nQEXP200::tAttribute<int32_t> mEnable{6401};
    nQEXP200::tAttribute<double> mInterval{6402};
    nQEXP200::tAttribute<double> mUnsupported{6403};
    std::unique_ptr<tDravikLineFilterExpert, tDeleteThroughClass> mExpert;
};

// The boards differ in their number of PFI lines: PFI6 and PFI15 resolve only on the second.
INSTANTIATE_TEST_SUITE_P(Boards, LineFilter, ::testing::Values("PCI-Z890", "PXIe-Z866"));

// Each settings object gets its own reserved id and an identifier ending in its index, so that
// several objects for one device can be told apart.
TEST_P(LineFilter, InitializeReservesAndNamesOneSettingsObjectEach) {
    auto& expert = make(3);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(expert.getModel()->productId, modelNamed(GetParam()).productId);
    // Finding the board takes exactly one driver control.
    EXPECT_EQ(nQVELRK::testing::controlCodes(), (std::vector<uint32_t>{11}));
    ASSERT_EQ(expert.getSettingsCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        const auto& settings = expert.getSettings(i);
        EXPECT_EQ(settings.getRuntimePrimitiveID(mStatus), expert.getPrimitiveIDs()[i]);
        EXPECT_EQ(
            settings.identifier,
            nQRTL100::tGeneralIdentifier(kDev1, "tDravikLineFilterPrimitive", int32_t(i), mStatus));
        EXPECT_EQ(mRuntime.reservedIDs().count(expert.getPrimitiveIDs()[i]), 1u);
    }
    // Destroying the expert must return all the ids it reserved.
    mExpert.reset();
    EXPECT_TRUE(mRuntime.reservedIDs().empty());
}

// The cases change the board and the runtime step by step, and each puts back what would disturb
// the next.
TEST_P(LineFilter, InitializeFailures) {
    nQVELRK::testing::board(kDev1).productID = 0x1234;
    make();
    EXPECT_EQ(mStatus.code, -223747);
    mStatus.clear();
    // After a failed initialize even a plain request to disable a filter is refused.
    EXPECT_EQ(request(u"PFI1", 0), -50004);

    // The runtime's host counts only when the runtime says it is remote.
    mStatus.clear();
    // The real product id is needed again, or the cases about the host would fail on the model
    // lookup.
    nQVELRK::testing::board(kDev1).productID = modelNamed(GetParam()).productId;
    mRuntime.setRemote(0, u"elsewhere");
    make();
    EXPECT_EQ(mStatus.code, 0);
    mRuntime.setRemote(1, u"elsewhere");
    make();
    EXPECT_EQ(mStatus.code, -88340);  // the board is not on that machine
    mStatus.clear();
    // With the board placed on the machine the runtime names, the same remote setup succeeds.
    nQVELRK::testing::board(kDev1).machine = "elsewhere";
    make();
    EXPECT_EQ(mStatus.code, 0);
    nQVELRK::testing::board(kDev1).machine = "";
    mRuntime.setRemote(0, u"");

    // The first use of the control fails, and its code has to come through unchanged.
    nQVELRK::testing::failControl(kDev1, 11, 1, -88340);
    make();
    EXPECT_EQ(mStatus.code, -88340);
}

TEST_P(LineFilter, ResolvesTheBoardsLinesByPrefix) {
    auto& expert = make();
    const bool z890 = std::string(GetParam()) == "PCI-Z890";
    const struct {
        const char16_t* name;
        bool resolves;
        uint32_t line;
        uint32_t kind;
    } cases[] = {
        {u"PFI5", true, 5, 0},        {u"PFI6", !z890, 6, 0},      {u"PFI15", !z890, 15, 0},
        {u"PFI16", false, 0, 0},      {u"PFIx3", true, 3, 0},      {u"/Dev1/PFI2", true, 2, 0},
        {u"/Dev2/PFI2", false, 0, 0}, {u"LNKX7", true, 7, 1},      {u"LNKX8", false, 0, 0},
        {u"PXI_Trig7", true, 7, 1},   {u"PXI_Trig8", false, 0, 0}, {u"PXI_Trig10", false, 0, 0},
        {u"TRGB1", false, 0, 0},      {u"PFI", false, 0, 0},       {u"PFI99999999", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        // 77 is a marker: a name that does not resolve must leave both outputs untouched.
        uint32_t line = 77;
        uint32_t kind = 77;
        EXPECT_EQ(expert.resolveTerminal(c.name, line, kind, mStatus), c.resolves);
        EXPECT_EQ(line, c.resolves ? c.line : 77u);
        EXPECT_EQ(kind, c.resolves ? c.kind : 77u);
        // An unknown name is an ordinary answer here and not an error; it is configureLine that
        // decides whether to complain.
        EXPECT_EQ(mStatus.code, 0);
    }
}

// 0xFFFFFFFF is the answer for no usable number, so 4294967294 is the largest that can be
// returned. Leading zeros do not count towards overflow, which is why the long form of 7 is still
// read as 7.
TEST(LineFilterNumber, TrailingDigitsWithoutWrapping) {
    const struct {
        std::u16string name;
        uint32_t number;
    } cases[] = {
        {u"PFI12", 12},
        {u"PFIx3", 3},
        {u"PFI", 0xFFFFFFFF},
        {u"", 0xFFFFFFFF},
        {u"PFI4294967294", 4294967294u},
        {u"PFI4294967295", 0xFFFFFFFF},
        {u"PFI4294967296", 0xFFFFFFFF},  // would wrap to 0
        {u"PFI000000000000000000007", 7},
        {u"PFI99999999999999999999", 0xFFFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tDravikLineFilterExpert::_parseTrailingNumber(c.name), c.number);
}

// The intervals 1.25e-7, 6.425e-6 and 0.00256 have the codes 1, 2 and 3, and 0 means no filter. A
// request need not match exactly: 1.2e-7 still gets code 1, and 5e-8 falls to 0.
TEST_P(LineFilter, IntervalCodes) {
    make();
    const struct {
        double interval;
        uint32_t code;
    } cases[] = {{0, 0}, {5e-8, 0}, {1.25e-7, 1}, {1.2e-7, 1}, {6.425e-6, 2}, {0.00256, 3}};
    // Every row takes a line of its own, PFI0 to PFI5, because a second interval on the same line
    // would be refused as a conflict. Six rows are also as many as the smaller board has PFI
    // lines.
    uint32_t line = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        const std::u16string name = u"PFI" + std::u16string(1, char16_t(u'0' + line));
        ASSERT_EQ(request(name.c_str(), 1, c.interval), 0);
        EXPECT_EQ(mExpert->getPendingEntries().back(), (tEntry{line, c.code, 0}));
        ++line;
    }
    // PFI5 already has a pending entry, yet the unsupported interval is what gets reported, so the
    // interval is checked before conflicts.
    EXPECT_EQ(request(u"PFI5", 1, 0.001), -200077);
    // The report names the interval attribute, the value asked for and the three permitted values.
    // The last are printed without separators, from 0.00256 down to 1.25e-7.
    EXPECT_EQ(descriptionItems(mStatus),
              (std::vector<std::string>{
                  "43:6402", "36:d0.001",
                  "19:d00.00256000000000000026.4250000000000003e-061.2499999999999999e-07"}));
}

// Goes through the refusals one by one and then shows that none of them left a pending entry.
TEST_P(LineFilter, RequestErrorsAndTheDisabledFilter) {
    make();
    // Merely having this attribute set by the user is enough for a refusal, even though the rest
    // of the request is valid.
    mUnsupported.setState(nQEXP200::iAttribute::kStateRequested);
    EXPECT_EQ(request(u"PFI1", 1, 1.25e-7), -200197);
    EXPECT_EQ(descriptionItems(mStatus), (std::vector<std::string>{"1:?", "43:6403"}));
    mUnsupported.setState(nQEXP200::iAttribute::kStateDefault);

    // An unknown terminal matters only when a filter is to be enabled; the same name with the
    // filter off is accepted and ignored.
    EXPECT_EQ(request(u"PFI40", 1, 1.25e-7), -200772);
    EXPECT_EQ(mStatus.getDescription(), nullptr);
    EXPECT_EQ(request(u"PFI40", 0), 0);
    // Enabling without an interval is an error that points at the interval attribute; there is no
    // default to fall back on.
    EXPECT_EQ(request(u"PFI1", 1), -200771);
    EXPECT_EQ(descriptionItems(mStatus), (std::vector<std::string>{"1:?", "43:6402"}));
    EXPECT_TRUE(mExpert->getPendingEntries().empty());

    // Switching the filter off on a real line is recorded as an entry with code 0, so that the
    // setting reaches the board.
    EXPECT_EQ(request(u"PFI1", 0), 0);
    EXPECT_EQ(mExpert->getPendingEntries(), (std::vector<tEntry>{{1, 0, 0}}));
}

// Between two applies a line may take only one setting. Repeating it is harmless, and a different
// one is refused and leaves the entry as it was.
TEST_P(LineFilter, ConflictsBetweenApplies) {
    make();
    ASSERT_EQ(request(u"PFI3", 1, 6.425e-6), 0);
    EXPECT_EQ(request(u"PFI3", 1, 6.425e-6), 0);  // the same request again changes nothing
    EXPECT_EQ(request(u"PFI3", 1, 0.00256), -200774);
    const auto items = descriptionItems(mStatus);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].substr(0, 2), "1:");
    const auto* description = mStatus.getDescription();
    EXPECT_NE(description->findReportItem(2), nullptr);
    EXPECT_EQ(mExpert->getPendingEntries(), (std::vector<tEntry>{{3, 2, 0}}));

    mStatus.clear();
    // Applying ends the round, after which the same line may be given a new interval.
    mExpert->applyToRuntime(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(request(u"PFI3", 1, 0.00256), 0);
    EXPECT_EQ(mExpert->getPendingEntries(), (std::vector<tEntry>{{3, 3, 0}}));
    // The line was already changed once since the apply, from code 2 to 3, so a third setting is
    // refused. The code differs from the one for a conflict before the first apply.
    EXPECT_EQ(request(u"PFI3", 1, 1.25e-7), -200645);
    // A bus line of the same number shares the entry.
    EXPECT_EQ(request(u"LNKX3", 1, 1.25e-7), -200645);
    // The agreeing request adds no second entry, and the kind stays 0 from the PFI request that
    // made it.
    EXPECT_EQ(request(u"LNKX3", 1, 0.00256), 0);
    EXPECT_EQ(mExpert->getPendingEntries(), (std::vector<tEntry>{{3, 3, 0}}));
}

// The line is reported as PFI3 although it was requested as LNKX3. The refused setting comes next
// and the one already held last.
TEST_P(LineFilter, ConflictReportsNameTheLineAndBothSettings) {
    make();
    ASSERT_EQ(request(u"LNKX3", 1, 6.425e-6), 0);
    ASSERT_EQ(request(u"LNKX3", 1, 0.00256), -200774);
    std::vector<std::u16string> texts;
    for (const auto& item : mStatus.getDescription()->getItems())
        if (const auto* text =
                dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<std::u16string>*>(
                    item.value.get()))
            texts.push_back(text->getValues()[0]);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"PFI3", u"0.00256", u"6.425e-006"}));
    EXPECT_EQ(tDravikLineFilterExpert::settingText(0), std::u16string(u"No Filter"));
    // The texts use three exponent digits on purpose of the comparison above, and a code beyond 3
    // has a text of its own instead of failing.
    EXPECT_EQ(tDravikLineFilterExpert::settingText(1), std::u16string(u"1.25e-007"));
    EXPECT_EQ(tDravikLineFilterExpert::settingText(4), std::u16string(u"Illegal"));
}

// The entries carry line, interval code and kind, so PFI1 becomes 1, 1, 0 and PXI_Trig2 becomes 2,
// 3, 1.
TEST_P(LineFilter, ApplyAddsThenUpdatesAndListsEveryPrimitive) {
    auto& expert = make(2);
    ASSERT_EQ(request(u"PFI1", 1, 1.25e-7), 0);
    ASSERT_EQ(request(u"PXI_Trig2", 1, 0.00256), 0);
    expert.applyToRuntime(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const std::vector<tEntry> applied{{1, 1, 0}, {2, 3, 1}};
    EXPECT_EQ(expert.getCommittedEntries(), applied);
    // Every settings object holds the full list of entries; the lines are not divided among them.
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& entries = expert.getSettings(i).getFilterEntries().entries();
        EXPECT_EQ(std::vector<tEntry>(entries.begin(), entries.end()), applied);
        const uint32_t id = expert.getPrimitiveIDs()[i];
        ASSERT_EQ(mRuntime.addedSettings().count(id), 1u);
        EXPECT_EQ(mRuntime.addedSettings().at(id).supervisor,
                  "nQVELR100::tDravikLineFilterSupervisor");
    }
    // No request came in between, yet each object is sent again, now as an update.
    expert.applyToRuntime(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(settingsCalls(),
              (std::vector<tCall>{tCall::kAdd, tCall::kAdd, tCall::kUpdate, tCall::kUpdate}));
    EXPECT_EQ(mRuntime.calls().back().linksModified, 1u);

    const uint32_t a = expert.getPrimitiveIDs()[0];
    const uint32_t b = expert.getPrimitiveIDs()[1];
    expert.addCommitOperations(mAdder, mStatus);
    expert.addUncommitOperations(mAdder, mStatus);
    // Both lists run through the primitives in the order of their ids' indexes; the uncommit list
    // is not reversed.
    EXPECT_EQ(mAdder.items, (std::vector<Op>{{a, 1}, {b, 1}, {a, 4}, {b, 4}}));
}

// The settings object counts as added once the add was tried, so the retry is an update even
// though the runtime refused the first call.
TEST_P(LineFilter, AFailedFirstAddStillCountsAsAdded) {
    auto& expert = make(1);
    mRuntime.failCall(tCall::kAdd, 1, -50352);
    expert.applyToRuntime(mStatus);
    EXPECT_EQ(mStatus.code, -50352);
    // A failed apply must not move the pending entries to the committed ones.
    EXPECT_TRUE(expert.getCommittedEntries().empty());
    mStatus.clear();
    expert.applyToRuntime(mStatus);
    EXPECT_EQ(settingsCalls(), (std::vector<tCall>{tCall::kAdd, tCall::kUpdate}));
}

// With no settings objects there is nothing to send or reserve, but the entries still have to
// become committed, since later conflict checks build on them.
TEST_P(LineFilter, ACountOfZeroStillKeepsAndCommitsTheEntries) {
    auto& expert = make(0);
    ASSERT_EQ(mStatus.code, 0);
    ASSERT_EQ(request(u"PFI1", 1, 1.25e-7), 0);
    expert.applyToRuntime(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(expert.getCommittedEntries(), (std::vector<tEntry>{{1, 1, 0}}));
    expert.addCommitOperations(mAdder, mStatus);
    EXPECT_TRUE(mAdder.items.empty());
    EXPECT_TRUE(settingsCalls().empty());
    EXPECT_TRUE(mRuntime.reservedIDs().empty());
}

// Covers creation, initialize, one request and one apply in a single run, each step going on with
// whatever status the last one left.
TEST_P(LineFilter, HoldsUpUnderAllocationFailure) {
    const tSweepReport report = sweepAllocationFailures("tDravikLineFilterExpert", [&] {
        nQSTAT100::tStatus2 status;
        auto expert = createByName<tDravikLineFilterExpert>(tDravikLineFilterExpert::kClassName);
        if (expert == nullptr) return -50352;
        expert->initialize(kDev1, 2, mRuntime, mUtilities, status);
        // The attributes belong to the fixture and are shared by all runs, so each run sets them
        // again; a failure while doing so lands in the local status.
        mTerminal.setDefault(tName(u"PFI1"), status);
        mEnable.setDefault(1, status);
        mInterval.setDefault(1.25e-7, status);
        mInterval.setState(nQEXP200::iAttribute::kStateRequested);
        expert->configureLine(mTerminal, mEnable, nullptr, mInterval, mUnsupported, nullptr,
                              status);
        expert->applyToRuntime(status);
        return status.code;
    });
    // At least one run has to have met a failed allocation, otherwise the sweep tested only the
    // normal path.
    EXPECT_GT(report.platformFailures, 0u);
}

}  // namespace
}  // namespace nQVELRU_TEST

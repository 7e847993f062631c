// The initialize rule of the analog trigger chip parts, and the sub-expert after a failed
// construction. Their allocation failures are swept with every expert's, in
// expertAllocationSweep_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/dravik/tDravikAnalogTriggerSubExpert.h"
#include "qmiox/iChipAnalogTriggerSubExpert.h"
#include "qmiox/tAnalogTriggerSubExpert.h"
#include "qmiox/zora/tZORAAnalogTriggerSubExpert.h"
#include "support/brokeredRetriever.h"
#include "support/tRouteTestFixture.h"
#include "support/tTriggerTestSupport.h"

namespace {

using nQVELRU_TEST::kDev1;
using nQVELX100::iChipAnalogTriggerSubExpert;
using nQVELX100::tAnalogTriggerSubExpert;
using tName = iChipAnalogTriggerSubExpert::tName;

constexpr int32_t kErrNotInitialized = -50004;
// Equal to kErrNotSupported, so the code alone cannot tell a second initialize from one that
// failed. The test of the second initialize therefore also checks the source file and the line.
constexpr int32_t kErrInitializedTwice = -50150;
constexpr int32_t kErrNotSupported = -50150;

// ---- the initialize rule ---------------------------------------------------------------------

struct tChipCase {
    const char* className;
    const char* sourceFile;
    const char* initializeSourceFile;  // the Dravik part keeps the interface's initialize
    // What getSourceSelector answers after a good initialize: 0 for ZORA, 1 for Dravik. Before
    // initialize the answer is 0 for both, so the two states differ in value on Dravik only.
    uint32_t initialSelector;
};

// The part reports every error expected here under its own source file, a second initialize
// included.
const tChipCase kZORA{nQVELX100::tZORAAnalogTriggerSubExpert::kClassName,
                      "qmiox/zora/tZORAAnalogTriggerSubExpert",
                      "qmiox/zora/tZORAAnalogTriggerSubExpert", 0};
// Two source files: a refused operation names the Dravik part, a second initialize names the
// interface.
const tChipCase kDravik{nQVELX100::tDravikAnalogTriggerSubExpert::kClassName,
                        "qmiox/dravik/tDravikAnalogTriggerSubExpert",
                        "qmiox/iChipAnalogTriggerSubExpert", 1};

// Holds one chip part made by class name and two owners that may be handed to its initialize. The
// part is left uninitialized, so each test decides whether, and with which arguments, initialize
// runs.
class tChipFixture : public nQVELRU_TEST::tRouteTestFixture {
  protected:
    // Fills the three optionals, which start empty, and so has to run after the base SetUp and
    // before a test touches chip, owner or otherOwner.
    void create(const tChipCase& which) {
        mChipCase = which;
        // The owners only lend their device.
        for (auto* owner : {&owner, &otherOwner})
            owner->emplace(&mFacade, nCFGDB::IcfgdbObjectEZPtr(), &mUtilities, kDev1,
                           &mParameterBlock, boardWithoutTrigger(), mStatus);
        // A failure returns from create before the chip exists. As create is the last call in
        // SetUp, GoogleTest then skips the test body, which would otherwise dereference an empty
        // optional.
        ASSERT_EQ(mStatus.code, 0);
        chip.emplace(which.className);
    }
    // The chip goes first because initialize may have given it a pointer to an owner. The owners
    // go before the base TearDown because they were built on the base fixture's mFacade and
    // mUtilities.
    void TearDown() override {
        mStatus.clear();
        chip.reset();
        owner.reset();
        otherOwner.reset();
        tRouteTestFixture::TearDown();
    }
    // Answers the first model whose record has no analog input, or has one without an analog
    // trigger. The null check of analogInput has to stay on the left of the ||, as the right side
    // dereferences it. Null means that no row qualifies.
    static const nQVELRLP100::tDeviceModelRecord* boardWithoutTrigger() {
        for (const auto* record : nQVELRLP100::kDeviceModelTable)
            if (record->analogInput == nullptr || record->analogInput->analogTrigger == nullptr)
                return record;
        return nullptr;
    }

    // Every operation but initialize answers -50004 and takes nothing.
    void expectRefused() {
        using tOperation = void (*)(iChipAnalogTriggerSubExpert&, nQVELRU_TEST::tTaggedTrigger&,
                                    nQVELRU_TEST::tRecordingAdder&, nQSTAT100::tStatus2&);
        // The lambdas capture nothing, so they convert to plain function pointers and take their
        // parameter types from tOperation. The position is the number that the trace prints: 0 is
        // setSource, 7 is addUncommitControlOperations. A new operation of the interface is
        // covered only once it has an entry here.
        const tOperation operations[] = {
            [](auto& c, auto& t, auto&, auto& s) { c.setSource(tName(u"APFI0"), t, s); },
            [](auto& c, auto& t, auto&, auto& s) { c.claimDigitalSource(tName(u"PFI0"), t, s); },
            [](auto& c, auto&, auto&, auto& s) { EXPECT_EQ(c.getSourceSelector(s), 0u); },
            [](auto& c, auto&, auto&, auto& s) { c.updateSettings(s); },
            [](auto& c, auto&, auto&, auto& s) { c.releaseSettings(s); },
            [](auto& c, auto&, auto&, auto& s) { c.resetClaims(s); },
            [](auto& c, auto&, auto& a, auto& s) { c.addCommitControlOperations(a, s); },
            [](auto& c, auto&, auto& a, auto& s) { c.addUncommitControlOperations(a, s); },
        };
        // Counted before the calls and compared afterwards, so route specifiers that are already
        // alive do not matter, only a change in their number.
        const std::size_t specifiers = nQRTX220::testing::liveRouteSpecifiers().size();
        nQVELRU_TEST::tTaggedTrigger trigger(1);
        for (std::size_t i = 0; i < std::size(operations); ++i) {
            SCOPED_TRACE(i);
            // A new status for each operation: with a shared one, the error of the first would
            // already be there on entry to the next, and its code could pass for that one's own
            // refusal.
            nQSTAT100::tStatus2 status;
            operations[i](**chip, trigger, mAdder, status);
            EXPECT_EQ(status.code, kErrNotInitialized);
            // The refusal comes from the concrete part's file on both chips, while the line number
            // is a constant of the shared interface.
            EXPECT_STREQ(status.getSourceFile(), mChipCase.sourceFile);
            EXPECT_EQ(status.getLine(), iChipAnalogTriggerSubExpert::kLineNotInitialized);
        }
        EXPECT_TRUE(mAdder.items.empty());
        EXPECT_EQ(nQRTX220::testing::liveRouteSpecifiers().size(), specifiers);
        // The cast gives null for the Dravik part, so this check runs on ZORA alone. The loop has
        // tried to claim PFI0, and a null holder shows that the refused claim left nothing behind.
        if (auto* zora =
                nQOBJ100::checkedCast<nQVELX100::tZORAAnalogTriggerSubExpert>(chip->object())) {
            EXPECT_EQ(zora->getPFI0Holder(), nullptr);
        }
    }

    // Kept by create so that expectRefused knows which source file to expect.
    tChipCase mChipCase{};
    std::optional<tAnalogTriggerSubExpert> owner;
    std::optional<tAnalogTriggerSubExpert> otherOwner;
    std::optional<nQVELRU_TEST::tBrokered<iChipAnalogTriggerSubExpert>> chip;
};

class ChipInitializeRule : public tChipFixture, public ::testing::WithParamInterface<tChipCase> {
  protected:
    void SetUp() override {
        tChipFixture::SetUp();
        create(GetParam());
    }
};

// Two rounds on the same part: first untouched, then after an initialize that was entered with an
// error. The second round shows that such a call does not leave the part half initialized.
TEST_P(ChipInitializeRule, BeforeInitializeEveryOperationIsRefused) {
    expectRefused();
    // An initialize over an error is none either.
    nQSTAT100::tStatus2 error;
    // -1 is none of the codes this file expects from the parts, so finding it unchanged afterwards
    // shows that initialize did not put an error of its own over it.
    error.code = -1;
    (*chip)->initialize(&mFacade, &mUtilities, &*owner, &mParameterBlock, error);
    EXPECT_EQ(error.code, -1);
    EXPECT_EQ((*chip)->getOwner(), nullptr);
    expectRefused();
}

// The second call passes the other owner, so that a part which took it over would show up in
// getOwner.
TEST_P(ChipInitializeRule, ASecondInitializeIsRefusedAndChangesNothing) {
    (*chip)->initialize(&mFacade, &mUtilities, &*owner, &mParameterBlock, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // Counted after the first initialize, which may set up routes of its own. It is the second
    // call that must leave the number as it is.
    const std::size_t specifiers = nQRTX220::testing::liveRouteSpecifiers().size();
    (*chip)->initialize(&mFacade, &mUtilities, &*otherOwner, &mParameterBlock, mStatus);
    EXPECT_EQ(mStatus.code, kErrInitializedTwice);
    EXPECT_STREQ(mStatus.getSourceFile(), GetParam().initializeSourceFile);
    EXPECT_EQ(mStatus.getLine(), iChipAnalogTriggerSubExpert::kLineInitializedTwice);
    EXPECT_EQ((*chip)->getOwner(), &*owner);
    EXPECT_EQ(nQRTX220::testing::liveRouteSpecifiers().size(), specifiers);
    // The refusal is still in mStatus. Without the clear, getSourceSelector would be entered with
    // an error and the check for 0 below would fail.
    mStatus.clear();
    EXPECT_EQ((*chip)->getSourceSelector(mStatus), GetParam().initialSelector);
    EXPECT_EQ(mStatus.code, 0);
}

INSTANTIATE_TEST_SUITE_P(BothChips, ChipInitializeRule, ::testing::Values(kZORA, kDravik),
                         [](const auto& info) {
                             // The names go by position, so they have to follow the order in
                             // Values: index 0 is kZORA.
                             return std::string(info.index == 0 ? "ZORA" : "Dravik");
                         });

// Not part of the parameterized suite, because the failure it provokes is expected of the ZORA
// part's lock-out routes.
class ZORAInitializeRule : public tChipFixture {
  protected:
    void SetUp() override {
        tChipFixture::SetUp();
        create(kZORA);
    }
};

// The lock-out routes cannot be set up without a route parameter block.
TEST_F(ZORAInitializeRule, AfterAFailedInitializeEveryOperationIsRefused) {
    (*chip)->initialize(&mFacade, &mUtilities, &*owner, nullptr, mStatus);
    EXPECT_EQ(mStatus.code, kErrNotSupported);
    expectRefused();
}

// ---- the sub-expert after a failed construction ----------------------------------------------

using SubExpertConstructionRule = nQVELRU_TEST::tRouteTestFixture;

// Runs the same set of operations after two ways of failing: a constructor entered with an error,
// and one that fails by itself.
TEST_F(SubExpertConstructionRule, AfterAFailedConstructionEveryOperationIsRefused) {
    const nQVELRLP100::tDeviceModelRecord* board = nullptr;
    // Looked up by name, so the test does not depend on the order of the table. Without a match
    // the pointer stays null and the ASSERT ends the test.
    for (const auto* record : nQVELRLP100::kDeviceModelTable)
        if (std::string(record->modelName) == "PCI-Z820") board = record;
    ASSERT_NE(board, nullptr);
    // With -1 the constructor must hand the caller's error back unchanged. With 0 it has to report
    // -50150 itself.
    for (const int32_t onEntry : {-1, 0}) {
        SCOPED_TRACE(onEntry);
        nQSTAT100::tStatus2 status;
        status.code = onEntry;
        // 0 on entry: the chip part's routes fail for want of a parameter block.
        tAnalogTriggerSubExpert subExpert(&mFacade, {}, &mUtilities, kDev1, nullptr, board, status);
        EXPECT_EQ(status.code, onEntry < 0 ? onEntry : kErrNotSupported);
        // Drops what the construction recorded, so that the empty list expected at the end speaks
        // for the refused operations alone.
        mFacade.clearCalls();

        nQEXP200::tAttribute<tName> source{5016};
        nQEXP200::tAttributeEnum<nQATTR100::tCoupling> coupling{8755};
        nQEXP200::tAttribute<double> level{5014};
        nQEXP200::tAttribute<double> hysteresis{5013};
        nQVELRU_TEST::tTaggedTrigger trigger(1);
        nQVELX100::tAnalogTriggerSource channel;
        channel.range = nQVELX100::f64kInterval(-10, 10);
        nQVELX100::tAnalogTriggerSource* record = &channel;
        using tOperation = std::function<void(nQSTAT100::tStatus2&)>;
        // These lambdas capture the locals above, so they need std::function where expectRefused
        // gets by with function pointers.
        const tOperation operations[] = {
            [&](auto& s) { EXPECT_FALSE(subExpert.isDedicatedSource(source, s)); },
            [&](auto& s) { subExpert.configureSource(source, coupling, trigger, record, s); },
            [&](auto& s) {
                subExpert.configureLevelAndHysteresis(10093, level, hysteresis, channel, trigger,
                                                      s);
            },
            [&](auto& s) {
                subExpert.configureWindow(10199, level, hysteresis, channel, trigger, s);
            },
            [&](auto& s) { subExpert.updateSettings(s); },
            [&](auto& s) { subExpert.addCommitControlOperations(mAdder, s); },
            [&](auto& s) { subExpert.addUncommitControlOperations(mAdder, s); },
        };
        for (std::size_t i = 0; i < std::size(operations); ++i) {
            SCOPED_TRACE(i);
            nQSTAT100::tStatus2 later;
            operations[i](later);
            EXPECT_EQ(later.code, kErrNotInitialized);
            EXPECT_STREQ(later.getSourceFile(), "qmiox/tAnalogTriggerSubExpert");
            EXPECT_EQ(later.getLine(), tAnalogTriggerSubExpert::kLineNotInitialized);
        }
        EXPECT_EQ(subExpert.getClaimedMode().getOwner(), nullptr);
        EXPECT_TRUE(mAdder.items.empty());
        EXPECT_TRUE(mFacade.calls().empty());
    }
}

}  // namespace

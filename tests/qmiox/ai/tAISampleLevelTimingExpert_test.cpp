// The AI sample-level timing expert as far as it is built: its timing-base part, initialized
// once, its synchronisation strategies and its casts.
#include "qmiox/ai/tAISampleLevelTimingExpert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qrtx2/testing.h"
#include "support/tAITaskDriver.h"

namespace {

using nQVELX100::tAISampleLevelTimingExpert;
using nQVELX100::tAITimingExpert;

class tNameAdder : public nQEXP200::iItemAdder<std::string> {
  public:
    void add(const std::string& item, nQSTAT100::tStatus2&) override { items.push_back(item); }
    std::vector<std::string> items;
};

class AISampleLevelTiming
    : public nQVELRU_TEST::tAIBoardFixture,
      public ::testing::WithParamInterface<const nQVELRLP100::tDeviceModelRecord*> {
  protected:
    void SetUp() override {
        tAIBoardFixture::SetUp();
        setUpBoard(GetParam());
        mExpert = nQVELRU_TEST::newByName<tAITimingExpert>(tAISampleLevelTimingExpert::kClassName);
        ASSERT_NE(mExpert, nullptr);
    }
    void TearDown() override {
        mExpert.reset();
        mStatus = nQSTAT100::tStatus2();
        tAIBoardFixture::TearDown();
    }
    void initialize(nQSTAT100::tStatus2& status) {
        mExpert->initialize(&mFacade, device(), &mUtilities, nQVELRU_TEST::kAIDev1, GetParam(),
                            status);
    }

    nQRTX220::testing::tScriptedTerminalUtilities mUtilities;
    nQVELRU_TEST::tByClassPtr<tAITimingExpert> mExpert;
};

INSTANTIATE_TEST_SUITE_P(Boards, AISampleLevelTiming,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable));

TEST_P(AISampleLevelTiming, InitializesItsTimingBaseOnceAndReleasesTheStoreReference) {
    nQSTAT100::tStatus2 before;
    nQEXP200::tAttribute<nQVELX100::tTimingExpert::tName>* start = nullptr;
    EXPECT_FALSE(mExpert->needsSubsystemStart(before));
    EXPECT_EQ(before.code, -50004);
    EXPECT_EQ(before.getLine(), tAISampleLevelTimingExpert::kNotInitializedLine);

    initialize(mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(mExpert->getDeviceModelRecord(), GetParam());
    EXPECT_EQ(mExpert->getDevice(), nQVELRU_TEST::kAIDev1);
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
    nQSTAT100::tStatus2 again;
    initialize(again);
    EXPECT_EQ(again.code, -50150);
    EXPECT_EQ(again.getLine(), tAISampleLevelTimingExpert::kSecondInitializeLine);

    // No trigger experts yet: every answer is null.
    nQEXP200::tAttribute<nQVELX100::tTimingExpert::tName> stray(6226);
    start = &stray;
    auto* reference = &stray;
    auto* pause = &stray;
    mExpert->getAnalogTriggerSourceAttributes(&start, &reference, &pause, mStatus);
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(reference, nullptr);
    EXPECT_EQ(pause, nullptr);
    // What needs the expert's own attributes and settings is not there yet.
    mExpert->commitTimingSettings(0, 0, mStatus);
    EXPECT_EQ(mStatus.code, -50150);
    EXPECT_EQ(mStatus.getLine(), tAISampleLevelTimingExpert::kNotBuiltLine);
}

TEST_P(AISampleLevelTiming, SupportsTheSyncStrategiesOfItsTimingEngine) {
    initialize(mStatus);
    auto* strategies = nQOBJ100::checkedCast<nQEXP200::iSupportedSyncStrategies>(
        static_cast<nQOBJ100::tObject*>(mExpert.get()));
    ASSERT_NE(strategies, nullptr);
    tNameAdder adder;
    strategies->addSupportedSyncStrategies(adder, mStatus);
    const bool newer = GetParam()->engineTag == nQVELRLP100::kEngineTagDravik;
    EXPECT_EQ(adder.items,
              (std::vector<std::string>{newer ? "nQSYNC100::tReferenceClockSyncStrategy"
                                              : "nQSYNC100::tMasterTimebaseSyncStrategy",
                                        "nQSYNC100::tMixedSyncStrategy"}));
    EXPECT_TRUE(mExpert->isTimedSampling(10388));
    EXPECT_FALSE(mExpert->isTimedSampling(10390));
    EXPECT_NE(nQOBJ100::checkedCast<nQEXP200::iTimingExpert>(
                  static_cast<nQOBJ100::tObject*>(mExpert.get())),
              nullptr);
}

}  // namespace

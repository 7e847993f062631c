// The dummy AI calibration-data retriever: the nominal scaling, and what initialize keeps.
#include "qmiox/ai/tDummyAICalibrationDataRetriever.h"

#include <gtest/gtest.h>

#include "support/tAITaskDriver.h"

namespace {

using nQVELX100::tDummyAICalibrationDataRetriever;

class DummyAIRetriever : public nQVELRU_TEST::tAIBoardFixture {
  protected:
    void SetUp() override {
        tAIBoardFixture::SetUp();
        // The first board of the table is set up before the retriever is created; the second test
        // passes that same record as its first model.
        setUpBoard(nQVELRLP100::kDeviceModelTable[0]);
        mRetriever = nQVELRU_TEST::newByName<tDummyAICalibrationDataRetriever>(
            tDummyAICalibrationDataRetriever::kClassName);
        ASSERT_NE(mRetriever, nullptr);
    }
    void TearDown() override {
        mRetriever.reset();
        // Tests end with error codes in mStatus, so it is replaced before the base teardown.
        mStatus = nQSTAT100::tStatus2();
        tAIBoardFixture::TearDown();
    }
    nQVELRU_TEST::tByClassPtr<tDummyAICalibrationDataRetriever> mRetriever;
};

TEST_F(DummyAIRetriever, AppendsTheNominalOffsetThenGain) {
    mRetriever->nominalGain = 3.05e-4;
    mRetriever->nominalOffset = -0.25;
    // The 7.0 already present must stay in front, which shows that the call appends and does not
    // replace.
    std::vector<double> coefficients{7.0};
    mRetriever->getScalingCoefficients(coefficients, nullptr, 1, u"Dev1/ai0", mStatus);
    EXPECT_EQ(coefficients, (std::vector<double>{7.0, -0.25, 3.05e-4}));
    nQSTAT100::tStatus2 failed;
    // With an error already in the status the call must add nothing, so the size stays 3.
    failed.code = -1;
    mRetriever->getScalingCoefficients(coefficients, nullptr, 1, u"Dev1/ai0", failed);
    EXPECT_EQ(coefficients.size(), 3u);
}

TEST_F(DummyAIRetriever, KeepsTheFirstModelAndChecksTheStoreAnswers) {
    const auto* first = nQVELRLP100::kDeviceModelTable[0];
    mRetriever->initialize(device(), nullptr, mStatus);
    EXPECT_EQ(mStatus.code, -50150);
    // The exact source line is checked, so moving that check in the implementation means changing
    // this number.
    EXPECT_EQ(mStatus.getLine(), 41u);
    EXPECT_STREQ(mStatus.getSourceFile(), "qmiox/ai/tDummyAICalibrationDataRetriever");

    mStatus = nQSTAT100::tStatus2();
    mRetriever->initialize(device(), first, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    // A different model on a second call must not replace the first.
    mRetriever->initialize(device(), nQVELRLP100::kDeviceModelTable[1], mStatus);
    EXPECT_EQ(mRetriever->getDeviceModelRecord(), first);

    mRetriever->initialize(nCFGDB::IcfgdbObjectEZPtr(), first, mStatus);
    EXPECT_EQ(mStatus.code, -50004);
    mStatus = nQSTAT100::tStatus2();
    // The failed property read must surface as -50401, even on a retriever initialized before.
    nCFGDB::testing::failU32Property(mDeviceObject, 0x58C00025, static_cast<HRESULT>(0x80040309u));
    mRetriever->initialize(device(), first, mStatus);
    EXPECT_EQ(mStatus.code, -50401);
    // Counted while the retriever is still alive, so it may keep no store reference after
    // successful or failed calls.
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
}

}  // namespace

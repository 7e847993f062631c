// The AI device expert's data paths: what the immediate, kernel-buffer and DMA paths fill and
// commit, the paths they withdraw, their reports, and the reader's wait.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "qbuf/testing.h"
#include "qexp/testing.h"
#include "qhost/testing.h"
#include "qmiox/ai/tAIDeviceExpert.h"
#include "qmiox/tWaitForNextSampleClockExpert.h"
#include "qrtx2/testing.h"
#include "support/modelNamed.h"
#include "support/tAIChannelFixture.h"
#include "support/tAITaskDriver.h"
#include "support/tTimingTestFixture.h"

namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::tAIBufferedPathFigures;
using nQVELX100::tAIDeviceExpert;
using tCall = nQRTX220::testing::tCall;

constexpr uint32_t kNewline = 0xFFFFFFFFu;

class AIDataPaths : public nQVELRU_TEST::tAIBoardFixture {
  protected:
    void TearDown() override {
        mExpert.reset();
        mStatus.clear();
        tAIBoardFixture::TearDown();
    }
    void setUp(const tDeviceModelRecord& model) {
        setUpBoard(&model);
        mExpert = nQVELRU_TEST::newByName<tAIDeviceExpert>(tAIDeviceExpert::kClassName);
        ASSERT_NE(mExpert, nullptr);
        mExpert->initialize(mFacade, device(), mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }
    void setUp(const char* model) { setUp(nQVELRU_TEST::modelNamed(model)); }
    uint32_t immediate(uint32_t value6284 = 0, uint32_t dma = 0, bool timed = false,
                       bool singlePoint = false, uint32_t linked = 0xFFFFFFFF,
                       uint32_t linkKind = 0) {
        nQVELX100::f64k rate;
        if (timed) rate = 1000.0;
        return mExpert->fillImmediatePath(value6284, dma, 4, timed ? 10388 : 10390, timed,
                                          singlePoint, rate, linked, linkKind, mLinkedDMA, mStatus);
    }
    // The runtime's calls for one id, in order, with their links-modified flags.
    std::vector<std::pair<tCall, uint32_t>> callsFor(uint32_t id) {
        std::vector<std::pair<tCall, uint32_t>> out;
        for (const auto& call : mFacade.runtime().calls())
            if (call.primitiveID == id &&
                (call.call == tCall::kAdd || call.call == tCall::kUpdate ||
                 call.call == tCall::kRemove))
                out.emplace_back(call.call, call.linksModified);
        return out;
    }
    // The ids that are added and not removed.
    std::vector<uint32_t> committed() {
        std::vector<uint32_t> ids;
        auto& e = *mExpert;
        for (auto* manager :
             {&e.immediateTap, &e.immediateDMATap, &e.userImmediateTap, &e.userImmediateDMATap})
            if (manager->committed) ids.push_back(manager->primitiveID);
        if (e.interruptTap.committed) ids.push_back(e.interruptTap.primitiveID);
        if (e.dmaTap.committed) ids.push_back(e.dmaTap.primitiveID);
        if (e.userModeStream.committed) ids.push_back(e.userModeStream.primitiveID);
        if (e.kernelModeStream.committed) ids.push_back(e.kernelModeStream.primitiveID);
        return ids;
    }
    nQBUFX100::testing::tDMAExpertRecord& dmaRecord() {
        return *nQBUFX100::testing::recordOf(mExpert->getDMAInputExpert());
    }
    nQEXP200::tAttribute<uint32_t>& timingU32(nQATTR100::tAttributeID id) {
        return dynamic_cast<nQEXP200::tAttribute<uint32_t>&>(
            *mExpert->getTimingExpert()->queryTimingAttributePtr(id, mStatus));
    }

    nQVELRU_TEST::tByClassPtr<tAIDeviceExpert> mExpert;
    uint32_t mLinkedDMA = 99;
};

// ---- the immediate path -------------------------------------------------------------------

class OnDemandOnEveryBoard : public AIDataPaths,
                             public ::testing::WithParamInterface<const tDeviceModelRecord*> {};

TEST_P(OnDemandOnEveryBoard, ReadsTheFIFOOnRequestWithTheBoardsWords) {
    setUp(*GetParam());
    const uint32_t reader = immediate();
    ASSERT_EQ(mStatus.code, 0);
    auto& e = *mExpert;
    EXPECT_EQ(reader, e.immediateTap.primitiveID);
    EXPECT_EQ(committed(), std::vector<uint32_t>{e.immediateTap.primitiveID});
    const auto& tap = e.immediateTap.settings;
    EXPECT_EQ(tap.untimedFlag, 1u);
    const std::string name = GetParam()->modelName;
    const std::map<std::string, uint32_t> kExtra = {
        {"PCI-Z820", 3}, {"PCI-Z822", 3}, {"PCI-Z840", 2}, {"PXI-Z840", 2}};
    const auto extra = kExtra.find(name);
    if (extra != kExtra.end()) {
        EXPECT_EQ(tap.modelValueA, 0u);
        EXPECT_EQ(tap.modelValueB, extra->second);
        EXPECT_EQ(tap.modelLastIndexA, 0u);
    } else {
        EXPECT_EQ(tap.modelLastIndexA, 1u);  // the second table's word less 1
        EXPECT_EQ(tap.modelLastIndexB, 1u);
    }
    EXPECT_EQ(tap.modelValid, 1u);
    EXPECT_EQ(tap.samplePeriod.high, 0u);
    EXPECT_EQ(tap.samplePeriod.low, 0u);
    EXPECT_EQ(tap.attribute8754Code, 1u);
    EXPECT_EQ(e.waitMode().peekCoercedValue(), 12524);
    EXPECT_EQ(tap.scanSizeInBytes, 4u);
    EXPECT_EQ(tap.linkedPrimitiveID, 0xFFFFFFFFu);
    EXPECT_EQ(mLinkedDMA, 0u);
    EXPECT_EQ(e.deviceFIFO.committed, 1u);
    EXPECT_EQ(e.deviceFIFO.settings.transferKind, 0u);
    EXPECT_EQ(e.getTerminal().getEnvironment().getKind(), 2u);
    EXPECT_EQ(e.getTerminal().getPrimitiveID(), reader);
    EXPECT_EQ(e.getTerminal().getRawDataWidth(), 4u);
    EXPECT_EQ(e.getTerminal().getStreamFlavor(), e.getInputStreamFlavor());
}

INSTANTIATE_TEST_SUITE_P(AllBoards, OnDemandOnEveryBoard,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable),
                         nQVELRU_TEST::boardName);

TEST_F(AIDataPaths, AUserTapServesForANonZero6284UnlessTheRuntimeIsRemote) {
    setUp("PCI-Z840");
    auto& e = *mExpert;
    uint32_t reader = immediate(1);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(reader, e.userImmediateTap.primitiveID);
    EXPECT_EQ(e.userImmediateTap.settings.scanSizeInBytes, 4u);
    EXPECT_EQ(e.userImmediateTap.settings.untimedFlag, 1u);
    EXPECT_EQ(e.immediateTap.settings.readerProcessID, 4242u);
    EXPECT_EQ(e.getTerminal().getEnvironment().getKind(), 1u);
    EXPECT_EQ(committed(),
              (std::vector<uint32_t>{e.immediateTap.primitiveID, e.userImmediateTap.primitiveID}));

    mFacade.runtime().setRemote(1, u"far");
    reader = immediate(1);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(reader, e.immediateTap.primitiveID);
    EXPECT_EQ(callsFor(e.userImmediateTap.primitiveID).back().first, tCall::kRemove);
    EXPECT_EQ(committed(), std::vector<uint32_t>{e.immediateTap.primitiveID});
    EXPECT_EQ(e.getTerminal().getEnvironment().getKind(), 2u);
}

TEST_F(AIDataPaths, TheDMAFormNeedsTimingAndTakesItsOwnUserTap) {
    setUp("PCI-Z840");
    auto& e = *mExpert;
    immediate(0, 1, false);
    EXPECT_EQ(mStatus.code, -200734);
    EXPECT_EQ(mStatus.getLine(), tAIDeviceExpert::kImmediateDMANotTimedLine);
    EXPECT_TRUE(committed().empty());
    mStatus.clear();
    const uint32_t reader = immediate(0, 1, true, false, 7, 2);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(reader, e.userImmediateDMATap.primitiveID);
    EXPECT_EQ(mLinkedDMA, 1u);
    EXPECT_EQ(e.immediateDMATap.settings.untimedFlag, 0u);
    EXPECT_EQ(e.immediateDMATap.settings.modelValid, 1u);  // 4-byte transfers of 2-byte samples
    // 1 / 1000 s in 64.64 on the reader.
    EXPECT_EQ(e.userImmediateDMATap.settings.samplePeriod.high, 0u);
    EXPECT_EQ(e.userImmediateDMATap.settings.samplePeriod.low, 18446744073709552ull);
}

TEST_F(AIDataPaths, ALinkChangeIsCommittedWithLinksModified) {
    setUp("PCI-Z840");
    auto& e = *mExpert;
    immediate(0, 0, true, false, 7, 2);
    immediate(0, 0, true, false, 7, 2);
    immediate(0, 0, true, false, 8, 2);
    immediate(0, 0, true, false, 0xFFFFFFFF, 0);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(
        callsFor(e.immediateTap.primitiveID),
        (std::vector<std::pair<tCall, uint32_t>>{
            {tCall::kAdd, 0}, {tCall::kUpdate, 0}, {tCall::kUpdate, 1}, {tCall::kUpdate, 1}}));
    EXPECT_EQ(e.immediateTap.settings.linkedPrimitiveID, 0xFFFFFFFFu);
    EXPECT_EQ(e.getLastLinkedPrimitiveID(), 0xFFFFFFFFu);
}

TEST_F(AIDataPaths, SinglePointRaises8941AndCommitsTheWaitForNextSampleClock) {
    setUp("PCI-Z880");
    auto& e = *mExpert;
    timingU32(8941).setCoercedValue(5, mStatus);
    timingU32(8942).setCoercedValue(33, mStatus);
    e.attribute8985().setCoercedValue(1, mStatus);
    immediate(0, 0, true, true);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(timingU32(8941).peekCoercedValue(), 10u);
    const auto& tap = e.immediateTap.settings;
    EXPECT_EQ(tap.usesWaitForNextSampleClock, 1u);
    EXPECT_EQ(tap.modelValid, 0u);
    EXPECT_EQ(tap.attribute8941Value, 10u);
    EXPECT_EQ(tap.attribute8942Value, 33u);
    EXPECT_EQ(tap.attribute8985Flag, 1u);
    EXPECT_EQ(tap.attribute8754Code, 2u);
    EXPECT_EQ(e.waitMode().peekCoercedValue(), 12523);
    const auto& wait = e.waitForNextSampleClock.settings;
    EXPECT_EQ(wait.attribute8941Value, 10u);
    EXPECT_EQ(wait.attribute8942Value, 33);
    EXPECT_EQ(callsFor(e.waitForNextSampleClock.primitiveID),
              (std::vector<std::pair<tCall, uint32_t>>{{tCall::kAdd, 0}}));
    auto* expert = e.getWaitForNextSampleClockExpert();
    ASSERT_NE(expert, nullptr);
    immediate(0, 0, true, true);
    EXPECT_EQ(e.getWaitForNextSampleClockExpert(), expert);  // made once
    EXPECT_EQ(callsFor(e.waitForNextSampleClock.primitiveID).size(), 2u);
}

TEST_F(AIDataPaths, APollingWaitTheSampleClockCannotGiveIsRefusedOnlyWhenRequested) {
    setUp("PCI-Z880");
    auto& e = *mExpert;
    e.waitMode().setDefault(12523, mStatus);
    e.waitMode().setState(nQEXP200::iAttribute::kStateRequested);
    dynamic_cast<nQEXP200::tAttribute<int32_t>&>(
        *e.getTimingExpert()->queryTimingAttributePtr(8943, mStatus))
        .setCoercedValue(12525, mStatus);
    immediate(0, 0, true, true);
    EXPECT_EQ(mStatus.code, -200989);
    EXPECT_EQ(mStatus.getLine(), tAIDeviceExpert::kSinglePointWaitModeLine);
    EXPECT_EQ(nQVELRU_TEST::reportLayout(mStatus), (std::vector<uint32_t>{166, 83, 166, 83}));
    EXPECT_TRUE(committed().empty());
    mStatus.clear();
    e.waitMode().setState(nQEXP200::iAttribute::kStateUserSet);
    immediate(0, 0, true, true);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(e.waitMode().peekCoercedValue(), 12524);
    EXPECT_EQ(e.waitForNextSampleClock.settings.waitModeCode, 2);
}

TEST(AISleepTime, IsWholeMillisecondsWithinThirtyTwoBits) {
    const std::pair<double, uint32_t> cases[] = {
        {1.5, 1500},       {0.0004, 0},
        {-2.0, 0},         {std::numeric_limits<double>::quiet_NaN(), 0},
        {5e6, 0xFFFFFFFF}, {std::numeric_limits<double>::infinity(), 0xFFFFFFFF},
    };
    for (const auto& [seconds, milliseconds] : cases)
        EXPECT_EQ(nQVELX100::sleepTimeMilliseconds(seconds), milliseconds) << seconds;
}

}  // namespace

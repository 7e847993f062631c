// The AI channel expert as far as it is built: its own attributes, what it takes from the
// first channel and the model, and its answers along the chain.
#include "qmiox/ai/tAIChannelExpert.h"

#include <gtest/gtest.h>

#include "qsig/testing.h"
#include "support/tAITaskDriver.h"
#include "support/tChannelChain.h"

namespace {

using nQVELX100::tAIChannelExpert;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

class AIChannel : public nQVELRU_TEST::tAIBoardFixture,
                  public ::testing::WithParamInterface<const nQVELRLP100::tDeviceModelRecord*> {
  protected:
    void TearDown() override {
        mStatus = nQSTAT100::tStatus2();
        tAIBoardFixture::TearDown();
    }
    std::unique_ptr<tAIChannelExpert> make(const char16_t* name, tAIChannelExpert* first,
                                           nQEXP200::iChannelExpert* parent = nullptr) {
        return std::make_unique<tAIChannelExpert>(mFacade, nullptr, parent, first, tName(name),
                                                  mPhysical, GetParam(), nullptr, 1, &mIdentifier,
                                                  mStatus);
    }
    nQEXP200::tPhysicalChannelConfiguration mPhysical{{tName(u"Dev1/ai0")}};
    tName mIdentifier{u"Dev1"};
};

INSTANTIATE_TEST_SUITE_P(Boards, AIChannel, ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable));

TEST_P(AIChannel, TakesTheFirstChannelsSharedTransferValuesAndTheModelsJustification) {
    auto first = make(u"a", nullptr);
    ASSERT_EQ(mStatus.code, 0);
    first->transferMechanism().setCoercedValue(10204, mStatus);
    first->attribute6284().setCoercedValue(1, mStatus);
    first->transferCondition().setCoercedValue(10241, mStatus);
    auto second = make(u"b", first.get());
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(second->transferMechanism().peekCoercedValue(), 10204);
    EXPECT_EQ(second->attribute6284().peekCoercedValue(), 1u);
    EXPECT_EQ(second->transferCondition().peekCoercedValue(), 10241);
    EXPECT_EQ(second->getDeviceFlag(), 1u);
    EXPECT_EQ(second->getPhysicalChannelName(), tName(u"Dev1/ai0"));
    // 14-bit samples left-justified in 16 bits on Z872 and Z874 only.
    const std::string name = GetParam()->modelName;
    const bool leftJustified =
        name.find("Z872") != std::string::npos || name.find("Z874") != std::string::npos;
    EXPECT_EQ(second->getJustificationFactor(), leftJustified ? 4.0 : 1.0);
    EXPECT_EQ(second->getJustificationActive(), leftJustified ? 1u : 0u);
}

TEST_P(AIChannel, AnswersItsAttributesAndSendsTheRestToItsParent) {
    nQVELRU_TEST::tLinearScalingChannelExpert parent("parent", nullptr, 1.0, 0.0);
    nQEXP200::tAttribute<uint32_t> parentsOwn(6273);
    parent.attributes.add(parentsOwn);
    auto channel = make(u"a", nullptr, &parent);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(channel->queryChannelAttributePtr(6177, mStatus), &channel->transferMechanism());
    EXPECT_EQ(channel->queryChannelAttributePtr(8552, mStatus), &channel->scanTime());
    EXPECT_EQ(channel->queryChannelAttributePtr(6273, mStatus), &parentsOwn);
    // 8972 is the channel's own only where the model has a custom threshold.
    nQEXP200::iAttribute* threshold = channel->queryChannelAttributePtr(8972, mStatus);
    if (GetParam()->analogInput->options->customThresholdFlag != 0)
        EXPECT_EQ(threshold, &channel->fifoThreshold());
    else
        EXPECT_EQ(threshold, nullptr);
    EXPECT_EQ(mStatus.code, 0);
}

TEST_P(AIChannel, MakesEachProtocolOnceAndRefusesABrokenName) {
    auto channel = make(u"a", nullptr);
    const auto& trackHold = nQSIG100::iTrackHoldProtocol::getInterfaceClass();
    nQOBJ100::tObject* first = channel->queryChannelExpertInterface(trackHold, mStatus);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(channel->queryChannelExpertInterface(trackHold, mStatus), first);
    EXPECT_EQ(nQSIG100::testing::liveObjects(), 1);
    channel.reset();
    EXPECT_EQ(nQSIG100::testing::liveObjects(), 0);

    tName broken(u"b");
    nQSTR100::testing::forceAllocationFailed(broken);
    auto refused =
        std::make_unique<tAIChannelExpert>(mFacade, nullptr, nullptr, nullptr, broken, mPhysical,
                                           GetParam(), nullptr, 0, &mIdentifier, mStatus);
    EXPECT_EQ(mStatus.code, -50352);
}

}  // namespace

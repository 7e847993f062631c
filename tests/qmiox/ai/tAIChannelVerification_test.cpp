// The AI channel's compile record on every board, the checks of the values its channels share
// with the first one (conflicts with their lines and items, requested flags, inactive channels,
// the FIFO depth of the custom-threshold boards), the auto-zero code, the scan time offset
// through a committal strategy, and whether two channels may share one front end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qsig/tSynchronousScanningMaster.h"
#include "qsig/testing.h"
#include "support/modelNamed.h"
#include "support/tAIChannelFixture.h"
#include "support/tAIChannelRecords.h"

namespace {

using nQVELRLP100::kDeviceModelTable;
using nQVELRLP100::tDeviceModelRecord;
using nQVELRU_TEST::modelNamed;
using nQVELRU_TEST::reportLayout;
using nQVELX100::tAIChannelCompileRecord;
using nQVELX100::tAIChannelExpert;
using nQVELX100::tAIChannelSharedValues;

// Marks a line break in the lists from reportLayout, where the other entries are item kinds.
constexpr uint32_t kNewline = 0xFFFFFFFFu;

class VerificationOnEveryBoard : public nQVELRU_TEST::tAIChannelFixture,
                                 public ::testing::WithParamInterface<const tDeviceModelRecord*> {};

// Compiles one channel per board and compares the record with what the channel's own parts answer
// when asked directly, so the expectations follow each board's model without a table in the test.
TEST_P(VerificationOnEveryBoard, CompilesTheFrontEndRecord) {
    auto channel = make(GetParam(), u"ai1");
    ASSERT_EQ(mStatus.code, 0);
    tAIChannelCompileRecord record;
    // A marker value: the front ends here have no resistance part, so finding 77 afterwards shows
    // that compileChannel left the field alone.
    record.resistanceConfiguration = 77;
    tAIChannelSharedValues shared;
    // Overwritten: no channel below this one offers a scaler.
    nQEXP200::iChannelExpertScaler* scaler =
        static_cast<nQEXP200::iChannelExpertScaler*>(channel.get());
    nQVELX100::f64kInterval interval;
    // Start values that the compile has to replace; an output that was never written would still
    // read 99.
    uint32_t third = 99, coupling = 99;
    const nQVELR100::tScaledRange* range = nullptr;
    channel->compileChannel(record, shared, &scaler, &interval, &third, &coupling, &range, mStatus);
    ASSERT_EQ(mStatus.code, 0);

    const auto* descriptor = channel->terminal().getPhysicalTerminalRecord();
    uint32_t positive = 269, negative = 269, expectedThird = 0;
    // Asks the terminal for its codes independently of the compile. The negative and third codes
    // are checked against this answer, the positive one against the channel number in the
    // terminal's descriptor.
    channel->terminal().getInputCodes(tName(u"ai1"), positive, negative, expectedThird, mStatus);
    EXPECT_EQ(record.positiveInputCode, descriptor->channelNumber);
    EXPECT_EQ(record.negativeInputCode, negative);
    EXPECT_EQ(record.thirdInputCode, expectedThird);
    EXPECT_EQ(third, expectedThird);
    ASSERT_NE(record.inputRange, nullptr);
    EXPECT_EQ(record.inputRange, channel->interval().getSelectedRange());
    // Both the record and the optional output hold the selected range itself, compared by address,
    // so neither may be replaced by an equal copy.
    EXPECT_EQ(range, record.inputRange);
    EXPECT_EQ(interval.upper.value, channel->interval().rangeHigh().peekCoercedValue());
    EXPECT_EQ(scaler, nullptr);
    EXPECT_EQ(record.couplingCode, 0u);  // DC
    // The same DC coupling appears in two forms: the record carries the code 0, the optional
    // output the attribute value 10050.
    EXPECT_EQ(coupling, 10050u);
    EXPECT_EQ(record.autoZeroCode, 0u);
    EXPECT_EQ(record.bridgeConfigurationCode, 4u);
    EXPECT_EQ(record.shuntValue, 0u);
    EXPECT_EQ(record.shuntFlag, 0u);
    // The reference is taken before the scaling chooses: the block {0, 0 V} of every board.
    EXPECT_EQ(record.excitation, &nQVELRLP100::kInitialExcitationRecord);
    EXPECT_EQ(channel->excitation().getChosenRecord(), &nQVELRLP100::kNoExcitationRecord);
    EXPECT_EQ(record.measurementTypeCode, channel->terminal().getMeasurementTypeCode(mStatus));
    EXPECT_EQ(record.resistanceConfiguration, 77u);  // no resistance front end
    EXPECT_EQ(channel->getNoInputFlag(), 0u);
    // Cleared by the first active channel. The next channel compiled with the same shared values
    // is then compared with them instead of setting them.
    EXPECT_EQ(shared.firstChannel, 0u);
    EXPECT_EQ(shared.terminal, tName(u"_external_channel"));
    for (nQATTR100::tAttributeID id : {6177u, 100u, 6110u, 6132u, 4247u, 8552u})
        EXPECT_EQ(dynamic_cast<nQEXP200::tAttributeBase*>(
                      channel->attributeMap().getAttributePtr(id, mStatus))
                      ->getChangeWord(),
                  1)
            << id;
}

INSTANTIATE_TEST_SUITE_P(AllBoards, VerificationOnEveryBoard,
                         ::testing::ValuesIn(kDeviceModelTable), nQVELRU_TEST::boardName);

// ---- values the channels share ----------------------------------------------------------------

class SharedValues : public nQVELRU_TEST::tAIChannelFixture {
  protected:
    // The compile record is new each time, but mShared carries over, so the order of the calls
    // decides which channel sets the values and which ones are compared.
    void compile(tAIChannelExpert& channel) {
        tAIChannelCompileRecord record;
        channel.compileChannel(record, mShared, nullptr, nullptr, nullptr, nullptr, nullptr,
                               mStatus);
    }
    tAIChannelSharedValues mShared;
};

// The line in the status tells which comparison failed, so each attribute is tested with its own
// line and not just with the common code -200106.
TEST_F(SharedValues, ALaterChannelThatDiffersIsNamedWithTheAttribute) {
    struct tCase {
        nQATTR100::tAttributeID id;
        uint32_t line;
    };
    for (const tCase& c : {tCase{6177, 683}, tCase{6284, 695}, tCase{6283, 711}}) {
        // Resets the shared values, which makes the next compiled channel the first one again.
        // Otherwise it would be compared with the channels of the previous case.
        mShared = {};
        auto first = make(&modelNamed("PCI-Z820"), u"ai0", nullptr, u"first");
        auto second = make(&modelNamed("PCI-Z820"), u"ai1", nullptr, u"second");
        compile(*first);
        ASSERT_EQ(mStatus.code, 0);
        auto* attribute = second->attributeMap().getAttributePtr(c.id, mStatus);
        // Attribute 6284 holds a uint32_t and the other two an int32_t. The cast must name the
        // exact type, since dynamic_cast gives null for the wrong one.
        if (c.id == 6284)
            dynamic_cast<nQEXP200::tAttribute<uint32_t>*>(attribute)->setCoercedValue(5, mStatus);
        else
            dynamic_cast<nQEXP200::tAttribute<int32_t>*>(attribute)->setCoercedValue(12345,
                                                                                     mStatus);
        // Only the second channel is marked as requested, so a flag found set below can only have
        // come from the compile that failed.
        dynamic_cast<nQEXP200::tAttributeBase*>(attribute)->setState(
            nQEXP200::iAttribute::kStateRequested);
        compile(*second);
        EXPECT_EQ(mStatus.code, -200106) << c.id;
        EXPECT_EQ(mStatus.getLine(), c.line);
        EXPECT_STREQ(mStatus.getSourceFile(), "tAIChannelExpert");
        EXPECT_EQ(reportLayout(mStatus), (std::vector<uint32_t>{43, 83, kNewline, 0})) << c.id;
        // The requested flag of the failing attribute is set before it is compared.
        const uint32_t flags[] = {mShared.transferMechanismRequested,
                                  mShared.attribute6284Requested,
                                  mShared.transferConditionRequested};
        // Picks the flag that belongs to the case: 6177 takes index 0, 6284 index 1 and 6283 falls
        // through to index 2.
        EXPECT_EQ(flags[c.id == 6177 ? 0 : c.id == 6284 ? 1 : 2], 1u) << c.id;
        mStatus.clear();
    }
}

TEST_F(SharedValues, AnInactiveChannelIsSkippedAndRequestedFlagsAreORed) {
    const auto* model = &modelNamed("PCI-Z890");
    auto inactive = make(model, u"ai0");
    auto first = make(model, u"ai1");
    auto second = make(model, u"ai2");
    inactive->attributeMap().getAttributePtr(8586, mStatus);
    // A 0 in attribute 8586 makes the channel inactive; this is what keeps it out of the shared
    // values.
    dynamic_cast<nQEXP200::tAttribute<uint32_t>*>(
        inactive->attributeMap().getAttributePtr(8586, mStatus))
        ->setCoercedValue(0, mStatus);
    // Differs from the others, but takes no part.
    inactive->transferCondition().setCoercedValue(
        static_cast<nQATTR100::tInputDataTransferCondition>(4242), mStatus);
    compile(*inactive);
    ASSERT_EQ(mStatus.code, 0);
    // Still set after the inactive channel, so the next compiled channel counts as the first and
    // supplies the values.
    EXPECT_EQ(mShared.firstChannel, 1u);

    const int32_t mechanism = first->transferMechanism().peekCoercedValue();
    // A user-set value counts as requested just like one in the requested state. The value itself
    // is not touched, so both channels still agree on it.
    first->transferMechanism().setState(nQEXP200::iAttribute::kStateUserSet);
    compile(*first);
    second->attribute6284().setState(nQEXP200::iAttribute::kStateRequested);
    compile(*second);
    ASSERT_EQ(mStatus.code, 0);
    // The flags collect over the channels: the mechanism was requested by the first, 6284 by the
    // second, and compiling the second does not clear what the first left. The two that nobody
    // requested stay 0.
    EXPECT_EQ(mShared.transferMechanism, static_cast<uint32_t>(mechanism));
    EXPECT_EQ(mShared.transferMechanismRequested, 1u);
    EXPECT_EQ(mShared.attribute6284Requested, 1u);
    EXPECT_EQ(mShared.transferConditionRequested, 0u);
    EXPECT_EQ(mShared.fifoThresholdRequested, 0u);
}

TEST_F(SharedValues, TheFirstFIFOThresholdMayFillTheFIFOButNotMore) {
    for (const auto& [name, depth] : {std::pair{"PCI-Z880", 2040u}, std::pair{"PCI-Z890", 8190u},
                                      std::pair{"PXIe-Z866", 16382u}}) {
        // Tries the limit and one past it: on the first board 2040 is accepted and 2041 refused.
        for (const uint32_t threshold : {depth, depth + 1}) {
            mShared = {};
            auto channel = make(&modelNamed(name));
            channel->fifoThreshold().setCoercedValue(threshold, mStatus);
            channel->fifoThreshold().setState(nQEXP200::iAttribute::kStateUserSet);
            compile(*channel);
            // The threshold and its flag are stored before the depth check, so they are present
            // for the refused value too.
            EXPECT_EQ(mShared.fifoThresholdRequested, 1u);
            EXPECT_EQ(mShared.fifoThreshold, threshold);
            if (threshold == depth) {
                EXPECT_EQ(mStatus.code, 0) << name;
                continue;
            }
            EXPECT_EQ(mStatus.code, -200077) << name;
            EXPECT_EQ(mStatus.getLine(), 753u);
            EXPECT_EQ(reportLayout(mStatus), (std::vector<uint32_t>{0, 43, 36, 115})) << name;
            mStatus.clear();
        }
    }
    // Without the custom threshold 8972 is neither compared nor asked for.
    mShared = {};
    auto first = make(&modelNamed("PCI-Z820"), u"ai0");
    auto second = make(&modelNamed("PCI-Z820"), u"ai1");
    compile(*first);
    // 100000 differs from the first channel's threshold and is larger than the depths above, so
    // either check would fail if it were made on this board.
    second->fifoThreshold().setCoercedValue(100000, mStatus);
    second->fifoThreshold().setState(nQEXP200::iAttribute::kStateUserSet);
    compile(*second);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(mShared.fifoThresholdRequested, 0u);
}

TEST_F(SharedValues, ALaterFIFOThresholdMustEqualTheFirst) {
    auto first = make(&modelNamed("PCI-Z890"), u"ai0");
    auto second = make(&modelNamed("PCI-Z890"), u"ai1");
    compile(*first);
    // No state is set here: a later channel's threshold has to match even when nobody requested
    // it. One more than the first is enough for a conflict.
    second->fifoThreshold().setCoercedValue(first->fifoThreshold().peekCoercedValue() + 1, mStatus);
    compile(*second);
    EXPECT_EQ(mStatus.code, -200106);
    // The line of the comparison with the first channel, not 753, which is the depth check on the
    // first channel's threshold.
    EXPECT_EQ(mStatus.getLine(), 758u);
}

// ---- auto-zero ---------------------------------------------------------------------------------

class AutoZero : public nQVELRU_TEST::tAIChannelFixture {
  protected:
    // ai0's descriptor under the two internal terminal names, in the second AI list.
    void SetUp() override {
        // The base fixture is set up first. The two descriptors are then copies of ai0 that differ
        // in name alone, so a different auto-zero result can only come from the terminal name.
        tAIChannelFixture::SetUp();
        const auto* ai0 = static_cast<const nQVELRLP100::tModelAIChannelDescriptor*>(
            mSynthetic.routing.aiChannels[0]);
        mCJTemp = *ai0;
        mCJTemp.name = u"_cjtemp";
        mGround = *ai0;
        mGround.name = u"_aignd_vs_aignd";
        // Hooks the internal terminals into the routing before a test makes a channel, since make
        // has to find the terminal by name.
        mSynthetic.routing.secondAIChannels = mInternal;
    }
    nQVELRU_TEST::tSyntheticAIModel mSynthetic{modelNamed("PCI-Z890")};
    nQVELRLP100::tModelAIChannelDescriptor mCJTemp{};
    nQVELRLP100::tModelAIChannelDescriptor mGround{};
    // The list ends with a null pointer. It points at members of the fixture, which therefore has
    // to outlive the channels made from the model.
    const nQVELRLP100::tModelChannelDescriptor* mInternal[3] = {&mCJTemp, &mGround, nullptr};
};

// The value maps to the code by case: 10164 gives 2, 10230 gives 0 and 10244 gives 1. An unknown
// value also gives 0, so only the status tells it from 10230.
TEST_F(AutoZero, CodesOfAnInputTerminal) {
    auto channel = make(&mSynthetic.model, u"ai0");
    auto& autoZero = *dynamic_cast<nQEXP200::tAttribute<int32_t>*>(
        channel->attributeMap().getAttributePtr(5984, mStatus));
    for (const auto& [value, code] : {std::pair{10164, 2u}, {10230, 0u}, {10244, 1u}}) {
        autoZero.setDefault(value, mStatus);
        EXPECT_EQ(channel->getAutoZeroCode(mStatus), code);
    }
    autoZero.setDefault(4242, mStatus);
    EXPECT_EQ(channel->getAutoZeroCode(mStatus), 0u);
    EXPECT_EQ(mStatus.code, -50150);
    EXPECT_STREQ(mStatus.getSourceFile(), "tAIChannelExpertInline");
    EXPECT_EQ(mStatus.getLine(), 64u);
}

TEST_F(AutoZero, InternalTerminalsTakeNone) {
    // The second name is written in other letter case than in the descriptor, so the terminal must
    // be found without regard to case.
    for (const char16_t* terminal : {u"_cjtemp", u"_AIGND_vs_aignd"}) {
        auto channel = make(&mSynthetic.model, terminal);
        ASSERT_EQ(mStatus.code, 0);
        auto& autoZero = *dynamic_cast<nQEXP200::tAttribute<int32_t>*>(
            channel->attributeMap().getAttributePtr(5984, mStatus));
        autoZero.setDefault(10244, mStatus);
        EXPECT_EQ(channel->getAutoZeroCode(mStatus), 0u);
        EXPECT_EQ(mStatus.code, 0);
        // A value nobody requested is corrected silently: the call changes the attribute from
        // 10244 to 10230 and reports no error.
        EXPECT_EQ(autoZero.peekCoercedValue(), 10230);

        // Set again because the call above replaced it with 10230. In the requested state the same
        // value is an error, and the report names 10230 as the one valid choice.
        autoZero.setDefault(10244, mStatus);
        autoZero.setState(nQEXP200::iAttribute::kStateRequested);
        EXPECT_EQ(channel->getAutoZeroCode(mStatus), 0u);
        EXPECT_EQ(mStatus.code, -200077);
        EXPECT_STREQ(mStatus.getSourceFile(), "tAIChannelExpertInline");
        EXPECT_EQ(mStatus.getLine(), 36u);
        EXPECT_EQ(nQVELRU_TEST::validEnums(mStatus), (std::vector<int32_t>{10230}));
        mStatus.clear();
    }
}

// ---- scan time offset --------------------------------------------------------------------------

class tScriptedStrategy : public nQEXP200::iAttributeCommittalStrategy {
  public:
    // Returns true to refuse the value, together with an error in the status, and false to let it
    // stand. The call is counted in both cases.
    bool commitAttribute(nQEXP200::iAttribute&, nQSTAT100::tStatus2& status) override {
        ++calls;
        if (refuse) status._allocateImplementationObject(-77, "test", "strategy", 1, nullptr);
        return refuse;
    }
    bool refuse = false;
    int calls = 0;
};

class ScanTimeOffset : public nQVELRU_TEST::tAIChannelFixture {};

TEST_F(ScanTimeOffset, ThroughACommittalStrategy) {
    auto channel = make(&modelNamed("PCI-Z890"));
    auto& scanTime = channel->scanTime();
    // Unknown becomes 0; the same value again leaves the attribute alone.
    channel->setScanTimeOffset(nQVELX100::f64k(), mStatus);
    EXPECT_EQ(scanTime.getUserDesiredValue(), 0.0);
    EXPECT_EQ(scanTime.getState(), nQEXP200::iAttribute::kStateUserSet);
    // A change that goes through sets the change word to 0, as checked further down, so a 1 that
    // survives shows that the attribute was not written.
    scanTime.setChangeWord(1);
    channel->setScanTimeOffset(nQVELX100::f64k(), mStatus);
    EXPECT_EQ(scanTime.getChangeWord(), 1);

    tScriptedStrategy strategy;
    scanTime.setCommittalStrategy(&strategy);
    // Puts the attribute in a known default state with a value other than the offset, so that a
    // failed commit has something to restore.
    scanTime.setDefault(0.5, mStatus);
    scanTime.setChangeWord(1);
    strategy.refuse = true;
    nQVELX100::f64k offset;
    offset = 2e-6;
    channel->setScanTimeOffset(offset, mStatus);
    EXPECT_EQ(mStatus.code, -77);
    EXPECT_EQ(strategy.calls, 1);
    // After the refusal the value, the state and the change word are all back as before; a
    // leftover 2e-6 would look like a committed offset.
    EXPECT_EQ(scanTime.getUserDesiredValue(), 0.5);
    EXPECT_EQ(scanTime.peekCoercedValue(), 0.5);
    EXPECT_EQ(scanTime.getState(), nQEXP200::iAttribute::kStateDefault);
    EXPECT_EQ(scanTime.getChangeWord(), 1);
    mStatus.clear();

    strategy.refuse = false;
    channel->setScanTimeOffset(offset, mStatus);
    channel->setScanTimeOffset(offset, mStatus);  // a strategy sees every offset
    // One refused call and two accepted ones. The second accepted call repeats the same offset,
    // which would be skipped without a strategy.
    EXPECT_EQ(strategy.calls, 3);
    EXPECT_EQ(scanTime.getUserDesiredValue(), 2e-6);
    EXPECT_EQ(scanTime.getChangeWord(), 0);

    // An active track-and-hold protocol gives its own time.
    auto* trackHold =
        nQOBJ100::checkedCast<nQSIG100::tTrackHoldProtocol>(channel->queryChannelExpertInterface(
            nQSIG100::iTrackHoldProtocol::getInterfaceClass(), mStatus));
    ASSERT_NE(trackHold, nullptr);
    // With the protocol active the 2e-6 passed in is ignored and its 3e-6 is stored instead.
    nQSIG100::testing::tAccess::scriptTrackHold(*trackHold, true, 3e-6);
    channel->setScanTimeOffset(offset, mStatus);
    EXPECT_EQ(scanTime.getUserDesiredValue(), 3e-6);

    // Without a strategy, a refused change is refused.
    scanTime.setCommittalStrategy(nullptr);
    mFacade.setChangesRefused(true);
    // The protocol has to be inactive again so that the offset of 2e-6 differs from the stored
    // 3e-6. With an equal value there would be no change to refuse.
    nQSIG100::testing::tAccess::scriptTrackHold(*trackHold, false, 0.0);
    channel->setScanTimeOffset(offset, mStatus);
    EXPECT_EQ(mStatus.code, -200557);
    EXPECT_EQ(scanTime.getUserDesiredValue(), 3e-6);
}

// ---- sharing a front end -----------------------------------------------------------------------

class SharedFrontEnd : public nQVELRU_TEST::tAIChannelFixture {};

TEST_F(SharedFrontEnd, WhenTheChannelsAgree) {
    const auto* model = &modelNamed("PCI-Z862");
    // Two separate channels on the same terminal agree on everything at first; the third differs
    // by its terminal alone.
    auto a = make(model, u"ai0");
    auto b = make(model, u"ai0");
    auto c = make(model, u"ai1");
    EXPECT_TRUE(a->canShareFrontEnd(*b, mStatus));
    EXPECT_FALSE(a->canShareFrontEnd(*c, mStatus));
    b->coupling().coupling().setCoercedValue(10045, mStatus);
    EXPECT_FALSE(a->canShareFrontEnd(*b, mStatus));
    // Restores the coupling so that the next refusal can only be due to the changed minimum.
    b->coupling().coupling().setCoercedValue(10050, mStatus);
    b->interval().minimum().setCoercedValue(-1.0, mStatus);
    EXPECT_FALSE(a->canShareFrontEnd(*b, mStatus));

    // Two channels scanned by their accessory share it whatever their ranges.
    const auto& scanning = nQSIG100::iSynchronousScanningProtocol::getInterfaceClass();
    // The protocols are queried before getSynchronousScanningProtocol is dereferenced below.
    a->queryChannelExpertInterface(scanning, mStatus);
    b->queryChannelExpertInterface(scanning, mStatus);
    nQSIG100::testing::tAccess::scriptShared(*a->getSynchronousScanningProtocol(), true);
    // One shared side is not enough. Once both are scripted as shared the answer turns true,
    // although the minimum of b still differs.
    EXPECT_FALSE(a->canShareFrontEnd(*b, mStatus));
    nQSIG100::testing::tAccess::scriptShared(*b->getSynchronousScanningProtocol(), true);
    EXPECT_TRUE(a->canShareFrontEnd(*b, mStatus));
    EXPECT_EQ(mStatus.code, 0);
}

}  // namespace

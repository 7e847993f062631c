// The AO channel expert on every board with analog output: the model's defaults, the first
// channel's shared values, the offset attributes the models hide, export, the scaler stages,
// the casts and the constructor's failures.
#include "qmiox/aoRefactor/tAORefactorChannelExpert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "qexp/iChannelExpertScaler.h"
#include "qexp/iOutputProviderExpert.h"
#include "qmiox/ao/tDummyAOCalibrationDataRetriever.h"
#include "qmiox/aoRefactor/aoBoardFixture.h"
#include "qobj/tRecordingObjectWriter.h"
#include "qrtx2/testing.h"
#include "support/tChannelChain.h"

namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELRU_TEST::kAODev1;
using nQVELRU_TEST::tName;
using nQVELX100::f64kInterval;
using nQVELX100::tAORefactorChannelExpert;

// Each test runs once per board with GetParam() pointing at that board's model record. The
// channels hold references to the facade, retriever, utilities and status below; tests create them
// as locals, so they are destroyed before these members.
class AOChannelExpert : public nQVELRU_TEST::tStandInFixture,
                        public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    // Builds a channel for one physical name and DAC number, always under the channel name "chan".
    // A null model means the board under test. A channel given as first supplies its shared
    // values, and parent takes the attribute queries this channel passes up.
    std::unique_ptr<tAORefactorChannelExpert> make(const char16_t* physical, uint32_t dac,
                                                   tAORefactorChannelExpert* first = nullptr,
                                                   nQEXP200::iChannelExpert* parent = nullptr,
                                                   const tDeviceModelRecord* model = nullptr,
                                                   const char16_t* deviceName = u"Dev1") {
        const nQEXP200::tPhysicalChannelConfiguration where({tName(physical)});
        // Clears whatever an earlier call left, so the constructor starts without an error. It
        // also wipes an earlier failure, which is why tests check mStatus before they call make
        // again.
        mStatus = nQSTAT100::tStatus2();
        return std::make_unique<tAORefactorChannelExpert>(
            mFacade, model != nullptr ? model : GetParam(), kAODev1, parent, first, tName(u"chan"),
            where, dac, &mRetriever, &mUtilities, tName(deviceName), mStatus);
    }
    template <class T>
    T* attribute(tAORefactorChannelExpert& channel, uint32_t id) {
        // Gives null both when the channel hides the attribute and when T is not its real type.
        // Several callers dereference the result at once, so a wrong T there ends in a crash and
        // not in a failed expectation.
        return dynamic_cast<T*>(channel.queryChannelAttributePtr(id, mStatus));
    }

    nQVELRU_TEST::tChannelTaskFacade mFacade;
    nQVELX100::tDummyAOCalibrationDataRetriever mRetriever;
    nQRTX220::testing::tScriptedTerminalUtilities mUtilities;
    nQSTAT100::tStatus2 mStatus;
};

// ValuesIn copies only the pointers, so the model records must outlive the whole test run.
INSTANTIATE_TEST_SUITE_P(Boards, AOChannelExpert,
                         ::testing::ValuesIn(nQVELRU_TEST::boardsWithAnalogOutput(true)),
                         nQVELRU_TEST::aoBoardName);

TEST_P(AOChannelExpert, StartsFromTheModelsDefaultsWithItsOwnNameAndRecord) {
    // "Dev2" differs from the helper's default, and DAC 1 from the zero most tests use, so the
    // qualified name and the record below can match only if the arguments were really taken over.
    auto channel = make(u"ao1", 1, nullptr, nullptr, nullptr, u"Dev2");
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(channel->getInitializedFlag(), 1u);
    EXPECT_EQ(channel->getPhysicalChannelName(), tName(u"ao1"));
    EXPECT_EQ(channel->qualifiedName().peekCoercedValue(), tName(u"Dev2/ao1"));
    EXPECT_EQ(channel->qualifiedName().getState(), 0);
    EXPECT_EQ(channel->scalingCoefficients().getState(), 0);
    EXPECT_TRUE(channel->scalingCoefficients().getDefaultValue().empty());
    // Column 5 of the model's row: the bit count, the reference source, the DAC range.
    const auto* ao = GetParam()->analogOutput;
    // The attribute holds a double while the record holds a bit count, hence the cast. A small
    // whole number converts exactly, so plain equality is enough.
    EXPECT_EQ(attribute<nQEXP200::tAttribute<double>>(*channel, 6188)->getDefaultValue(),
              static_cast<double>(ao->resolution));
    // Unlike the bit count, this source and the range of -10 to 10 are literals. Every board in
    // the suite must share them, and adding one with another range would break these lines.
    EXPECT_EQ(attribute<nQEXP200::tAttribute<int32_t>>(*channel, 306)->getDefaultValue(), 10200);
    EXPECT_EQ(attribute<nQEXP200::tAttribute<double>>(*channel, 6190)->getDefaultValue(), 10.0);
    EXPECT_EQ(attribute<nQEXP200::tAttribute<double>>(*channel, 6189)->getDefaultValue(), -10.0);
    EXPECT_EQ(channel->groundReference().getState(), 0);
    EXPECT_EQ(channel->groundReference().getOwner(), &mFacade);
    // The DAC record: {index, mode, bipolar, 307 set, reference code, offset code} and its id.
    const auto& record = channel->getDACRecord();
    EXPECT_EQ(record.dacIndex, 1u);
    EXPECT_EQ(record.updateMode, 0);
    EXPECT_EQ(record.referenceKind, 1);
    EXPECT_EQ(record.attribute307Flag, 0);
    EXPECT_EQ(record.referenceCode, 0);
    EXPECT_EQ(record.offsetCode, 7);
    EXPECT_EQ(record.identifier.getGUID(), kAODev1);
    EXPECT_EQ(record.identifier.getPrimitiveTypeName(), "AODAC");
    EXPECT_EQ(record.identifier.getNumber(), 1);
    EXPECT_NE(channel->getOutputStreamFlavor(), nullptr);
    // The whole list is compared, so at this point exactly one flavor may have been recorded, and
    // it must be the output kind.
    EXPECT_EQ(nQEXP200::testing::createdStreamFlavors(),
              std::vector<nQEXP200::testing::tFlavorKind>{nQEXP200::testing::tFlavorKind::kOutput});
    EXPECT_EQ(mStatus.code, 0);
}

TEST_P(AOChannelExpert, TheOffsetAttributesAreHiddenUnlessTheModelOffersAChoice) {
    nQVELRU_TEST::tChainLog log;
    nQVELRU_TEST::tLinkChannelExpert parent("parent", &log);
    nQEXP200::tAttribute<uint32_t> upstream8787(8787), upstream4444(4444);
    // The parent deliberately owns an 8787 too. If the channel merely failed to find its hidden
    // attribute and passed the query up, this one would come back; the null expected below proves
    // that the query stops at the channel.
    parent.attributes.add(upstream8787);
    parent.attributes.add(upstream4444);
    auto channel = make(u"ao0", 0, nullptr, &parent);
    ASSERT_EQ(mStatus.code, 0);
    for (uint32_t id : {8787u, 8788u, 8789u})
        EXPECT_EQ(channel->queryChannelAttributePtr(id, mStatus), nullptr) << id;
    // Others the channel does not hold go up the chain; the by-channel form answers nothing.
    EXPECT_EQ(channel->queryChannelAttributePtr(4444, mStatus), &upstream4444);
    // The by-channel form gives null even for 304 under the channel's own name, although the plain
    // form on the next line finds that attribute.
    EXPECT_EQ(channel->queryChannelAttributePtr(304, tName(u"chan"), mStatus), nullptr);
    EXPECT_NE(channel->queryChannelAttributePtr(304, mStatus), nullptr);

    // A board with two offsets serves them, with the defaults the initializer gave.
    static nQVELRLP100::tModelAORecord twoOffsets;
    // Assigned, not initialized: a static initializer would run only once and keep the first
    // board's values for all later boards.
    twoOffsets = *GetParam()->analogOutput;
    twoOffsets.offsetCount = 2;
    static tDeviceModelRecord synthetic;
    synthetic = *GetParam();
    // The copied record still points at the real board's analog output, so it is redirected to the
    // changed copy. The board's own record stays untouched for other tests.
    synthetic.analogOutput = &twoOffsets;
    auto served = make(u"ao0", 0, nullptr, &parent, &synthetic);
    auto* source = attribute<nQEXP200::tAttribute<int32_t>>(*served, 8787);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getDefaultValue(), 10200);
    EXPECT_NE(served->queryChannelAttributePtr(8789, mStatus), nullptr);
    EXPECT_EQ(mStatus.code, 0);
}

TEST_P(AOChannelExpert, ALaterChannelStartsWithTheFirstChannelsSharedValues) {
    auto first = make(u"ao0", 0);
    ASSERT_EQ(mStatus.code, 0);
    // The user's values on the first channel, its coerced values as the range left them.
    mFacade.setAttributeAsUser(first->transferMechanism(), 10054, mStatus);
    mFacade.setAttributeAsUser(first->transferCondition(), 10239, mStatus);
    first->attribute6287().setCoercedValue(1, mStatus);
    first->groundingAllowed().setCoercedValue(1, mStatus);
    first->attribute6202().setCoercedValue(5, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // The first channel's values are set before this call because the constructor is what takes
    // them over.
    auto second = make(u"ao1", 1, first.get());
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(second->transferMechanism().peekCoercedValue(), 10054);
    EXPECT_EQ(second->transferCondition().peekCoercedValue(), 10239);
    EXPECT_EQ(second->attribute6287().peekCoercedValue(), 1u);
    EXPECT_EQ(second->groundingAllowed().peekCoercedValue(), 1u);
    EXPECT_EQ(second->attribute6202().peekCoercedValue(), 5u);
    // State and user-desired values stay the channel's own.
    EXPECT_EQ(second->transferMechanism().getState(), 0);
    // The two kinds of value part here: the coerced value is the first channel's 10054, while the
    // user-desired one is still the default 10264.
    EXPECT_EQ(second->transferMechanism().getUserDesiredValue(), 10264);
    // Nothing else is copied.
    first->attribute307().setCoercedValue(1, mStatus);
    // Made after 307 was set on the first channel, so a 0 here means the value was not copied, not
    // that it was set too late.
    auto third = make(u"ao0", 0, first.get());
    EXPECT_EQ(third->attribute307().peekCoercedValue(), 0u);
}

TEST_P(AOChannelExpert, ExportsTwentyFourUserValuesInOrder) {
    auto channel = make(u"ao0", 0);
    ASSERT_EQ(mStatus.code, 0);
    nQOBJ100::tRecordingObjectWriter writer;
    channel->exportChannelAttributes(writer, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // With defaults every value is one entry after its id (an empty string is its count).
    const uint32_t ids[] = {6202, 307,  6190, 6189, 6286, 6271, 4360, 4484, 4486, 4487, 4361, 308,
                            6204, 6287, 8786, 306,  6194, 6192, 8788, 8787, 8789, 304,  6438, 6187};
    const auto& tape = writer.tape();
    // Each attribute writes an id and one value, so 24 ids give 48 entries. This must be an
    // assertion, since the loop below indexes the tape up to entry 46. Only the ids at even
    // positions are compared; the values are not.
    ASSERT_EQ(tape.size(), 2 * std::size(ids)) << nQOBJ100::printTape(tape);
    for (std::size_t i = 0; i < std::size(ids); ++i)
        EXPECT_EQ(tape[2 * i], nQOBJ100::tStreamValue::u32(ids[i])) << i;
}

TEST_P(AOChannelExpert, TheScalerStagesStepByTheDACRangeOverItsCodesAndNeverDivideByZero) {
    auto channel = make(u"ao0", 0);
    ASSERT_EQ(mStatus.code, 0);
    // The number of codes is two to the power of the resolution. For 16 bits that is 65536, so a
    // range 20 wide has a step of 20 / 65536, and a scaled value of 1.0 becomes 65536 / 20 =
    // 3276.8 codes.
    const double codes = std::ldexp(1.0, static_cast<int>(GetParam()->analogOutput->resolution));
    channel->setDACRange(f64kInterval(-10.0, 10.0));
    nQSTAT100::tStatus2 status;
    EXPECT_DOUBLE_EQ(channel->scaleScaledToRaw(1.0, 0, 0, nullptr, status), codes / 20.0);
    EXPECT_DOUBLE_EQ(channel->scaleRawToScaled(codes / 20.0, 0, 0, nullptr, status), 1.0);
    // The checks above repeat the formula; these compare with numbers worked out by hand, for the
    // 16-bit boards only.
    if (GetParam()->analogOutput->resolution == 16) {
        EXPECT_DOUBLE_EQ(channel->scaleScaledToRaw(1.0, 0, 0, nullptr, status), 3276.8);
        EXPECT_DOUBLE_EQ(channel->scaleRawToScaled(3276.8, 0, 0, nullptr, status), 1.0);
    }
    EXPECT_EQ(status.code, 0);

    // An empty DAC range: -50150 and 0; over an error held, only 0.
    channel->setDACRange(f64kInterval(2.0, 2.0));
    // The range 2.0 to 2.0 has no width, so the step is zero. The division is skipped, 0 is
    // returned and the error goes into the status.
    EXPECT_EQ(channel->scaleScaledToRaw(1.0, 0, 0, nullptr, status), 0.0);
    EXPECT_EQ(status.code, -50150);
    EXPECT_EQ(status.getLine(), tAORefactorChannelExpert::kZeroStepLine);
    EXPECT_TRUE(status.getDescription()->hasReportItem(0));  // the channel name
    nQSTAT100::tStatus2 held;
    held.code = -1;
    // An error already held must survive: the code stays -1 and is not replaced by -50150.
    EXPECT_EQ(channel->scaleScaledToRaw(1.0, 0, 0, nullptr, held), 0.0);
    EXPECT_EQ(held.code, -1);
    // A failed verification leaves the range unchosen: no step is taken from it.
    auto unverified = make(u"ao1", 1);
    mFacade.setAttributeAsUser(*attribute<nQEXP200::tAttribute<double>>(*unverified, 4487), 5.0,
                               mStatus);
    // Both settings are accepted when made, as the next assertion shows. The pair 5.0 and 2.0 is
    // refused only when the first scaling call needs a DAC range, since none was set by hand on
    // this channel.
    mFacade.setAttributeAsUser(*attribute<nQEXP200::tAttribute<double>>(*unverified, 4486), 2.0,
                               mStatus);
    ASSERT_EQ(mStatus.code, 0);
    nQSTAT100::tStatus2 refused;
    EXPECT_EQ(unverified->scaleRawToScaled(1.0, 0, 0, nullptr, refused), 0.0);
    EXPECT_EQ(refused.code, -200082);
    EXPECT_FALSE(unverified->getDACRange().lower.isKnown());
}

TEST_P(AOChannelExpert, CastsAndInterfacesAnswerTheParts) {
    auto channel = make(u"ao0", 0);
    // Goes to the object part by way of the scaling expert. From this one pointer checkedCast must
    // reach the full type and its other bases, and comparing with static_cast catches an address
    // that was not adjusted for the base.
    auto* object = static_cast<nQOBJ100::tObject*>(
        static_cast<nQVELX100::tScalingChannelExpert*>(channel.get()));
    EXPECT_EQ(nQOBJ100::checkedCast<tAORefactorChannelExpert>(object), channel.get());
    EXPECT_EQ(nQOBJ100::checkedCast<nQVELX100::tScalingChannelExpert>(object), channel.get());
    EXPECT_EQ(nQOBJ100::checkedCast<nQVELX100::tChannelExpertScaler>(object),
              static_cast<nQVELX100::tChannelExpertScaler*>(channel.get()));
    auto* provider = nQOBJ100::checkedCast<nQMEX200::iOutputProviderExpert>(object);
    EXPECT_EQ(provider, static_cast<nQMEX200::iOutputProviderExpert*>(channel.get()));
    EXPECT_EQ(channel->queryChannelExpertInterface(
                  nQMEX200::iOutputProviderExpert::getInterfaceClass(), mStatus),
              static_cast<nQOBJ100::tObject*>(provider));
    EXPECT_NE(channel->queryChannelExpertInterface(
                  nQEXP200::iChannelExpertScaler::getInterfaceClass(), mStatus),
              nullptr);
    // Starts at 7 so that the 1 expected afterwards must have been written by the call. The held
    // error shows that the expression is still given when the status already carries a failure.
    uint32_t count = 7;
    nQSTAT100::tStatus2 held;
    held.code = -1;
    EXPECT_NE(channel->getScaledOutputExpression(count, held), nullptr);
    EXPECT_EQ(count, 1u);
    // The attribute-provider part is the channel query.
    auto* asProvider = static_cast<nQEXP200::iAttributeProvider*>(channel.get());
    // Comparing addresses proves that both routes reach the same attribute object, not an equal
    // copy.
    EXPECT_EQ(asProvider->getAttributePtr(304, mStatus), &channel->groundReference());
    EXPECT_EQ(asProvider->getAttributePtr(304, tName(u"chan"), mStatus), nullptr);
}

TEST_P(AOChannelExpert, ConstructorFailuresReportTheirLinesAndLeaveAWholeObject) {
    // This test calls the constructor directly because make always supplies a physical channel.
    // Each case has its own status, so one failure cannot hide the next, and the objects are
    // destroyed normally at the end of the test despite the failed construction.
    const nQEXP200::tPhysicalChannelConfiguration empty;
    nQSTAT100::tStatus2 status;
    tAORefactorChannelExpert unnamed(mFacade, GetParam(), kAODev1, nullptr, nullptr, tName(u"c"),
                                     empty, 0, &mRetriever, &mUtilities, tName(u"Dev1"), status);
    EXPECT_EQ(status.code, -50004);
    EXPECT_EQ(status.getLine(), tAORefactorChannelExpert::kNoPhysicalChannelLine);

    tName broken(u"ao0");
    // The failure must be forced before the configuration is built, because that takes a copy of
    // the name.
    nQSTR100::testing::forceAllocationFailed(broken);
    const nQEXP200::tPhysicalChannelConfiguration where({broken});
    nQSTAT100::tStatus2 copy;
    tAORefactorChannelExpert copied(mFacade, GetParam(), kAODev1, nullptr, nullptr, tName(u"c"),
                                    where, 0, &mRetriever, &mUtilities, tName(u"Dev1"), copy);
    EXPECT_EQ(copy.code, -50352);
    EXPECT_EQ(copy.getLine(), tAORefactorChannelExpert::kNameCopyFailedLine);

    // Here only the device name is broken. The code is the same -50352 as for the physical name,
    // so the line tells the two apart: 0 here, kNameCopyFailedLine there.
    tName brokenDevice(u"Dev1");
    nQSTR100::testing::forceAllocationFailed(brokenDevice);
    const nQEXP200::tPhysicalChannelConfiguration fine({tName(u"ao0")});
    nQSTAT100::tStatus2 device;
    tAORefactorChannelExpert named(mFacade, GetParam(), kAODev1, nullptr, nullptr, tName(u"c"),
                                   fine, 0, &mRetriever, &mUtilities, brokenDevice, device);
    EXPECT_EQ(device.code, -50352);
    EXPECT_EQ(device.getLine(), 0u);
}

}  // namespace

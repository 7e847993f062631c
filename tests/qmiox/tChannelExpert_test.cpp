// The channel expert base: chain walks in both directions, the channel name in a failed
// status, and the name, facade and parent it keeps.
#include "qmiox/tChannelExpert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qexp/iInputProviderExpert.h"
#include "qexp/iOutputProviderExpert.h"
#include "qexp/testing.h"
#include "qmior/tGenericStatusDescription.h"
#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "support/tChannelChain.h"
#include "support/tStandInFixture.h"

namespace {

using nQVELRU_TEST::tChainLog;
using nQVELRU_TEST::tLinkChannelExpert;
using nQVELRU_TEST::tName;

// The walks use this class only as a key to ask for. The objects that serve as answers do not
// implement it, and the tests just compare their addresses.
const nQOBJ100::tClass& someInterface() {
    return nQMEX200::iInputProviderExpert::getInterfaceClass();
}

// top <- middle <- bottom, linked both ways.
class ChannelChain : public nQVELRU_TEST::tStandInFixture {
  protected:
    // The links are made here and not in a constructor, after the base fixture has done its own
    // set-up. Each call sets the parent and the child side of one pair.
    void SetUp() override {
        tStandInFixture::SetUp();
        nQVELRU_TEST::linkChannels(top, middle, facade, u"Dev1/ai0");
        nQVELRU_TEST::linkChannels(middle, bottom, facade, u"Dev1/ai0");
    }

    nQEXP200::testing::tTaskFacade facade;
    tChainLog log;
    tLinkChannelExpert top{"top", &log}, middle{"middle", &log}, bottom{"bottom", &log};
    nQEXP200::testing::tTaskFacade answer;  // any object will do as the answer
};

TEST_F(ChannelChain, TheWalkUpStopsAtTheFirstExpertThatAnswers) {
    top.answer(someInterface(), &answer);
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(bottom.queryChannelExpertInterfaceChainToParent(someInterface(), status), &answer);
    EXPECT_EQ(log, (tChainLog{"bottom:query", "middle:query", "top:query"}));

    log.clear();
    // Top can still answer too, so the result now depends on the walk stopping at middle, the
    // nearer expert.
    middle.answer(someInterface(), &answer);
    EXPECT_EQ(bottom.queryChannelExpertInterfaceChainToParent(someInterface(), status), &answer);
    EXPECT_EQ(log, (tChainLog{"bottom:query", "middle:query"}));
    EXPECT_EQ(status.code, 0);
}

TEST_F(ChannelChain, TheWalkDownAsksTheChildrenOnlyWhenThisExpertHasNoAnswer) {
    top.answer(someInterface(), &answer);
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(top.queryChannelExpertInterfaceChainToChild(someInterface(), status), &answer);
    EXPECT_EQ(log, (tChainLog{"top:query"}));

    log.clear();
    nQEXP200::testing::tTaskFacade other;
    // Answers are kept per interface class. Top answers the input interface but not this one, so
    // the walk has to go down to bottom.
    bottom.answer(nQMEX200::iOutputProviderExpert::getInterfaceClass(), &other);
    EXPECT_EQ(top.queryChannelExpertInterfaceChainToChild(
                  nQMEX200::iOutputProviderExpert::getInterfaceClass(), status),
              &other);
    EXPECT_EQ(log, (tChainLog{"top:query", "middle:query", "bottom:query"}));
}

TEST_F(ChannelChain, AMissingLinkEndsTheWalk) {
    top.answer(someInterface(), &answer);
    tLinkChannelExpert orphan{"orphan", &log};
    // Linking bottom again replaces its parent. Top would still answer, but it can no longer be
    // reached from bottom.
    nQVELRU_TEST::linkChannels(orphan, bottom, facade, u"Dev1/ai0");  // bottom's parent: orphan
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(bottom.queryChannelExpertInterfaceChainToParent(someInterface(), status), nullptr);
    EXPECT_EQ(log, (tChainLog{"bottom:query", "orphan:query"}));
    // orphan's child is bottom; bottom has no child.
    log.clear();
    EXPECT_EQ(orphan.queryChannelExpertInterfaceChainToChild(someInterface(), status), nullptr);
    EXPECT_EQ(log, (tChainLog{"orphan:query", "bottom:query"}));
    // Finding nobody who answers is not an error: the result is null and the status stays good.
    EXPECT_EQ(status.code, 0);
}

TEST_F(ChannelChain, AFailedStatusAsksNobodyAndAFailingLinkEndsTheWalk) {
    top.answer(someInterface(), &answer);
    nQSTAT100::tStatus2 failed;
    failed.code = -3;
    EXPECT_EQ(bottom.queryChannelExpertInterfaceChainToParent(someInterface(), failed), nullptr);
    EXPECT_EQ(top.queryChannelExpertInterfaceChainToChild(someInterface(), failed), nullptr);
    // A failed status is noticed before the first expert is asked, so neither walk leaves a log
    // entry.
    EXPECT_TRUE(log.empty());

    // Top has an answer ready, so the null result comes from the walk stopping at middle's error
    // and not from a lack of answers.
    middle.scriptQueryError(-4711);
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(bottom.queryChannelExpertInterfaceChainToParent(someInterface(), status), nullptr);
    EXPECT_EQ(status.code, -4711);
    EXPECT_EQ(log, (tChainLog{"bottom:query", "middle:query"}));
}

// The wide text of a description item, or "" when it is not one.
std::u16string textOf(const nQSTAT100::iVariantReportable* item) {
    // A dynamic_cast of a null pointer gives null, so a report item that was not found takes the
    // same early return as an item of another type.
    auto* text = dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<std::u16string>*>(item);
    if (text == nullptr || text->getValues().size() != 1) return u"";
    return text->getValues().front();
}

// The kinds are listed in the order of the items, so a test can check where the channel name was
// placed as well as that it is there.
std::vector<uint32_t> kindsOf(const nQSTAT100::tStatus2Description& description) {
    std::vector<uint32_t> kinds;
    for (const auto& item : description.getItems()) kinds.push_back(item.value ? item.kind : 999);
    return kinds;  // 999 marks a newline
}

class ChannelName : public nQVELRU_TEST::tStandInFixture {
  protected:
    nQEXP200::testing::tTaskFacade facade;
    tLinkChannelExpert expert{"ai3", nullptr};
    void SetUp() override {
        tStandInFixture::SetUp();
        nQSTAT100::tStatus2 status;
        expert.initialize(u"Dev1/ai3", facade, nullptr, status);
    }
};

TEST_F(ChannelName, ASuccessfulStatusIsLeftAlone) {
    nQSTAT100::tStatus2 warning;
    // A code above zero is a warning. The name is added only to failures, whose codes are
    // negative.
    warning.code = 200;
    expert.addChannelNameToStatus(warning);
    EXPECT_EQ(warning.getDescription(), nullptr);
    EXPECT_EQ(warning.code, 200);
}

TEST_F(ChannelName, AnErrorWithoutDescriptionGetsOneNamingTheChannel) {
    nQSTAT100::tStatus2 status;
    // The status starts with a code and a source position but no description. Both must survive
    // when the description is added.
    status._allocateImplementationObject(-200077, "qvelru", "tScalingChannelExpert", 249, nullptr);
    expert.addChannelNameToStatus(status);
    // This must be an ASSERT, because the next lines dereference the description.
    ASSERT_NE(status.getDescription(), nullptr);
    // Kind 0 is the channel name. It stands alone because a newline is put in front only when
    // other items come before it.
    EXPECT_EQ(kindsOf(*status.getDescription()), (std::vector<uint32_t>{0}));
    EXPECT_EQ(textOf(status.getDescription()->findReportItem(0)), u"Dev1/ai3");
    EXPECT_EQ(status.code, -200077);
    EXPECT_EQ(status.getLine(), 249u);

    // A bare code gets a description too.
    nQSTAT100::tStatus2 bare;
    // Setting the code directly leaves the status without the source details of the case above,
    // and naming the channel has to work from there too.
    bare.code = -50352;
    expert.addChannelNameToStatus(bare);
    ASSERT_NE(bare.getDescription(), nullptr);
    EXPECT_EQ(textOf(bare.getDescription()->findReportItem(0)), u"Dev1/ai3");
    EXPECT_EQ(bare.code, -50352);
}

TEST_F(ChannelName, ADescriptionGetsTheNameAfterANewlineOnceUnlessItNamesAPlaceAlready) {
    struct tCase {
        uint32_t existingKind;
        std::vector<uint32_t> expectedKinds;
    };
    // An item of kind 43 names no place, so a newline and the channel name follow it. Kinds 0 and
    // 1 already name one, and nothing is added.
    const tCase cases[] = {
        {43, {43, 999, 0}},
        {0, {0}},  // already names a channel
        {1, {1}},  // already names the device
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.existingKind);
        nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
        // The item is of the property kind of call even for kinds 0 and 1, so the check for an
        // existing name must go by the item's kind and not by its text.
        description.addPropertyIDItem(c.existingKind, 6110);
        nQSTAT100::tStatus2 status;
        status._allocateImplementationObject(-200077, "qvelru", "x", 1, &description);
        expert.addChannelNameToStatus(status);
        // Without that check, the kind 43 case would end as 43, 999, 0, 999, 0.
        expert.addChannelNameToStatus(status);  // the second call finds the name there
        EXPECT_EQ(kindsOf(*status.getDescription()), c.expectedKinds);
        EXPECT_EQ(status.code, -200077);
    }
}

TEST_F(ChannelName, InitializeKeepsFacadeAndParentEvenOnAFailedStatus) {
    tLinkChannelExpert parent{"parent", nullptr};
    tLinkChannelExpert child{"child", nullptr};
    nQSTAT100::tStatus2 failed;
    failed.code = -9;
    child.initialize(u"Dev1/ai5", facade, &parent, failed);
    EXPECT_EQ(child.getTaskFacade(), &facade);
    EXPECT_EQ(child.getParentChannelExpert(), &parent);
    // The name was given as Dev1/ai5, so this also shows that names compare without regard to
    // case.
    EXPECT_EQ(child.getChannelName(), tName(u"DEV1/AI5"));
    // Initializing neither clears nor replaces an error that the caller already had.
    EXPECT_EQ(failed.code, -9);
}

TEST_F(ChannelName, ANameThatCannotBeCopiedIsReported) {
    tName name(u"Dev1/ai6");
    // The source name is put into the state it has after a failed allocation, so that copying it
    // makes the copy fail as well.
    nQSTR100::testing::forceAllocationFailed(name);
    tLinkChannelExpert child{"child", nullptr};
    nQSTAT100::tStatus2 status;
    child.initialize(name, facade, nullptr, status);
    EXPECT_EQ(status.code, -50352);
    // The expected line is a position in the source of tChannelExpert. Adding or removing lines
    // above the report there means changing this number.
    EXPECT_EQ(status.getLine(), 64u);
    EXPECT_STREQ(status.getSourceFile(), "tChannelExpert");
    // The facade is stored even though the name could not be copied, so the expert still knows its
    // task.
    EXPECT_EQ(child.getTaskFacade(), &facade);

    nQSTAT100::tStatus2 constructed;
    nQVELRU_TEST::tLinearScalingChannelExpert scaling("s", nullptr, 1, 0, name, facade, nullptr,
                                                      constructed);
    // The constructor copies the name on a path of its own. It reports the same code, and the
    // different source line tells the two apart.
    EXPECT_EQ(constructed.code, -50352);
    EXPECT_EQ(constructed.getLine(), 43u);
}

}  // namespace

// The accessory channel expert in front of its parent channel: the range initializer of its
// sensor entry on its four attributes with the coerced CJC values, attribute queries and export
// through the parent, and the input expression it takes from up the chain at compile.
#include "qmiox/Accessories/tAccessoriesChannelExpert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qexp/testing.h"
#include "qobj/tRecordingObjectWriter.h"
#include "support/tStandInFixture.h"
#include "support/tTestParentChannel.h"

namespace nQVELRU_TEST {
namespace {

using nQVELX100::tAccessoriesChannelExpert;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

constexpr uint32_t kTXC20 = 0x6a07;

// The connection object is added to the store afresh in SetUp, so reference counts on it start
// from nothing in each test. The facade is a member and outlives the experts, which are locals of
// the test bodies.
class AccessoriesChannel : public tStandInFixture {
  protected:
    // The CJC channel passed here is ai7 on each call, so the physical name, the parent and the
    // product are what a test can vary. The configuration is a local that ends with this call, so
    // later checks on the expert must not depend on it still being there.
    void initialize(tAccessoriesChannelExpert& expert, const char16_t* physical,
                    tTestParentChannel* parent, uint32_t product = kTXC20) {
        const nQEXP200::tPhysicalChannelConfiguration configuration({tName(physical)});
        nQSTAT100::tStatus2 status;
        expert.initializeAccessoryChannel(
            mFacade, nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mConnection)), parent,
            tName(u"MyChannel"), configuration, product, tName(u"ai7"), status);
        EXPECT_EQ(status.code, 0);
    }

    void SetUp() override {
        tStandInFixture::SetUp();
        mConnection = nCFGDB::testing::addObject(u"");
    }

    nQEXP200::testing::tTaskFacade mFacade;
    nCFGDB::testing::tObjectID mConnection = 0;
};

TEST_F(AccessoriesChannel, TheSensorEntrySetsTheDefaultsAndTheCJCValues) {
    // AI23 expects the same row as ai7 although it is written in capitals and is not the CJC
    // channel's name, so the sensor entry must match on more than equality with ai7. ai3 is the
    // ordinary channel: its source is 10442, and its CJC default is the channel that carries the
    // sensor.
    const struct {
        const char16_t* physical;
        int32_t source;              // 6385 by the entry's range initializer
        const char16_t* cjcDefault;  // 6432's default
        const char16_t* sensor;      // 6436's coerced value
        int32_t capability;          // 7506
    } cases[] = {
        {u"ai7", 10444, u"", u"nQVELX100::tTXC_20CJCSensorARI", 11456},
        {u"AI23", 10444, u"", u"nQVELX100::tTXC_20CJCSensorARI", 11456},
        {u"ai3", 10442, u"ai7", u"", 11458},
    };
    for (const auto& c : cases) {
        // Three code units are taken from each name, the length of the shortest, so AI23 shows as
        // AI2 in a failure message.
        SCOPED_TRACE(std::string(c.physical, c.physical + 3));
        tTestParentChannel parent;
        tAccessoriesChannelExpert expert;
        initialize(expert, c.physical, &parent);
        EXPECT_EQ(expert.getChannelName(), u"MyChannel");
        EXPECT_EQ(expert.getParentChannelExpert(), &parent);
        auto& cjc = expert.getCJCChannelAttribute();
        // Default and coerced value are checked apart because they differ: for ai7 the default is
        // empty while the coerced value is still ai7.
        EXPECT_EQ(cjc.getDefaultValue(), c.cjcDefault);
        EXPECT_EQ(cjc.peekCoercedValue(), u"ai7");
        EXPECT_EQ(cjc.getOwner(), &mFacade);
        EXPECT_EQ(expert.getSensorInitializerAttribute().peekCoercedValue(), c.sensor);
        EXPECT_EQ(expert.getCJCSourceAttribute().getDefaultValue(), c.source);
        EXPECT_EQ(expert.getCJCSourceAttribute().getState(), nQEXP200::iAttribute::kStateDefault);
        EXPECT_EQ(expert.getCJCCapabilityAttribute().getDefaultValue(), c.capability);
        EXPECT_EQ(expert.getCJCCapabilityAttribute().getOwner(), &mFacade);
    }
    // A product without sensors leaves the attributes unset.
    tTestParentChannel parent;
    tAccessoriesChannelExpert plain;
    // The physical name is the one of the first row, so the unset attributes can come from nothing
    // but the product number.
    initialize(plain, u"ai7", &parent, 0x6a09);
    EXPECT_EQ(plain.getCJCChannelAttribute().getState(), nQEXP200::iAttribute::kStateUnset);
    EXPECT_EQ(plain.getCJCChannelAttribute().peekCoercedValue(), u"");
}

TEST_F(AccessoriesChannel, AttributesAreItsOwnForFourIdsAndTheParentsOtherwise) {
    tTestParentChannel parent;
    tAccessoriesChannelExpert expert;
    initialize(expert, u"ai3", &parent);
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(expert.queryChannelAttributePtr(6432, status), &expert.getCJCChannelAttribute());
    EXPECT_EQ(expert.queryChannelAttributePtr(6385, status), &expert.getCJCSourceAttribute());
    EXPECT_EQ(expert.queryChannelAttributePtr(6436, status),
              &expert.getSensorInitializerAttribute());
    EXPECT_EQ(expert.queryChannelAttributePtr(7506, status), &expert.getCJCCapabilityAttribute());
    EXPECT_EQ(expert.queryChannelAttributePtr(6110, status), &parent.attribute);
    // The channel form is always the parent's.
    EXPECT_EQ(expert.queryChannelAttributePtr(6432, tName(u"x"), status), &parent.attribute);
    // The log has no entry for the four ids asked first, which shows that they were answered
    // without a call to the parent. 6432 turns up just once, from the form that names a channel.
    EXPECT_EQ(parent.log,
              (std::vector<std::string>{"attribute 6110", "attribute by channel 6432"}));
    // As a provider for range initializers it has only its own.
    EXPECT_EQ(expert.getAttributePtr(6432, status), &expert.getCJCChannelAttribute());
    // An id the expert does not own gives null with no error here, where the channel query would
    // have gone on to the parent.
    EXPECT_EQ(expert.getAttributePtr(6110, status), nullptr);
    EXPECT_EQ(expert.getAttributePtr(6432, tName(u"x"), status), nullptr);
    EXPECT_EQ(status.code, 0);
}

TEST_F(AccessoriesChannel, ExportsItsOwnAttributesBeforeTheParents) {
    tTestParentChannel parent;
    tAccessoriesChannelExpert alone;
    initialize(alone, u"ai7", nullptr);
    nQOBJ100::tRecordingObjectWriter ownOnly;
    nQSTAT100::tStatus2 status;
    alone.exportChannelAttributes(ownOnly, status);
    // An empty export would make the size comparison below hold for either order, so the test
    // stops here in that case.
    ASSERT_FALSE(ownOnly.bytes().empty());

    tAccessoriesChannelExpert expert;
    initialize(expert, u"ai7", &parent);
    nQOBJ100::tRecordingObjectWriter writer;
    expert.exportChannelAttributes(writer, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(parent.exports, std::vector<uint64_t>{ownOnly.bytes().size()});
    EXPECT_EQ(writer.bytes(), ownOnly.bytes());
}

TEST_F(AccessoriesChannel, CompileTakesTheNearestInputProviderUpTheChain) {
    tTestParentChannel provider;
    tAccessoriesChannelExpert expert;
    initialize(expert, u"ai7", &provider);
    nQSTAT100::tStatus2 status;
    // The cast matters: an interface that is one of several bases can sit at another address than
    // the object itself, and the query has to answer with the interface's address.
    EXPECT_EQ(expert.queryChannelExpertInterface(
                  nQMEX200::iInputProviderExpert::getInterfaceClass(), status),
              static_cast<nQMEX200::iInputProviderExpert*>(&expert));
    // The expression is picked up at compile, so this call has to come before the expression is
    // asked for.
    expert.compileAccessoryChannel(status);
    EXPECT_EQ(status.code, 0);
    uint32_t count = 0;
    EXPECT_EQ(expert.getScaledInputExpression(count, status), provider.expression());
    EXPECT_EQ(count, 1u);

    tTestParentChannel notAProvider(false);
    tAccessoriesChannelExpert other;
    initialize(other, u"ai3", &notAProvider);
    nQSTAT100::tStatus2 failed;
    other.compileAccessoryChannel(failed);
    EXPECT_EQ(failed.code, -89000);
    ASSERT_NE(failed.getDescription(), nullptr);
    EXPECT_NE(failed.getDescription()->findReportItem(0), nullptr);  // the channel's name
    // A leftover -89000 would let the next check pass whatever the compile of the orphan did.
    failed.clear();
    tAccessoriesChannelExpert orphan;
    initialize(orphan, u"ai3", nullptr);
    orphan.compileAccessoryChannel(failed);
    EXPECT_EQ(failed.code, -89000);
    failed.clear();
}

TEST_F(AccessoriesChannel, TheExpressionIsNotHandedOutOnceItsProviderHasGone) {
    // accessory -> middle (no input of its own) -> provider; the provider goes first.
    tTestParentChannel middle(false);
    tAccessoriesChannelExpert expert;
    initialize(expert, u"ai7", &middle);
    uint32_t count = 0;
    nQSTAT100::tStatus2 status;
    {
        tTestParentChannel provider;
        // The middle channel is linked to the provider inside the block and before the compile,
        // because the compile walks up from the accessory channel through the middle one to find
        // the input.
        middle.initialize(tName(u"middle"), mFacade, &provider, status);
        expert.compileAccessoryChannel(status);
        ASSERT_EQ(status.code, 0);
        EXPECT_EQ(expert.getScaledInputExpression(count, status), provider.expression());
    }
    // The provider was destroyed at the end of the block while the middle channel and the expert
    // live on. The expert has to notice this and answer null without an error; a pointer kept from
    // the compile would now dangle.
    EXPECT_EQ(expert.getScaledInputExpression(count, status), nullptr);
    EXPECT_EQ(status.code, 0);
}

TEST_F(AccessoriesChannel, ASecondInitializationGivesBackTheEarlierConnection) {
    tTestParentChannel parent;
    tAccessoriesChannelExpert expert;
    initialize(expert, u"ai7", &parent);
    // The temporary pointer passed to the initialization has gone by now, so the one reference
    // left is the expert's own.
    EXPECT_EQ(nCFGDB::testing::objectReferences(mConnection), 1u);
    const auto second = nCFGDB::testing::addObject(u"");
    const nQEXP200::tPhysicalChannelConfiguration configuration({tName(u"ai3")});
    nQSTAT100::tStatus2 status;
    expert.initializeAccessoryChannel(
        mFacade, nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(second)), &parent,
        tName(u"Again"), configuration, kTXC20, tName(u"ai7"), status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(nCFGDB::testing::objectReferences(mConnection), 0u);
    EXPECT_EQ(nCFGDB::testing::objectReferences(second), 1u);
    EXPECT_EQ(expert.getChannelName(), u"Again");
    // With an error in the status nothing is held.
    tAccessoriesChannelExpert refused;
    nQSTAT100::tStatus2 failed;
    // The error is set before the call, so the initialization starts with a failed status and must
    // leave the connection object's count at 0.
    failed.code = -1;
    refused.initializeAccessoryChannel(
        mFacade, nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mConnection)), &parent,
        tName(u"x"), configuration, kTXC20, tName(u"ai7"), failed);
    EXPECT_EQ(nCFGDB::testing::objectReferences(mConnection), 0u);
    // A new status is needed because the other one still carries -1, which would hide the -50004
    // of an expert that was not initialized.
    nQSTAT100::tStatus2 later;
    refused.compileAccessoryChannel(later);
    EXPECT_EQ(later.code, -50004);
    later.clear();
}

}  // namespace
}  // namespace nQVELRU_TEST

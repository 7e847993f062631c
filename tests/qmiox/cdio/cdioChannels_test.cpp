// The correlated digital channel, group, device node, capabilities, line tree and immediate
// settings builder, driven through the digital library's device expert the way the CDIO device
// expert drives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qdig/tDigControlProviderExpert.h"
#include "qdig/testing.h"
#include "qexp/iInputProviderExpert.h"
#include "qhost/testing.h"
#include "qmiox/cdio/tCDIOChannelExpert.h"
#include "qmiox/cdio/tCDIOChannelGroup.h"
#include "qmiox/cdio/tCDIODeviceCapabilities.h"
#include "qmiox/cdio/tCDIODeviceNode.h"
#include "qmiox/cdio/tCDIOImmedDigSettingsBuilder.h"
#include "qmiox/cdio/tCDIOLineTree.h"
#include "qmiox/dio/tMIODigDeviceExpert.h"
#include "qobj/testing.h"
#include "qstat/reportables.h"
#include "support/globalAllocationFailure.h"
#include "support/tDigitalTaskFixture.h"

namespace {

using nQVELRLP100::tDeviceModelRecord;
using nQVELRU_TEST::kDigitalDevice;
using nQVELX100::tCDIOChannelExpert;
using nQVELX100::tCDIODeviceNode;

// The parts a correlated digital device expert puts on the static expert.
class tCDIOTestDeviceExpert : public nQVELX100::tMIODigDeviceExpert {
  protected:
    // Shared by the factories below. A status that is already negative yields null without
    // allocating, and a failed allocation becomes -50352, so no exception leaves a factory.
    template <class T>
    static T* make(nQSTAT100::tStatus2& status) {
        if (status.code < 0) return nullptr;
        try {
            return new T;
        } catch (const std::bad_alloc&) {
            status.code = -50352;
            return nullptr;
        }
    }
    nQDIGX100::tDigDeviceCapabilities* _createDeviceCapabilities(
        nQSTAT100::tStatus2& status) override {
        return make<nQVELX100::tCDIODeviceCapabilities>(status);
    }
    nQDIGX100::iImmedDigSettingsBuilder* _createImmedSettingsBuilder(
        nQSTAT100::tStatus2& status) override {
        return make<nQVELX100::tCDIOImmedDigSettingsBuilder>(status);
    }
    nQDIGX100::tLineTree* _createLineTree(nQSTAT100::tStatus2& status) override {
        return make<nQVELX100::tCDIOLineTree>(status);
    }
    nQDIGX100::tChannelGroup* _createChannelGroup(nQSTAT100::tStatus2& status) override {
        return make<nQVELX100::tCDIOChannelGroup>(status);
    }
    // Unlike the other parts, the channel expert is created from its class name through the object
    // library. That library reports in a plain int32_t code, which is copied to the status when
    // negative.
    nQDIGX100::tDigChannelExpert* _createChannelExpert(nQSTAT100::tStatus2& status) override {
        if (status.code < 0) return nullptr;
        int32_t code = 0;
        nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(tCDIOChannelExpert::kClassName, code);
        nQOBJ100::tObject* object = cls->newInstance(code);
        if (code < 0) status.code = code;
        return nQOBJ100::checkedCast<tCDIOChannelExpert>(object);
    }
};

// The usual path through a test is start() to build a task for one direction, channel() to add
// channels, request() to set attributes as a user, then compile(), which checks that the channels
// agree and writes the result to the device node that node() reads.
class CDIOTask : public nQVELRU_TEST::tDigitalTaskFixture {
  protected:
    void SetUp() override {
        nQVELRU_TEST::tDigitalTaskFixture::SetUp();
        addBoard(nQVELRU_TEST::modelNamed("PCI-Z840")->productId);
    }
    // The last status and the task are released while the facade they were used with is still set
    // up; the base teardown comes last.
    void TearDown() override {
        mLastStatus = nQSTAT100::tStatus2();
        mTask.reset();
        nQVELRU_TEST::tDigitalTaskFixture::TearDown();
    }
    // Builds a new task of the given channel type, 10151 for input or 10153 for output. The
    // previous task is destroyed first, so channel pointers and node references taken before a
    // second start() are no longer valid.
    void start(int32_t type = 10151) {
        mTask.reset();
        mTask = std::make_unique<tCDIOTestDeviceExpert>();
        nQSTAT100::tStatus2 status;
        mTask->initialize(
            mFacade, nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mDeviceObject)), status);
        ASSERT_EQ(status.code, 0);
        // The type is set on the device attribute before any channel exists, so channels made
        // afterwards pick up their direction from it.
        auto* attribute = dynamic_cast<nQEXP200::tAttribute<int32_t>*>(
            mTask->queryDeviceAttributePtr(6271, status));
        attribute->setUserDesiredValue(type, status);
        ASSERT_EQ(status.code, 0);
    }
    // One call makes one channel, even for a range: "Dev1/port0/line0:1" is a single channel with
    // two lines. The result is null if the task made another kind of channel expert.
    tCDIOChannelExpert* channel(const std::u16string& lines) {
        const nQEXP200::tPhysicalChannelConfiguration configuration({tName(lines.c_str())});
        const nQEXP200::tPhysicalChannelConfigurationItr chain(&configuration);
        nQSTAT100::tStatus2 status;
        auto* made = mTask->createChannel(tName(lines.c_str()), chain, status);
        EXPECT_EQ(status.code, 0);
        return dynamic_cast<tCDIOChannelExpert*>(made);
    }
    // Looks the node up in the current line tree on every call, which is why the tests call it
    // again after start() instead of keeping the reference.
    tCDIODeviceNode& node() {
        return *nQOBJ100::checkedCast<tCDIODeviceNode>(
            static_cast<nQOBJ100::tObject*>(mTask->getLineTree()->getDeviceNodeRef()));
    }
    // Returns the code for a short assertion and keeps the whole status in mLastStatus, where the
    // agreement tests read the description items.
    int32_t compile() {
        mLastStatus = nQSTAT100::tStatus2();
        mTask->compile(mLastStatus);
        return mLastStatus.code;
    }
    // Goes through the facade as a user write, not a default, because the node records whether a
    // value was set by the user in its UserSet fields.
    template <class tAttr, class tValue>
    void request(tAttr& attribute, tValue value) {
        nQSTAT100::tStatus2 status;
        mFacade.setAttributeAsUser(attribute, value, status);
        ASSERT_EQ(status.code, 0);
    }

    std::unique_ptr<tCDIOTestDeviceExpert> mTask;
    nQSTAT100::tStatus2 mLastStatus;
};

TEST_F(CDIOTask, DeviceNodeStartsWithItsInitialValues) {
    start();
    // Nothing has been compiled yet, so these are the values the node is built with.
    // EmptyGroupsWriteTheirSeeds shows that a compile replaces several of them even without
    // channels.
    const tCDIODeviceNode& n = node();
    EXPECT_EQ(n.mode, 0u);
    EXPECT_EQ(n.bufferSize, 0u);
    EXPECT_EQ(n.sampleMode, 10178u);
    EXPECT_EQ(n.samplesPerChannel, 0u);
    EXPECT_EQ(n.regenerationAllowed, 0u);
    EXPECT_EQ(n.overwriteAllowed, 0u);
    EXPECT_EQ(n.sampleRate, 0.0);
    EXPECT_EQ(n.inputValue8980, 0u);
    EXPECT_EQ(n.outputValue8981, 0u);
    EXPECT_EQ(n.waitMode, 12525u);
    EXPECT_EQ(n.sleepTimeMs, 0u);
    EXPECT_EQ(n.inputTransferMechanism, 10054u);
    EXPECT_EQ(n.inputRequestCondition, 10241u);
    EXPECT_EQ(n.outputTransferMechanism, 10054u);
    EXPECT_EQ(n.outputRequestCondition, 10242u);
    // Seven fields are checked as one sum, so a failure here gives the total and not the field
    // that was set.
    EXPECT_EQ(n.inputMechanismUserSet + n.inputConditionUserSet + n.outputMechanismUserSet +
                  n.outputConditionUserSet + n.outputFromFIFOOnly + n.outputValue8805 +
                  n.output8805UserSet,
              0u);
    auto* capabilities = nQOBJ100::checkedCast<nQVELX100::tCDIODeviceCapabilities>(
        static_cast<nQOBJ100::tObject*>(mTask->getDeviceCapabilities()));
    ASSERT_NE(capabilities, nullptr);
    // Compares pointers: the capabilities must refer to the model table's own record, not to a
    // copy of it.
    EXPECT_EQ(capabilities->getCDIORecord(), nQVELRU_TEST::modelNamed("PCI-Z840")->clockedDIO);
}

TEST_F(CDIOTask, ChannelsGetColumnElevenAndShowTheirDirection) {
    start();
    tCDIOChannelExpert* input = channel(u"Dev1/port0/line0");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->m8803.getDefaultValue(), 10264);
    EXPECT_EQ(input->m8806.getDefaultValue(), 10264);
    EXPECT_EQ(input->m8804.getDefaultValue(), 10241);
    EXPECT_EQ(input->m8807.getDefaultValue(), 10242);
    EXPECT_EQ(input->m8805.getState(), 0);
    EXPECT_EQ(input->m8803.getState(), 0);
    EXPECT_EQ(input->m8803.getOwner(), &mFacade);

    nQSTAT100::tStatus2 status;
    // The order of the next lines matters. The direction is unknown until the first attribute
    // query settles it from the channel type.
    EXPECT_EQ(input->getDirection(), tCDIOChannelExpert::tDirection::kUnknown);
    EXPECT_EQ(input->queryChannelAttributePtr(8803, status), &input->m8803);
    EXPECT_EQ(input->getDirection(), tCDIOChannelExpert::tDirection::kInput);
    // An input hides the output attribute 8806 by answering null, without an error: the status is
    // still 0 at the end of this block. getAttributePtr on the next line ignores the direction and
    // finds it.
    EXPECT_EQ(input->queryChannelAttributePtr(8806, status), nullptr);
    EXPECT_EQ(input->getAttributePtr(8806, status), &input->m8806);
    EXPECT_EQ(input->queryChannelAttributePtr(6271, status), &input->getChannelTypeAttribute());
    // The tristate, which the clocked input checks read, through the base.
    EXPECT_EQ(input->queryChannelAttributePtr(6288, status), &input->getTristateAttribute());
    EXPECT_EQ(status.code, 0);

    // This destroys the task that owns the input channel, so the input pointer must not be used
    // below.
    start(10153);
    tCDIOChannelExpert* output = channel(u"Dev1/port0/line1");
    EXPECT_EQ(output->queryChannelAttributePtr(8803, status), nullptr);
    EXPECT_EQ(output->queryChannelAttributePtr(8805, status), &output->m8805);
    EXPECT_EQ(output->queryChannelAttributePtr(8807, status), &output->m8807);
    EXPECT_EQ(status.code, 0);
}

TEST_F(CDIOTask, TransactionsCoverTheTransferAttributes) {
    start();
    tCDIOChannelExpert* input = channel(u"Dev1/port0/line0");
    ASSERT_NE(input, nullptr);
    nQSTAT100::tStatus2 status;
    // Both writes fall inside the transaction, so the rollback has to restore the state as well as
    // the value: 8803 goes from 10054 back to its default 10264 with state 0, and 8805 from 7 back
    // to 0.
    input->beginAttributeTransaction(status);
    request(input->m8803, 10054);
    request(input->m8805, 7u);
    input->rollBackAttributeTransaction(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(input->m8803.getState(), 0);
    EXPECT_EQ(input->m8803.peekCoercedValue(), 10264);
    EXPECT_EQ(input->m8805.peekCoercedValue(), 0u);
    // Several at once, by the channel's own direction rule.
    std::vector<nQEXP200::iAttribute*> found;
    input->queryChannelAttributePtrs({8803, 8806}, found, status);
    // The answers keep the order of the ids asked for, with null standing in the place of a hidden
    // attribute.
    EXPECT_EQ(found, (std::vector<nQEXP200::iAttribute*>{&input->m8803, nullptr}));
}

TEST_F(CDIOTask, AnotherChannelTypeFailsOnceAndLeavesAllFive) {
    start();
    tCDIOChannelExpert* c = channel(u"Dev1/port0/line0");
    nQSTAT100::tStatus2 status;
    // 10100 is neither the input nor the output type, so the first query cannot settle a direction
    // and fails with -223752.
    c->getChannelTypeAttribute().setDefault(10100, status);
    EXPECT_EQ(c->queryChannelAttributePtr(8803, status), nullptr);
    EXPECT_EQ(status.code, -223752);
    EXPECT_STREQ(status.getSourceFile(), tCDIOChannelExpert::kSourceFile);
    status = nQSTAT100::tStatus2();
    c->getChannelTypeAttribute().setDefault(10151, status);
    // An input would normally hide 8806. After the failed query the direction is not worked out
    // again, even though the type is now 10151, so input and output attributes are both visible
    // and no further error is raised.
    EXPECT_EQ(c->queryChannelAttributePtr(8806, status), &c->m8806);
    EXPECT_EQ(c->queryChannelAttributePtr(8803, status), &c->m8803);
    EXPECT_EQ(status.code, 0);
}

TEST_F(CDIOTask, InputAgreementWritesTheNode) {
    start();
    tCDIOChannelExpert* only = channel(u"Dev1/port0/line0:1");
    // Only the mechanism is requested. Its flag becomes 1, while the condition reaches the node
    // with its default 10241 and a flag of 0.
    request(only->m8803, 10054);
    ASSERT_EQ(compile(), 0);
    EXPECT_EQ(node().inputTransferMechanism, 10054u);
    EXPECT_EQ(node().inputMechanismUserSet, 1u);
    EXPECT_EQ(node().inputRequestCondition, 10241u);
    EXPECT_EQ(node().inputConditionUserSet, 0u);
    EXPECT_EQ(only->m8803.peekCoercedValue(), 10054);
}

// One row of the agreement table. The number of requests sets the number of channels, and request
// i goes to line i of port 0. The reported ids and the channel are compared only when the expected
// code is not 0.
struct tDisagreement {
    const char* name;
    int32_t type;
    // Per channel: the attribute requested and its value, {0, 0} for none.
    std::vector<std::pair<nQATTR100::tAttributeID, uint32_t>> requests;
    int32_t code;
    std::vector<nQATTR100::tAttributeID> reported;  // items 43
    std::u16string channel;                         // item 0
};

class CDIOAgreement : public CDIOTask, public ::testing::WithParamInterface<tDisagreement> {};

TEST_P(CDIOAgreement, TableOfChannelSets) {
    const tDisagreement& c = GetParam();
    start(c.type);
    // Read after start() and before compile(), so that the last checks can show a failed agreement
    // leaves the node as it was.
    const uint32_t mechanismBefore = node().inputTransferMechanism;
    const uint32_t valueBefore = node().outputValue8805;
    const uint32_t conditionBefore = node().outputRequestCondition;
    std::vector<tCDIOChannelExpert*> channels;
    for (std::size_t i = 0; i < c.requests.size(); ++i) {
        // The line number is a single character made from the index, so a row can have at most ten
        // channels, line0 to line9.
        tCDIOChannelExpert* made =
            channel(u"Dev1/port0/line" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
        ASSERT_NE(made, nullptr);
        const auto [id, value] = c.requests[i];
        nQSTAT100::tStatus2 status;
        // 8805 is a uint32_t attribute and the others in the table are int32_t, so it cannot share
        // the cast below. An id of 0 requests nothing and the channel keeps its defaults.
        if (id == 8805)
            request(made->m8805, value);
        else if (id != 0)
            request(
                *dynamic_cast<nQEXP200::tAttribute<int32_t>*>(made->getAttributePtr(id, status)),
                static_cast<int32_t>(value));
    }
    EXPECT_EQ(compile(), c.code);
    if (c.code == 0) return;
    const auto* description = mLastStatus.getDescription();
    ASSERT_NE(description, nullptr);
    std::vector<nQATTR100::tAttributeID> reported;
    // Collects the property ids in the order they were added, so a row also fixes how many
    // attributes are reported, not just which one.
    for (const auto& item : description->getItems())
        if (item.kind == 43)
            reported.push_back(
                dynamic_cast<const nQSTAT100::tPropertyIDReportable*>(item.value.get())->getID());
    EXPECT_EQ(reported, c.reported);
    // The channel named is the one that departs from those before it: with 10054, 10054 and 10204
    // on three lines, it is line2.
    EXPECT_EQ(nQVELRU_TEST::textItem(mLastStatus, 0), c.channel);
    EXPECT_TRUE(nQVELRU_TEST::hasDeviceItem(mLastStatus, kDigitalDevice));
    EXPECT_EQ(node().inputTransferMechanism, mechanismBefore);
    EXPECT_EQ(node().outputValue8805, valueBefore);
    EXPECT_EQ(node().outputRequestCondition, conditionBefore);
}

// A channel without a request still takes part with its default. In SecondInputDiffersIn8804,
// line0 holds the default 10241 and line1 asks for 10237, which is enough to fail.
INSTANTIATE_TEST_SUITE_P(
    Sets, CDIOAgreement,
    ::testing::Values(tDisagreement{"ThirdInputDiffersIn8803",
                                    10151,
                                    {{8803, 10054}, {8803, 10054}, {8803, 10204}},
                                    -200106,
                                    {8803},
                                    u"Dev1/port0/line2"},
                      tDisagreement{"SecondInputDiffersIn8804",
                                    10151,
                                    {{0, 0}, {8804, 10237}},
                                    -200106,
                                    {8804},
                                    u"Dev1/port0/line1"},
                      tDisagreement{"OutputsDifferIn8805Only",
                                    10153,
                                    {{8805, 0}, {8805, 7}},
                                    -200106,
                                    {8805},
                                    u"Dev1/port0/line1"},
                      tDisagreement{"OutputsDifferIn8806",
                                    10153,
                                    {{0, 0}, {8806, 10204}},
                                    -200106,
                                    {8806},
                                    u"Dev1/port0/line1"},
                      tDisagreement{
                          "AgreeingOutputs", 10153, {{8806, 10204}, {8806, 10204}}, 0, {}, u""},
                      tDisagreement{"AgreeingInputs", 10151, {{0, 0}, {0, 0}, {0, 0}}, 0, {}, u""}),
    [](const auto& info) { return std::string(info.param.name); });

// With no channels there is nothing to agree on, yet compile still writes the node. For inputs the
// mechanism goes from 10054 to 10264 and the condition from 10241 to 10237; for outputs the
// condition goes from 10242 to 10240. No flag is set, as no user asked for anything.
TEST_F(CDIOTask, EmptyGroupsWriteTheirSeeds) {
    start(10151);
    ASSERT_EQ(compile(), 0);
    EXPECT_EQ(node().inputTransferMechanism, 10264u);
    EXPECT_EQ(node().inputRequestCondition, 10237u);
    EXPECT_EQ(node().inputMechanismUserSet + node().inputConditionUserSet, 0u);
    start(10153);
    ASSERT_EQ(compile(), 0);
    EXPECT_EQ(node().outputTransferMechanism, 10264u);
    EXPECT_EQ(node().outputRequestCondition, 10240u);
    EXPECT_EQ(node().outputValue8805, 0u);
    EXPECT_EQ(
        node().outputMechanismUserSet + node().outputConditionUserSet + node().output8805UserSet,
        0u);
}

TEST_F(CDIOTask, AgreedValuesComeBackIntoEveryChannel) {
    start(10153);
    tCDIOChannelExpert* a = channel(u"Dev1/port0/line0");
    tCDIOChannelExpert* b = channel(u"Dev1/port0/line1");
    request(a->m8805, 5u);
    request(b->m8805, 5u);
    ASSERT_EQ(compile(), 0);
    EXPECT_EQ(node().outputValue8805, 5u);
    EXPECT_EQ(node().output8805UserSet, 1u);
    // Neither channel requested 8806 or 8807, so these keep their defaults after the agreed values
    // are written back. The change word is 1 even for 8803, which an output channel does not show
    // to callers.
    for (tCDIOChannelExpert* c : {a, b}) {
        EXPECT_EQ(c->m8805.peekCoercedValue(), 5u);
        EXPECT_EQ(c->m8806.peekCoercedValue(), 10264);
        EXPECT_EQ(c->m8807.peekCoercedValue(), 10242);
        EXPECT_EQ(c->m8806.getChangeWord(), 1);
        EXPECT_EQ(c->m8803.getChangeWord(), 1);
    }
}

TEST_F(CDIOTask, ClockedOutputChannelIsNoInputProvider) {
    start(10153);
    tCDIOChannelExpert* c = channel(u"Dev1/port0/line0");
    nQSTAT100::tStatus2 status;
    // The answer is not needed; the query settles the channel's direction as output before the
    // interfaces are asked for.
    c->queryChannelAttributePtr(8806, status);
    const nQOBJ100::tClass& inputProvider = nQMEX200::iInputProviderExpert::getInterfaceClass();
    EXPECT_NE(c->queryChannelExpertInterfaceChainToChild(inputProvider, status), nullptr);
    // Sets the clocked mode directly on the node, without a compile. The same channel offered the
    // input provider a line earlier, so the refusal depends on the node's mode at the time of the
    // call.
    node().mode = 1;
    EXPECT_EQ(c->queryChannelExpertInterfaceChainToChild(inputProvider, status), nullptr);
    EXPECT_NE(c->queryChannelExpertInterfaceChainToChild(
                  nQMEX200::iOutputProviderExpert::getInterfaceClass(), status),
              nullptr);
    EXPECT_EQ(status.code, 0);
}

class CDIOBoards : public CDIOTask,
                   public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    void SetUp() override {
        // Calls the digital fixture's SetUp and skips CDIOTask's, which would add the PCI-Z840 as
        // well; the board under test must be the only one added here.
        nQVELRU_TEST::tDigitalTaskFixture::SetUp();
        addBoard(GetParam()->productId);
    }
};

TEST_P(CDIOBoards, ImmediateSettingsTakeTheClockedModeAndThePortsSupervisor) {
    // The table lists every board model, and those without a clocked digital record have none of
    // the parts tested here.
    if (GetParam()->clockedDIO == nullptr) GTEST_SKIP() << "no correlated digital I/O";
    start(10153);
    channel(u"Dev1/port0/line0:3");
    ASSERT_EQ(compile(), 0);
    // Each line must be of the correlated kind, which shows that the overridden line tree factory
    // was the one used.
    for (const auto& line : mTask->getLineTree()->getSubdevices().front()->getLines())
        EXPECT_NE(nQOBJ100::checkedCast<nQVELX100::tCDIOLineNode>(
                      static_cast<nQOBJ100::tObject*>(line.get())),
                  nullptr);
    auto* builder =
        dynamic_cast<nQVELX100::tCDIOImmedDigSettingsBuilder*>(mTask->getImmedSettingsBuilder());
    ASSERT_NE(builder, nullptr);
    const auto& port = *mTask->getLineTree()->getSubdevices().front();
    const auto& added = mFacade.runtime().addedSettings();
    // Four lines on one port make a single settings entry, because settings are kept per port.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added.begin()->second.supervisor, "nQVELR100::tCDIOImmedDigSupervisor");
    // The node's mode is still 0 at this point, so the port gets the ordinary static write mode.
    EXPECT_EQ(builder->findSettings(port)->mode, nQDIGR110::kModeStaticWrite);
    EXPECT_EQ(builder->findSettings(port)->identifier.getNumber(), 0);

    // A clocked task: 6, or 7 with the library's option.
    node().mode = 1;
    ASSERT_EQ(compile(), 0);
    EXPECT_EQ(builder->findSettings(port)->mode, 6u);
    // The option does not alter settings already built; the mode changes from 6 to 7 at the next
    // compile.
    builder->setClockedModeOption(1);
    ASSERT_EQ(compile(), 0);
    EXPECT_EQ(builder->findSettings(port)->mode, 7u);
}

TEST_P(CDIOBoards, ChannelsSurviveEveryFailedAllocation) {
    if (GetParam()->clockedDIO == nullptr) GTEST_SKIP() << "no correlated digital I/O";
    // Two allocators are tested in turn: the platform library's when true, the global operator new
    // when false.
    for (const bool platform : {true, false}) {
        // Fails the first allocation, then the second, and so on. The loop ends when a run
        // finishes with code 0, which means n has passed the last allocation and every earlier one
        // has been tried.
        for (uint64_t n = 1;; ++n) {
            // The task is built before the failure is armed, so n counts allocations made by
            // createChannel and compile and not those of the setup.
            start(10151);
            mFacade.runtime().clearCalls();
            nQSTAT100::tStatus2 status;
            const tName name(u"Dev1/port0/line0:1");
            const nQEXP200::tPhysicalChannelConfiguration configuration({name});
            const nQEXP200::tPhysicalChannelConfigurationItr chain(&configuration);
            {
                // Zero disarms a hook, so exactly one of the two is active in each pass.
                if (platform) nQHOST::testing::failNthAllocation(n);
                nQVELRU_TEST::tFailNthGlobalAllocation failing(platform ? 0 : n);
                mTask->createChannel(name, chain, status);
                // Runs even when createChannel has failed, with the same status, so compile must
                // also cope with an error that is already set.
                mTask->compile(status);
                // The platform hook has to be disarmed by hand, before the checks below allocate;
                // the global one ends with this scope.
                nQHOST::testing::failNthAllocation(0);
            }
            if (status.code == 0) {
                EXPECT_EQ(mTask->getChannelExperts().size(), 1u);
                EXPECT_EQ(mFacade.runtime().addedSettings().size(), 1u);
                break;
            }
            EXPECT_LT(status.code, 0) << n;
            // The task owns the objects being counted, so it must be gone before the counts can be
            // expected to be zero.
            mTask.reset();
            EXPECT_EQ(nQDIGX100::testing::liveObjects(), 0) << n;
            EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0) << n;
            // Stops the test if the error persists whatever n is, as the loop has no other limit.
            ASSERT_LT(n, 1000u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, CDIOBoards, ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable),
                         [](const auto& info) {
                             std::string name = info.param->modelName;
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so PCI-Z840 becomes PCI_Z840.
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(CDIOLineTree, DestroyingNullNodesDoesNothing) {
    nQVELX100::tCDIOLineTree tree;
    tree._destroyLineNode(nullptr);
    tree._destroyDeviceNode(nullptr);
    nQSTAT100::tStatus2 status;
    // With an error already set, both create calls must return null before they look at their
    // arguments, which is why null can be passed for them here.
    status.code = -1;
    EXPECT_EQ(tree._createDeviceNode(status), nullptr);
    EXPECT_EQ(tree._createLineNode(nullptr, 0, nullptr, status), nullptr);
}

TEST_F(CDIOTask, PopulateWithOtherCapabilitiesAnswersEmpty) {
    // A static expert's capabilities are no CDIO capabilities.
    ASSERT_TRUE(makeExpert(nQVELX100::tMIODigDeviceExpert::kClassName));
    ASSERT_EQ(initialize(), 0);
    nQVELX100::tCDIOLineTree tree;
    nQSTAT100::tStatus2 status;
    tree.initialize(status);
    nQDIGX100::tChannelGroup group;
    group.initialize(*mExpert->getDeviceCapabilities(), {}, tree, status);
    // The builder is of the correlated kind but gets the static expert's capabilities. Its
    // initialize accepts them; the mismatch is reported only when the settings are populated.
    nQVELX100::tCDIOImmedDigSettingsBuilder builder;
    nQDIGX100::tDigControlProviderExpert provider;
    builder.initialize(mFacade, provider, *mExpert->getDeviceCapabilities(), tree, group, status);
    ASSERT_EQ(status.code, 0);
    nQDIGX100::tSubdeviceNode port(0, status);
    nQDIGR110::tImmedDigSettings settings;
    std::string type = "DigitalPort";
    // An arbitrary starting value, there to show that the failing call does not write to this
    // argument.
    uint32_t value = 42;
    EXPECT_EQ(
        builder._populateIDAndAdditionalSettings(settings, port, nQDIGX100::tLineIterator(&port),
                                                 kDigitalDevice, type, value, status),
        "");
    EXPECT_EQ(status.code, -89000);
    EXPECT_EQ(value, 42u);
    // The device is already in the identifier although the call failed, so settings can be partly
    // filled after an error.
    EXPECT_EQ(settings.identifier.getGUID(), kDigitalDevice);
}

}  // namespace

namespace {

// Built on the digital fixture directly, since the test needs a static expert created by name and
// not the correlated task that CDIOTask prepares.
class CDIOChannelInitialize : public nQVELRU_TEST::tDigitalTaskFixture {};

TEST_F(CDIOChannelInitialize, ATreeOfAnotherKindLeavesAnUnusableChannel) {
    addBoard(nQVELRU_TEST::modelNamed("PCI-Z840")->productId);
    ASSERT_TRUE(makeExpert(nQVELX100::tMIODigDeviceExpert::kClassName));
    ASSERT_EQ(initialize(), 0);
    auto channel = nQVELRU_TEST::createByName<tCDIOChannelExpert>(tCDIOChannelExpert::kClassName);
    ASSERT_NE(channel, nullptr);
    const nQEXP200::tPhysicalChannelConfiguration configuration({tName(u"Dev1/port0/line0")});
    nQSTAT100::tStatus2 status;
    // The static expert's tree has a plain device node.
    channel->initialize(mFacade, mExpert->getDeviceCapabilities(), nullptr, *mExpert->getLineTree(),
                        tName(u"Dev1/port0/line0"), configuration, *mExpert, 1, status);
    EXPECT_EQ(status.code, -89000);
    EXPECT_STREQ(status.getSourceFile(), tCDIOChannelExpert::kSourceFile);
    // The failed initialize must not leave the channel's line behind in a tree that belongs to the
    // expert.
    EXPECT_EQ(mExpert->getLineTree()->getLineCount(), 0u);
    // The status is replaced before each call, so every code checked below comes from that call
    // and not from an earlier failure.
    status = nQSTAT100::tStatus2();
    EXPECT_EQ(channel->queryChannelAttributePtr(8803, status), nullptr);
    EXPECT_EQ(status.code, -50004);
    status = nQSTAT100::tStatus2();
    channel->compile(status);
    EXPECT_EQ(status.code, -50004);
    status = nQSTAT100::tStatus2();
    // The same call again gives a different code, -50150 instead of -89000: a channel whose
    // initialize failed cannot be initialized a second time.
    channel->initialize(mFacade, mExpert->getDeviceCapabilities(), nullptr, *mExpert->getLineTree(),
                        tName(u"Dev1/port0/line0"), configuration, *mExpert, 1, status);
    EXPECT_EQ(status.code, -50150);
    // Destroying the half-initialized channel must also leave the tree untouched, so the line
    // count is checked once more.
    channel.reset();
    EXPECT_EQ(mExpert->getLineTree()->getLineCount(), 0u);
}

}  // namespace

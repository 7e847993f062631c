// The digital library's plain device expert running a static task alone: the line names, the
// line tree, the immediate settings the runtime receives, the control lists, the
// initialize-once rule and allocation failures.
#include "qdig/tDigDeviceExpert.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qdig/tDigControlProviderExpert.h"
#include "qdig/testing.h"
#include "qexp/tDiscreteRangeFlyweight.h"
#include "qexp/testing.h"
#include "qhost/testing.h"
#include "qobj/tClass.h"
#include "qrtl/tControlOperation.h"
#include "support/globalAllocationFailure.h"
#include "support/tDigitalTaskFixture.h"

namespace {

using nQDIGX100::tDigDeviceExpert;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

// Runs a static digital task through the device expert without the rest of the driver. The fixture
// supplies the board and the facade, whose recording runtime shows which settings and controls
// arrive. Each task goes through initialize, createChannel and compile in that order: channels put
// lines into a tree of ports, and compile turns each port into one block of settings. Later tests
// change attributes, disable channels, replace the stream builder or make a step fail, then
// compare the tree, the control lists and the runtime's records.
const nQOBJ100::tGUID& kDevice = nQVELRU_TEST::kDigitalDevice;

struct tLineNameCase {
    const char16_t* name;
    int32_t code;
    // Stays empty for a refused name, so a failed expansion must leave no partial result.
    std::vector<std::u16string> lines;
};

TEST(DigLineNames, ExpandAsWritten) {
    // A range runs in the direction written, so 5:4 gives line5 and then line4. A port without a
    // line stands for its eight lines, and "Port1" comes back as "port1". The refused names have a
    // line number of 32, no number, no port, an open range or characters after the range.
    const tLineNameCase cases[] = {
        {u"Dev1/port0/line0:3",
         0,
         {u"Dev1/port0/line0", u"Dev1/port0/line1", u"Dev1/port0/line2", u"Dev1/port0/line3"}},
        {u"port1/line2", 0, {u"port1/line2"}},
        {u"Dev1/port0/line5:4", 0, {u"Dev1/port0/line5", u"Dev1/port0/line4"}},
        {u"Dev2/Port1",
         0,
         {u"Dev2/port1/line0", u"Dev2/port1/line1", u"Dev2/port1/line2", u"Dev2/port1/line3",
          u"Dev2/port1/line4", u"Dev2/port1/line5", u"Dev2/port1/line6", u"Dev2/port1/line7"}},
        {u"Dev1/port0/line32", -50150, {}},
        {u"Dev1/port0/line", -50150, {}},
        {u"Dev1/ai0", -50150, {}},
        {u"Dev1/port0/line1:", -50150, {}},
        {u"Dev1/port0/line1:2x", -50150, {}},
    };
    for (const auto& c : cases) {
        nQSTAT100::tStatus2 status;
        std::vector<nQDIGX100::tLineName> lines;
        nQDIGX100::expandLineNames(c.name, lines, status);
        // The label is the first three characters, narrowed one by one; that works because each
        // name in the table is longer than that and plain ASCII.
        EXPECT_EQ(status.code, c.code) << std::string(c.name, c.name + 3);
        std::vector<std::u16string> names;
        for (const auto& line : lines) names.push_back(line.name);
        EXPECT_EQ(names, c.lines);
    }
}

class DigDeviceExpert : public nQVELRU_TEST::tDigitalTaskFixture {
  protected:
    void SetUp() override {
        nQVELRU_TEST::tDigitalTaskFixture::SetUp();
        // The board has to exist before an expert is made for it. A fatal failure in SetUp keeps
        // the test body from running.
        addBoard(0);
        ASSERT_TRUE(makeExpert(tDigDeviceExpert::kClassName));
    }
    nQDIGX100::tDigChannelExpert* createChannel(const char16_t* name, nQSTAT100::tStatus2& status) {
        return nQVELRU_TEST::tDigitalTaskFixture::createChannel(name, status);
    }
    const nQDIGR110::tImmedDigSettings* settingsOf(const nQDIGX100::tSubdeviceNode& port) {
        // The accessor returns an interface, while findSettings belongs to the concrete builder.
        // With another builder the result is null, so callers that dereference it rely on a
        // compiled static task.
        auto* builder =
            dynamic_cast<nQDIGX100::tImmedDigSettingsBuilder*>(mExpert->getImmedSettingsBuilder());
        return builder != nullptr ? builder->findSettings(port) : nullptr;
    }
    // The controls the runtime received since its calls were last cleared: {id, code, block}.
    struct tSentControl {
        uint32_t primitiveID;
        uint32_t code;
        std::vector<uint8_t> input;
        // Compares id, code and every byte of the block, so whole lists can be checked with one
        // EXPECT_EQ.
        bool operator==(const tSentControl&) const = default;
    };
    std::vector<tSentControl> sentControls() {
        std::vector<tSentControl> sent;
        for (const auto& call : mFacade.runtime().calls())
            if (call.call == nQRTX220::testing::tCall::kControl)
                sent.push_back({call.primitiveID, call.controlCode, call.input});
        return sent;
    }
    std::vector<nQRTL100::tControlOperation> commitOperations() {
        struct tAdder : nQEXP200::iItemAdder<nQRTL100::tControlOperation> {
            void add(const nQRTL100::tControlOperation& op, nQSTAT100::tStatus2&) override {
                items.push_back(op);
            }
            std::vector<nQRTL100::tControlOperation> items;
        } adder;
        nQSTAT100::tStatus2 status;
        // The provider is asked for at each call, so the list shows the expert's state at that
        // moment.
        auto* provider =
            nQOBJ100::checkedCast<nQEXP200::iControlProviderExpert>(mExpert->queryExpertInterface(
                nQEXP200::iControlProviderExpert::getInterfaceClass(), status));
        // ASSERT_NE cannot be used in a function that returns a value, hence the separate null
        // test below; a missing provider gives an empty list and a recorded failure.
        EXPECT_NE(provider, nullptr);
        if (provider != nullptr) provider->addCommitOperations(adder, status);
        return adder.items;
    }
};

TEST_F(DigDeviceExpert, IsRegisteredByName) {
    int32_t code = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName("nQDIGX100::tDigDeviceExpert", code);
    ASSERT_NE(cls, nullptr);
    nQOBJ100::tObject* object = cls->newInstance(code);
    EXPECT_NE(nQOBJ100::checkedCast<nQEXP200::iDeviceExpert>(object), nullptr);
    // The object goes back to the class that made it instead of being deleted here.
    cls->deleteInstance(object, code);
    EXPECT_EQ(code, 0);
}

TEST_F(DigDeviceExpert, StaticInputTaskAddsOneReaderPerPort) {
    ASSERT_EQ(initialize(), 0);
    nQSTAT100::tStatus2 status;
    createChannel(u"Dev1/port0/line0:3", status);
    createChannel(u"Dev1/port1/line2", status);
    ASSERT_EQ(status.code, 0);
    mExpert->compile(status);
    ASSERT_EQ(status.code, 0);

    const auto& subdevices = mExpert->getLineTree()->getSubdevices();
    // Five lines over two ports make two subdevices, in the order the ports were first used.
    ASSERT_EQ(subdevices.size(), 2u);
    EXPECT_EQ(subdevices[0]->getPortNumber(), 0u);
    EXPECT_EQ(subdevices[0]->getLineMask(), 0xFu);
    EXPECT_EQ(subdevices[0]->getLines()[3]->getName(), u"Dev1/port0/line3");
    EXPECT_EQ(subdevices[1]->getLineMask(), 0x4u);

    const auto& added = mFacade.runtime().addedSettings();
    ASSERT_EQ(added.size(), 2u);
    auto* builder =
        dynamic_cast<nQDIGX100::tImmedDigSettingsBuilder*>(mExpert->getImmedSettingsBuilder());
    ASSERT_NE(builder, nullptr);
    for (const auto& subdevice : subdevices) {
        const auto* settings = builder->findSettings(*subdevice);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->mode, nQDIGR110::kModeStaticRead);
        EXPECT_EQ(settings->identifier.getGUID(), kDevice);
        EXPECT_EQ(settings->identifier.getPrimitiveTypeName(), "DigitalPort");
        EXPECT_EQ(settings->identifier.getNumber(),
                  static_cast<int32_t>(subdevice->getPortNumber()));
        const uint32_t id = subdevice->getKernelModeImmediatePrimitiveID();
        // The id kept in the tree node is the key under which the runtime received the port's
        // settings; controls later use the same id.
        ASSERT_EQ(added.count(id), 1u);
        EXPECT_EQ(added.at(id).supervisor, nQDIGR110::kImmedDigReaderSupName);
        EXPECT_EQ(added.at(id).environment.kind, 2u);
    }
    const std::vector<nQRTL100::tControlOperation> expected = {
        {subdevices[0]->getKernelModeImmediatePrimitiveID(), 1},
        {subdevices[1]->getKernelModeImmediatePrimitiveID(), 1}};
    // One operation with code 1 for each port, in tree order, however many lines the port has.
    EXPECT_EQ(commitOperations(), expected);

    // The library journalled what it was asked, in order.
    std::vector<std::string> requests;
    // Keeps only requests that start with the expert's own class name, since other parts may write
    // to the same journal.
    for (const auto& entry : nQDIGX100::testing::journal())
        if (entry.request.rfind("tDigDeviceExpert::", 0) == 0) requests.push_back(entry.request);
    EXPECT_EQ(requests, (std::vector<std::string>{
                            "tDigDeviceExpert::initialize", "tDigDeviceExpert::createChannel",
                            "tDigDeviceExpert::createChannel", "tDigDeviceExpert::compile"}));

    // A second compile updates what it added.
    mFacade.runtime().clearCalls();
    mExpert->compile(status);
    EXPECT_EQ(status.code, 0);
    // One update for each of the two ports and no add, so the ids from the first compile stay in
    // use.
    EXPECT_EQ(mFacade.runtime().callKinds(),
              (std::vector<nQRTX220::testing::tCall>{nQRTX220::testing::tCall::kUpdate,
                                                     nQRTX220::testing::tCall::kUpdate}));
}

TEST_F(DigDeviceExpert, StaticOutputTaskWritesAndDisablingGivesThePortBack) {
    ASSERT_EQ(initialize(), 0);
    // Must come before createChannel: the type in force when the channel is made decides that the
    // port gets a writer and the group direction 1.
    setChannelType(10153);
    nQSTAT100::tStatus2 status;
    auto* channel = createChannel(u"Dev1/port0/line1", status);
    ASSERT_NE(channel, nullptr);
    mExpert->compile(status);
    ASSERT_EQ(status.code, 0);
    ASSERT_EQ(mFacade.runtime().addedSettings().size(), 1u);
    EXPECT_EQ(mFacade.runtime().addedSettings().begin()->second.supervisor,
              nQDIGR110::kImmedDigWriterSupName);
    EXPECT_EQ(mExpert->getChannelGroup()->getDirection(), 1u);

    mExpert->disableChannel(tName(u"Dev1/port0/line1"), status);
    EXPECT_EQ(status.code, 0);
    // Disabling the only channel of the port takes its settings out of the runtime and the port
    // out of the tree without another compile.
    EXPECT_TRUE(mFacade.runtime().addedSettings().empty());
    EXPECT_TRUE(mExpert->getLineTree()->getSubdevices().empty());
}

TEST_F(DigDeviceExpert, PartsLiveFromInitializeAndListEachPortOnceAfterRecompiles) {
    ASSERT_EQ(initialize(), 0);
    // Taken before the first channel exists, so the comparisons below would show a part that was
    // created again by a compile.
    nQDIGX100::tChannelGroup* group = mExpert->getChannelGroup();
    auto* streamBuilder = mExpert->getStreamBuilder();
    ASSERT_NE(group, nullptr);
    ASSERT_NE(mExpert->getImmedSettingsBuilder(), nullptr);
    ASSERT_NE(streamBuilder, nullptr);
    EXPECT_EQ(mExpert->getCompileMark(), 0u);
    nQSTAT100::tStatus2 status;
    auto* channel = createChannel(u"Dev1/port0/line0", status);
    createChannel(u"Dev1/port1/line0", status);
    // Repeated compiles must replace the lists rather than add to them: two ports compiled three
    // times still give two commit operations, not six.
    for (int i = 0; i < 3; ++i) mExpert->compile(status);
    ASSERT_EQ(status.code, 0);
    // The builders keep the group they were given: it is the same one all along.
    EXPECT_EQ(mExpert->getChannelGroup(), group);
    EXPECT_EQ(mExpert->getStreamBuilder(), streamBuilder);
    EXPECT_EQ(group->getChannelExperts().size(), 2u);
    EXPECT_EQ(group->getChannelExperts().front(), channel);
    // The mark is 0 before the first compile and 1 after three, so it does not count compiles.
    EXPECT_EQ(mExpert->getCompileMark(), 1u);
    EXPECT_EQ(commitOperations().size(), 2u);

    mExpert->disableChannel(tName(u"Dev1/port0/line0"), status);
    mExpert->compile(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(group->getChannelExperts().size(), 1u);
    // The disabled channel was alone on port 0, so only the operation of port 1 is left.
    EXPECT_EQ(commitOperations().size(), 1u);
}

TEST_F(DigDeviceExpert, ChannelLinesGetTheirPlacesAtEveryCompile) {
    ASSERT_EQ(initialize(), 0);
    nQSTAT100::tStatus2 status;
    auto* first = createChannel(u"Dev1/port1/line2", status);
    auto* second = createChannel(u"Dev1/port0/line5:4", status);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->getLineInfos().size(), 2u);
    // The lines of a channel keep the order of its name, here 5 before 4; the offsets below follow
    // the same order.
    EXPECT_EQ(second->getLineInfos()[0]->getLineNode().getName(), u"Dev1/port0/line5");
    mExpert->compile(status);
    ASSERT_EQ(status.code, 0);
    using tOffsets = std::vector<uint32_t>;
    // Line offsets are line numbers within a port. Port offsets are places among the task's ports:
    // port 1 was used first and has place 0, so both lines of port 0 have place 1. Waveform
    // offsets count the lines within the channel, 0 and 1.
    EXPECT_EQ(first->getLineOffsets(status), tOffsets{2});
    EXPECT_EQ(first->getPortOffsets(status), tOffsets{0});
    EXPECT_EQ(second->getLineOffsets(status), (tOffsets{5, 4}));
    EXPECT_EQ(second->getPortOffsets(status), (tOffsets{1, 1}));
    EXPECT_EQ(second->getWaveformOffsets(status), (tOffsets{0, 1}));

    // Port 1 leaves with its only channel; port 0 moves up at the next compile.
    mExpert->disableChannel(tName(u"Dev1/port1/line2"), status);
    mExpert->compile(status);
    // The place changes only because of the compile above, so offsets read before it no longer
    // hold.
    EXPECT_EQ(second->getPortOffsets(status), (tOffsets{0, 0}));
    EXPECT_EQ(status.code, 0);
}

TEST_F(DigDeviceExpert, ChannelAnswersItsAttributesTogetherAndGuardsTheMemoryMapEnables) {
    ASSERT_EQ(initialize(), 0);
    nQSTAT100::tStatus2 status;
    auto* channel = createChannel(u"Dev1/port0/line0", status);
    ASSERT_NE(channel, nullptr);
    // Starts with one element, so the comparison with five also shows that the query replaces what
    // the vector held.
    std::vector<nQEXP200::iAttribute*> found{nullptr};
    // The answers come in the order of the ids asked for. The unknown 1234 gets a null pointer in
    // its place and leaves the status at 0, so callers have to test each pointer.
    channel->queryChannelAttributePtrs({6290, 6271, 6288, 6289, 1234}, found, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(found, (std::vector<nQEXP200::iAttribute*>{
                         &channel->getDOMemMapEnableAttribute(),
                         &channel->getChannelTypeAttribute(), &channel->getTristateAttribute(),
                         &channel->getDIMemMapEnableAttribute(), nullptr}));
    for (auto* enable :
         {&channel->getDIMemMapEnableAttribute(), &channel->getDOMemMapEnableAttribute()}) {
        EXPECT_EQ(enable->getState(), 0);
        EXPECT_EQ(enable->getDefaultValue(), 0u);
        // An unchecked cast: it holds only while the enables describe their range as a discrete
        // list of uint32_t.
        const auto* range = static_cast<const nQEXP200::tDiscreteRangeFlyweight<uint32_t>*>(
            enable->getRangeDescription());
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(range->values, range->values + range->count),
                  (std::vector<uint32_t>{0, 1}));
        // A status of its own, so the expected error does not reach the next round or the outer
        // status.
        nQSTAT100::tStatus2 refused;
        mFacade.setAttributeAsUser(*enable, 2u, refused);
        EXPECT_LT(refused.code, 0);
        // The refused 2 leaves the coerced value at its default of 0.
        EXPECT_EQ(enable->peekCoercedValue(), 0u);
    }
}

TEST_F(DigDeviceExpert, TristateReachesTheSettingsAndTheCommittedPorts) {
    ASSERT_EQ(initialize(), 0);
    nQSTAT100::tStatus2 status;
    auto* channel = createChannel(u"Dev1/port0/line1:2", status);
    createChannel(u"Dev1/port0/line4", status);
    mExpert->compile(status);
    ASSERT_EQ(status.code, 0);
    const nQDIGX100::tSubdeviceNode& port = *mExpert->getLineTree()->getSubdevices().front();
    EXPECT_EQ(settingsOf(port)->tristate, 0x16u);  // every line tristated by default

    // Before the task is committed a change waits for the next compile.
    auto& tristate = channel->getTristateAttribute();
    mFacade.runtime().clearCalls();
    mFacade.setAttributeAsUser(tristate, 0u, status);
    EXPECT_TRUE(sentControls().empty());
    mExpert->compile(status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(settingsOf(port)->tristate, 0x10u);
    // As the runtime received it: the tristate word comes just before the base part's id.
    const std::vector<uint8_t>& bytes = mFacade.runtime().calls().back().settings.bytes;
    // Keeps end() - 8 inside the buffer. The last four bytes are the base part's id and the four
    // before them the tristate word, lowest byte first.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 8, bytes.end() - 4),
              (std::vector<uint8_t>{0x10, 0, 0, 0}));

    // On a committed task, even one refusing plain changes, it goes to the port at once.
    mFacade.setCommitted(true);
    mFacade.setChangesRefused(true);
    // Drops the update of the compile, so whatever is recorded next comes from the attribute
    // change alone.
    mFacade.runtime().clearCalls();
    mFacade.setAttributeAsUser(tristate, 1u, status);
    ASSERT_EQ(status.code, 0);
    const uint32_t id = port.getKernelModeImmediatePrimitiveID();
    EXPECT_EQ(sentControls(), (std::vector<tSentControl>{{id, 5, {0x06, 0, 0, 0, 1, 0, 0, 0}}}));
    EXPECT_EQ(port.getTristateMask(), 0x16u);

    // A control that fails keeps the old value, in the attribute and in the lines.
    mFacade.runtime().failCall(nQRTX220::testing::tCall::kControl, 1, -88888);
    mFacade.setAttributeAsUser(tristate, 0u, status);
    EXPECT_EQ(status.code, -88888);
    EXPECT_EQ(tristate.peekCoercedValue(), 1u);
    EXPECT_EQ(port.getTristateMask(), 0x16u);
}

TEST_F(DigDeviceExpert, TransactionRollsBackThroughTheCommittedTask) {
    ASSERT_EQ(initialize(), 0);
    nQSTAT100::tStatus2 status;
    auto* channel = createChannel(u"Dev1/port0/line3", status);
    mExpert->compile(status);
    ASSERT_EQ(status.code, 0);
    mFacade.setCommitted(true);
    auto& tristate = channel->getTristateAttribute();
    auto& enable = channel->getDIMemMapEnableAttribute();

    channel->beginAttributeTransaction(status);
    // A second begin is refused while a transaction is open. Its separate status keeps the -50150
    // away from the calls that follow.
    nQSTAT100::tStatus2 again;
    channel->beginAttributeTransaction(again);
    EXPECT_EQ(again.code, -50150);
    mFacade.setAttributeAsUser(tristate, 0u, status);
    mFacade.setAttributeAsUser(enable, 1u, status);
    // On a committed task the change to 0 was sent at once; clearing it leaves only what the
    // roll-back sends.
    mFacade.runtime().clearCalls();
    channel->rollBackAttributeTransaction(status);
    ASSERT_EQ(status.code, 0);
    const uint32_t id =
        mExpert->getLineTree()->getSubdevices().front()->getKernelModeImmediatePrimitiveID();
    EXPECT_EQ(sentControls(), (std::vector<tSentControl>{{id, 5, {0x08, 0, 0, 0, 1, 0, 0, 0}}}));
    for (auto* attribute : {&tristate, &enable}) {
        // State 0 means the attribute is at its default again; a value set by the user and kept
        // gives state 1, as the end of the test shows.
        EXPECT_EQ(attribute->getState(), 0);
        EXPECT_EQ(attribute->getUserDesiredValue(), attribute->getDefaultValue());
        EXPECT_EQ(attribute->peekCoercedValue(), attribute->getDefaultValue());
    }
    EXPECT_FALSE(channel->isInAttributeTransaction());

    // A committed transaction keeps its changes; a roll-back without one does nothing.
    channel->beginAttributeTransaction(status);
    mFacade.setAttributeAsUser(enable, 1u, status);
    channel->commitAttributeTransaction(status);
    // The commit closed the transaction, so this finds nothing to undo and must leave both the
    // enable and the status alone.
    channel->rollBackAttributeTransaction(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(enable.peekCoercedValue(), 1u);
    EXPECT_EQ(enable.getState(), 1);
}

// A provider that counts what it was asked to list.
struct tListingProvider : nQEXP200::iControlProviderExpert {
    void* ___CPPKRLDynamicCast(const void* id) override {
        return nQOBJ100::castThroughBases<tListingProvider, nQEXP200::iControlProviderExpert>(this,
                                                                                              id);
    }
    static nQOBJ100::tClassIDWord kClassIDWord;
    void addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override {
        // The provider's code stands in the place of the primitive id, which tells the providers
        // apart in a merged list; the second number is 1 for commit and 2 for start.
        adder.add({code, 1}, status);
    }
    void addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) override {
        adder.add({code, 2}, status);
    }
    void addStopOperations(tAdder&, nQSTAT100::tStatus2&) override {}
    void addUncommitOperations(tAdder&, nQSTAT100::tStatus2&) override {}
    uint32_t code = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};
// Holding its own address gives the word a value that no other class's word has.
nQOBJ100::tClassIDWord tListingProvider::kClassIDWord = &tListingProvider::kClassIDWord;

TEST(DigControlProviderExpert, RegistrationsUpdateInPlaceAndEndAtEachDeviceCompile) {
    struct tAdder : nQEXP200::iItemAdder<nQRTL100::tControlOperation> {
        void add(const nQRTL100::tControlOperation& op, nQSTAT100::tStatus2&) override {
            items.push_back(op);
        }
        std::vector<nQRTL100::tControlOperation> items;
    };
    // Commit operations come first and start operations second in one list, so a single comparison
    // covers both lists and the order within them.
    const auto lists = [](nQDIGX100::tDigControlProviderExpert& expert) {
        tAdder adder;
        nQSTAT100::tStatus2 status;
        expert.addCommitOperations(adder, status);
        expert.addStartOperations(adder, status);
        return adder.items;
    };
    using tOps = std::vector<nQRTL100::tControlOperation>;
    nQDIGX100::tDigControlProviderExpert expert;
    tListingProvider a, b;
    a.code = 7;
    b.code = 8;
    nQSTAT100::tStatus2 status;
    expert.registerControlProvider(a, 0, 1, status);
    expert.registerControlProvider(b, 1, 1, status);
    // The first number asks for the start list and the second for the commit list. After this call
    // a is in the start list only and b in both, which gives {8, 1}, then {7, 2} and {8, 2}. That
    // 7 still precedes 8 shows that a was updated and not appended.
    expert.registerControlProvider(a, 1, 0, status);  // a keeps its place, with the new flags
    EXPECT_EQ(lists(expert), (tOps{{8, 1}, {7, 2}, {8, 2}}));
    expert.unregisterControlProvider(b);
    EXPECT_EQ(lists(expert), (tOps{{7, 2}}));
    // Registrations last for one device compile: after this call the lists are empty until the
    // providers register again.
    expert.onDeviceCompile(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(lists(expert).empty());
    EXPECT_EQ(expert.getDeviceCompileCount(), 1u);
}

// A derived expert that swaps its stream builder, as a clocked task's expert does.
class tSwappingDigDeviceExpert : public tDigDeviceExpert {
  public:
    void swapStreamBuilder(nQDIGX100::iDigStreamBuilder* builder) {
        // The expert takes over the builder passed in and deletes the one it held, so callers hand
        // over a new object and must not use the old one again.
        _replaceStreamBuilder(builder);
    }
};

// A stream builder that lists itself with the control-provider expert at every compile.
class tListingStreamBuilder : public nQDIGX100::tStaticDigStreamBuilder, public tListingProvider {
  public:
    void* ___CPPKRLDynamicCast(const void* id) override {
        return nQOBJ100::castThroughBases<tListingStreamBuilder, nQDIGX100::tStaticDigStreamBuilder,
                                          tListingProvider>(this, id);
    }
    // The class needs a word of its own; otherwise the name would refer to that of a base class.
    static nQOBJ100::tClassIDWord kClassIDWord;
    void initialize(nQEXP200::iTaskFacade& facade,
                    nQDIGX100::iDigControlProviderExpert& controlProvider,
                    nQDIGX100::tDigDeviceCapabilities& capabilities, nQDIGX100::tLineTree& tree,
                    nQDIGX100::tChannelGroup& group, nQSTAT100::tStatus2& status) override {
        // Kept because compile receives only a status. Compiling before initialize would go
        // through a null pointer.
        mControlProvider = &controlProvider;
        tStaticDigStreamBuilder::initialize(facade, controlProvider, capabilities, tree, group,
                                            status);
    }
    void compile(nQSTAT100::tStatus2& status) override {
        // Repeated at each compile because the control-provider expert drops its registrations
        // then. The flags 0 and 1 ask for the commit list only.
        mControlProvider->registerControlProvider(*this, 0, 1, status);
        tStaticDigStreamBuilder::compile(status);
    }

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

  private:
    nQDIGX100::iDigControlProviderExpert* mControlProvider = nullptr;
};
nQOBJ100::tClassIDWord tListingStreamBuilder::kClassIDWord = &tListingStreamBuilder::kClassIDWord;

TEST_F(DigDeviceExpert, AReplacedStreamBuilderLeavesTheLists) {
    tSwappingDigDeviceExpert expert;
    nQSTAT100::tStatus2 status;
    // Comes first, because the parts passed to the new builder below are created by it.
    expert.initialize(mFacade, nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(mDeviceObject)),
                      status);
    auto* listing = new tListingStreamBuilder;
    listing->code = 99;
    expert.swapStreamBuilder(listing);
    // The swap only stores the builder, so the test initializes it with the expert's own parts.
    // This must happen before compile, which uses the control provider kept here.
    listing->initialize(mFacade, *expert.getControlProviderExpert(),
                        *expert.getDeviceCapabilities(), *expert.getLineTree(),
                        *expert.getChannelGroup(), status);
    expert.compile(status);
    ASSERT_EQ(status.code, 0);
    const auto listed = [&] {
        auto* provider =
            nQOBJ100::checkedCast<nQEXP200::iControlProviderExpert>(expert.queryExpertInterface(
                nQEXP200::iControlProviderExpert::getInterfaceClass(), status));
        struct tAdder : nQEXP200::iItemAdder<nQRTL100::tControlOperation> {
            void add(const nQRTL100::tControlOperation& op, nQSTAT100::tStatus2&) override {
                items.push_back(op);
            }
            std::vector<nQRTL100::tControlOperation> items;
        } adder;
        provider->addCommitOperations(adder, status);
        return adder.items;
    };
    // No channel was created, so there are no ports to add operations and the builder's own entry
    // stands alone.
    EXPECT_EQ(listed(), (std::vector<nQRTL100::tControlOperation>{{99, 1}}));
    // The old builder is deleted at once; the lists no longer reach it.
    expert.swapStreamBuilder(new nQDIGX100::tStaticDigStreamBuilder);
    // No compile comes between the swap and this call, so the swap itself must have removed the
    // registration; otherwise the list would call into a deleted object.
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(status.code, 0);
}

TEST_F(DigDeviceExpert, RefusesLinesTwiceAndMixedDirections) {
    ASSERT_EQ(initialize(), 0);
    nQSTAT100::tStatus2 status;
    createChannel(u"Dev1/port0/line0:1", status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(createChannel(u"Dev1/port0/line1", status), nullptr);
    EXPECT_EQ(status.code, -50150);
    EXPECT_EQ(mExpert->getLineTree()->getLineCount(), 2u);

    status = nQSTAT100::tStatus2();
    // The first channel was made as input; this makes the next one output on the same port, on a
    // line that is still free.
    setChannelType(10153);
    createChannel(u"Dev1/port0/line4", status);
    mExpert->compile(status);
    EXPECT_EQ(status.code, -50150);
    // The mixed task is refused before any port's settings reach the runtime.
    EXPECT_TRUE(mFacade.runtime().addedSettings().empty());
}

TEST_F(DigDeviceExpert, InitializesOnceAndAnswersNothingBefore) {
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(createChannel(u"Dev1/port0/line0", status), nullptr);
    EXPECT_EQ(status.code, -50004);
    // The status carries -50004 from the refused channel; a fresh one shows that compile reports
    // the error by itself.
    status = nQSTAT100::tStatus2();
    mExpert->compile(status);
    EXPECT_EQ(status.code, -50004);

    ASSERT_EQ(initialize(), 0);
    auto* tree = mExpert->getLineTree();
    // The second call is refused and the tree stays the same object, so pointers handed out after
    // the first call remain valid.
    EXPECT_EQ(initialize(), -50150);
    EXPECT_EQ(mExpert->getLineTree(), tree);
}

TEST_F(DigDeviceExpert, FailedCapabilitiesLeaveAnUnusableExpert) {
    nQDIGX100::testing::failCapabilitiesInitialize(-88888);
    EXPECT_EQ(initialize(), -88888);
    // The expert exposes none of its parts after the failure, and createChannel answers -50004 as
    // if initialize had not been called.
    EXPECT_EQ(mExpert->getDeviceCapabilities(), nullptr);
    EXPECT_EQ(mExpert->getLineTree(), nullptr);
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(createChannel(u"Dev1/port0/line0", status), nullptr);
    EXPECT_EQ(status.code, -50004);
}

TEST_F(DigDeviceExpert, SurvivesEveryFailedAllocation) {
    // Each round makes the nth allocation fail, with n growing by one, until a round finishes with
    // status 0 because it needs fewer than n allocations.
    for (uint64_t n = 1;; ++n) {
        ASSERT_TRUE(makeExpert(tDigDeviceExpert::kClassName));
        // The runtime outlives the expert of each round, so its record is cleared here.
        mFacade.runtime().clearCalls();
        nQSTAT100::tStatus2 status;
        const tName name(u"Dev1/port0/line0:2");
        const nQEXP200::tPhysicalChannelConfiguration configuration({name});
        const nQEXP200::tPhysicalChannelConfigurationItr chain(&configuration);
        // The inputs are built outside the failing scope, so the failure can hit only the three
        // calls under test.
        nCFGDB::IcfgdbObjectEZPtr object(nCFGDB::testing::objectFor(mDeviceObject));
        {
            // The guard ends with the block, before the checks allocate memory of their own.
            nQVELRU_TEST::tFailNthGlobalAllocation failing(n);
            // The status is not checked between the calls: after a failure the later ones still
            // run and must cope with an expert that is only partly set up.
            mExpert->initialize(mFacade, std::move(object), status);
            mExpert->createChannel(name, chain, status);
            mExpert->compile(status);
        }
        if (status.code == 0) {
            EXPECT_EQ(mFacade.runtime().addedSettings().size(), 1u);
            EXPECT_EQ(mExpert->getLineTree()->getLineCount(), 3u);
            break;
        }
        EXPECT_LT(status.code, 0) << n;
        // The expert must be gone before the count; after that, an object still alive or settings
        // left in the runtime mean that a failed step was not undone.
        mExpert.reset();
        EXPECT_EQ(nQDIGX100::testing::liveObjects(), 0) << n;
        EXPECT_TRUE(mFacade.runtime().addedSettings().empty()) << n;
        // Ends the test if the status never reaches 0, which would otherwise keep the loop
        // running.
        ASSERT_LT(n, 500u);
    }
}

}  // namespace

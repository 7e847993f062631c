// The accessory device expert over the store stand-in: the CJC channel's name from the
// connection object, the failures of its reads, channels made by the parent with the accessory
// channel in front, removal, forwarding to the parent, analysis and compile over its channels,
// refusals before initialize, and failing allocations.
#include "qmiox/Accessories/tAccessoriesDeviceExpert.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qexp/testing.h"
#include "qobj/tRecordingObjectWriter.h"
#include "support/allocationFailureSweep.h"
#include "support/modelNamed.h"
#include "support/tAccessoryStore.h"
#include "support/tRecordingParentExpert.h"
#include "support/tStandInFixture.h"
#include "support/tTestParentChannel.h"
#include "support/tTimingTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQVELX100::tAccessoriesDeviceExpert;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

constexpr uint32_t kTXB20 = 0x6a06;
constexpr uint32_t kTXC20 = 0x6a07;

class AccessoriesDevice : public tStandInFixture {
  protected:
    // Each call makes a new holder for the connection object. It ends with the calling expression,
    // so a count read afterwards shows what the expert itself holds.
    nCFGDB::IcfgdbObjectEZPtr connectionOf(const tAccessoryStore::tAccessory& accessory) {
        return nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(accessory.connection));
    }
    // Made by name and initialized over the accessory's connection object.
    std::unique_ptr<tAccessoriesDeviceExpert, tDeleteThroughClass> make(
        const tAccessoryStore::tAccessory& accessory, int32_t code = 0) {
        // The expert is returned even when initialize fails. A test passes the code it expects and
        // can then check how the failed expert behaves.
        auto expert = createByName<tAccessoriesDeviceExpert>(tAccessoriesDeviceExpert::kClassName);
        nQSTAT100::tStatus2 status;
        expert->initialize(mFacade, connectionOf(accessory), status);
        EXPECT_EQ(status.code, code);
        return expert;
    }
    // Builds a chain of two steps: the board's physical channel, which is ai7 whatever the name,
    // and the accessory's, which has the given name. So "create ai9" in the parent's log is the
    // name of the channel, not the board's physical channel.
    nQEXP200::iChannelExpert* create(tAccessoriesDeviceExpert& expert, const char16_t* name,
                                     nQSTAT100::tStatus2& status) {
        // Kept until the next call: the recording parent keeps the step it was handed.
        mBoard = nQEXP200::tPhysicalChannelConfiguration({tName(u"ai7")});
        // The step keeps the address of the board's configuration, so both are members and the
        // configuration is filled first. The accessory's step can be a local, since the parent is
        // handed the board's step behind it.
        mBoardStep = nQEXP200::tPhysicalChannelConfigurationItr(&mBoard);
        mAccessory = nQEXP200::tPhysicalChannelConfiguration({tName(name)});
        const nQEXP200::tPhysicalChannelConfigurationItr step(&mAccessory, &mBoardStep);
        return expert.createChannel(tName(name), step, status);
    }

    nQEXP200::testing::tTaskFacade mFacade;
    nQEXP200::tPhysicalChannelConfiguration mBoard;
    // Declared after the configuration it points to, so it is destroyed before it.
    nQEXP200::tPhysicalChannelConfigurationItr mBoardStep;
    nQEXP200::tPhysicalChannelConfiguration mAccessory;
};

TEST_F(AccessoriesDevice, CJCChannelNamePerAccessory) {
    const struct {
        const char* name;
        uint32_t product;
        uint32_t connector;
        const char16_t* cjc;
    } cases[] = {
        {"TXC-20 on connector 0", kTXC20, 0, u"ai7"},
        {"TXC-20 on connector 1", kTXC20, 1, u"ai7"},
        {"TXB-20", kTXB20, 0, u"ai0"},
        {"RJB-430", 0x6a17, 0, u"ai0"},
        {"a product without a row", 0x6aff, 0, u"ai0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The board must have a product number that the device table knows, or initialize fails
        // with -223747 before a name can be checked.
        tAccessoryStore store(modelNamed("PCI-Z840").productId);
        auto expert = make(store.cable(c.product, c.connector));
        EXPECT_EQ(expert->getCJCChannelName().str(), c.cjc);
        // The product number comes back as stored even when no row matches: 0x6aff is reported as
        // it is, while the channel name falls back to ai0.
        EXPECT_EQ(expert->getAccessoryProductID(), c.product);
    }
}

TEST_F(AccessoriesDevice, FailedReadsOfTheConnectionObject) {
    using namespace nCFGDB::testing;
    // As a signed 32-bit value this is -2147467259. The cases expect it to arrive unchanged in the
    // status, while a property or object that is not found turns into -50401.
    const HRESULT kFail = static_cast<HRESULT>(0x80004005u);
    const struct {
        const char* name;
        void (*script)(const tAccessoryStore::tAccessory&);
        int32_t code;
    } cases[] = {
        {"connector not found",
         [](const auto& a) { failU32Property(a.connection, 0x58C00021, nCFGDB::kCfgdbNotFound); },
         -50401},
        {"accessory object fails",
         [](const auto& a) { failObjectProperty(a.connection, 0x20C0001F, kFail); }, kFail},
        {"accessory object missing",
         [](const auto& a) { setObjectProperty(a.connection, 0x20C0001F, 0); }, -50401},
        {"accessory product fails",
         [](const auto& a) { failU32Property(a.device, 0x58C00010, kFail); }, kFail},
        {"board object fails",
         [](const auto& a) { failObjectProperty(a.connection, 0x20C0001E, kFail); }, kFail},
        {"board not in the device table",
         [](const auto& a) {
             // Each read succeeds in this case. The connection is pointed at another board object
             // whose product number, 0x1234, has no row, so the table lookup is what fails.
             const auto board = addObject(u"");
             setU32Property(board, 0x58C00010, 0x1234);
             setObjectProperty(a.connection, 0x20C0001E, board);
         },
         -223747},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            tAccessoryStore store(modelNamed("PCI-Z840").productId);
            const auto accessory = store.cable(kTXC20, 0);
            // The script has to run after the cabling, which creates the objects it changes, and
            // before the expert is made, because initialize does the reads.
            c.script(accessory);
            auto expert = make(accessory, c.code);
            // A failed initialize leaves an expert that refuses every operation.
            nQSTAT100::tStatus2 status;
            EXPECT_EQ(create(*expert, u"ai0", status), nullptr);
            EXPECT_EQ(status.code, -50004);
        }
        // Checked outside the block, when the expert and the store have both gone, so a reference
        // lost on a failure path shows up here.
        EXPECT_EQ(heldReferences(), 0);
    }
    auto expert = createByName<tAccessoriesDeviceExpert>(tAccessoriesDeviceExpert::kClassName);
    nQSTAT100::tStatus2 status;
    // An empty pointer is refused with -50004, the code that operations on an uninitialized expert
    // give, and not with one of the read errors.
    expert->initialize(mFacade, nCFGDB::IcfgdbObjectEZPtr(), status);
    EXPECT_EQ(status.code, -50004);
}

TEST_F(AccessoriesDevice, BeforeInitializeEverythingIsRefused) {
    auto expert = createByName<tAccessoriesDeviceExpert>(tAccessoriesDeviceExpert::kClassName);
    tRecordingParentExpert parent;
    nQOBJ100::tRecordingObjectWriter writer;
    // The lambdas capture nothing, so they convert to plain function pointers, and their auto
    // parameters take their types from the vector's element type. A row is one call, and the
    // arguments it does not need stay unnamed.
    const std::vector<void (*)(tAccessoriesDeviceExpert&, nQEXP200::iDeviceExpert&,
                               nQOBJ100::iObjectWriter&, nQSTAT100::tStatus2&)>
        calls = {
            [](auto& e, auto& p, auto&, auto& s) { e.setParentExpert(&p, s); },
            [](auto& e, auto&, auto&, auto& s) { e.addChildExpert(nullptr, s); },
            [](auto& e, auto&, auto&, auto& s) { e.disableChannel(tName(u"ai0"), s); },
            [](auto& e, auto&, auto& w, auto& s) { e.exportDeviceAttributes(w, s); },
            [](auto& e, auto&, auto&, auto& s) { e.analyzeChannels(s); },
            [](auto& e, auto&, auto&, auto& s) { e.analyzeTiming(s); },
            [](auto& e, auto&, auto&, auto& s) { e.compile(s); },
            [](auto& e, auto&, auto&, auto& s) { e.queryDeviceAttributePtr(1, s); },
            [](auto& e, auto&, auto&, auto& s) { e.queryDeviceAttributePtr(1, tName(u"ai0"), s); },
        };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        // A new status for each row, so that a -50004 from the row before cannot stand in for a
        // missing refusal.
        nQSTAT100::tStatus2 status;
        calls[i](*expert, parent, writer, status);
        EXPECT_EQ(status.code, -50004);
    }
    // The first row passed a parent to setParentExpert, so null here shows that the refused call
    // stored nothing. The empty log shows that none of the calls reached that parent.
    EXPECT_EQ(expert->getParentExpert(), nullptr);
    EXPECT_TRUE(expert->getChildExperts().empty());
    EXPECT_TRUE(parent.log.empty());
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(create(*expert, u"ai0", status), nullptr);
    EXPECT_EQ(status.code, -50004);
}

TEST_F(AccessoriesDevice, ASecondInitializeGivesBackTheEarlierConnection) {
    tAccessoryStore store(modelNamed("PCI-Z840").productId);
    const auto first = store.cable(kTXC20, 0);
    const auto second = store.cable(kTXB20, 0);
    auto expert = make(first);
    // One reference is the expert's own. After the second initialize it must have moved to the
    // second connection, leaving 0 on the first.
    EXPECT_EQ(nCFGDB::testing::objectReferences(first.connection), 1u);
    nQSTAT100::tStatus2 status;
    expert->initialize(mFacade, connectionOf(second), status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(nCFGDB::testing::objectReferences(first.connection), 0u);
    EXPECT_EQ(nCFGDB::testing::objectReferences(second.connection), 1u);
    // The name is worked out again from the new connection: ai7 belonged to the TXC-20, ai0
    // belongs to the TXB-20.
    EXPECT_EQ(expert->getCJCChannelName(), u"ai0");
}

TEST_F(AccessoriesDevice, ChannelsMadeByTheParentWithTheAccessoryChannelInFront) {
    tAccessoryStore store(modelNamed("PCI-Z840").productId);
    auto expert = make(store.cable(kTXC20, 0));
    tRecordingParentExpert parent;
    tTestParentChannel board;
    // The parent answers each create with this one board channel, so two accessory channels made
    // in turn share it. The checks on its child further down depend on that.
    parent.channelAnswer = &board;
    nQSTAT100::tStatus2 status;
    expert->setParentExpert(&parent, status);

    auto* made = create(*expert, u"ai7", status);
    ASSERT_EQ(status.code, 0);
    ASSERT_EQ(expert->getChannelExperts().size(), 1u);
    auto& channel = *expert->getChannelExperts()[0];
    EXPECT_EQ(made, &channel);
    EXPECT_EQ(parent.log, std::vector<std::string>{"create ai7"});
    ASSERT_NE(parent.handed, nullptr);  // the parent got the board's step of the chain
    EXPECT_EQ(parent.handed->getPhysicalChannelNameVtrRef()[0], u"ai7");
    // The link is made in both directions: the board channel has the accessory channel as its
    // child, and the accessory channel has the board channel as its parent.
    EXPECT_EQ(board.getChildChannelExpert(), made);
    EXPECT_EQ(channel.getParentChannelExpert(), &board);
    EXPECT_EQ(channel.getCJCChannelAttribute().peekCoercedValue(), u"ai7");
    EXPECT_EQ(channel.getSensorInitializerAttribute().peekCoercedValue(),
              u"nQVELX100::tTXC_20CJCSensorARI");
    EXPECT_EQ(channel.getCJCSourceAttribute().getDefaultValue(), 10444);

    auto* other = create(*expert, u"ai3", status);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(expert->getChannelExperts()[1]->getSensorInitializerAttribute().peekCoercedValue(),
              u"");
    // ai3 does not carry the sensor, so it gets 10442 and an empty sensor name where ai7 got 10444
    // and the sensor's class.
    EXPECT_EQ(expert->getChannelExperts()[1]->getCJCSourceAttribute().getDefaultValue(), 10442);

    // A channel that this expert did not make is disabled at the parent only.
    parent.log.clear();
    expert->disableChannel(tName(u"ai5"), status);
    EXPECT_EQ(parent.log, std::vector<std::string>{"disable ai5"});
    EXPECT_EQ(expert->getChannelExperts().size(), 2u);
    // The name is given in capitals and still removes the channel made as ai7, so names are
    // compared without regard to case.
    expert->disableChannel(tName(u"AI7"), status);
    EXPECT_EQ(status.code, 0);
    ASSERT_EQ(expert->getChannelExperts().size(), 1u);
    EXPECT_EQ(expert->getChannelExperts()[0].get(), other);
    // Making ai3 had already replaced ai7 as the child of the shared board channel. Removing ai7
    // must leave that newer link alone and not clear it.
    EXPECT_EQ(board.getChildChannelExpert(), other);  // the later channel is the board's child

    // A channel the parent refuses leaves nothing behind.
    parent.createError = -200100;
    parent.log.clear();
    EXPECT_EQ(create(*expert, u"ai9", status), nullptr);
    EXPECT_EQ(status.code, -200100);
    // The log holds the refused create and no disable, so there is nothing to undo at the parent
    // when it made no channel.
    EXPECT_EQ(parent.log, std::vector<std::string>{"create ai9"});
    EXPECT_EQ(expert->getChannelExperts().size(), 1u);
    // The parent is declared after the expert and is therefore destroyed first. Taking it out here
    // keeps the expert from holding a pointer to a destroyed object.
    expert->setParentExpert(nullptr, status);
}

TEST_F(AccessoriesDevice, ForwardsToTheParentAndCompilesItsChannels) {
    tAccessoryStore store(modelNamed("PCI-Z840").productId);
    auto expert = make(store.cable(kTXB20, 0));
    nQSTAT100::tStatus2 status;
    // Without a parent the query gives null and is no error, unlike the same query before
    // initialize, which is refused with -50004.
    EXPECT_EQ(expert->queryDeviceAttributePtr(4625, status), nullptr);  // no parent yet
    tRecordingParentExpert parent;
    tTestParentChannel provider;
    parent.channelAnswer = &provider;
    nQEXP200::tAttribute<double> attribute{4625};
    parent.attributeAnswer = &attribute;
    expert->setParentExpert(&parent, status);
    EXPECT_EQ(expert->queryDeviceAttributePtr(4625, status), &attribute);
    EXPECT_EQ(expert->queryDeviceAttributePtr(4625, tName(u"ai0"), status), &attribute);
    // The device expert does not offer the input provider interface itself. The scaled input is
    // taken from its channels, as the end of this test does.
    EXPECT_EQ(
        expert->queryExpertInterface(nQMEX200::iInputProviderExpert::getInterfaceClass(), status),
        nullptr);
    EXPECT_EQ(parent.log,
              (std::vector<std::string>{"attribute 4625", "attribute by channel 4625"}));

    // The interface that create returns has to be cast down to the accessory channel, which is
    // where the scaled input expression is read.
    auto* made =
        dynamic_cast<nQVELX100::tAccessoriesChannelExpert*>(create(*expert, u"ai0", status));
    ASSERT_NE(made, nullptr);
    // The three stages run in the order in which a task goes through them. The expression can be
    // read from the channel after the last one.
    expert->analyzeChannels(status);
    expert->analyzeTiming(status);
    expert->compile(status);
    EXPECT_EQ(status.code, 0);
    uint32_t count = 0;
    EXPECT_EQ(made->getScaledInputExpression(count, status), provider.expression());

    // A parent channel that provides no input fails the compile, naming the channel.
    tTestParentChannel silent(false);
    parent.channelAnswer = &silent;
    create(*expert, u"ai1", status);
    // This compile goes over both channels. ai0 still has its providing parent channel, so the
    // -89000 comes from ai1.
    expert->compile(status);
    EXPECT_EQ(status.code, -89000);
    status.clear();
    expert->setParentExpert(nullptr, status);
}

TEST_F(AccessoriesDevice, HoldsUpUnderAllocationFailure) {
    tAccessoryStore store(modelNamed("PCI-Z840").productId);
    const auto accessory = store.cable(kTXC20, 0);
    tRecordingParentExpert parent;
    tTestParentChannel board;
    parent.channelAnswer = &board;
    // The store, the accessory and the parent are set up outside the lambda and shared by its
    // runs. What a run creates for itself it must give back before it returns, or the next run
    // would start from a different state.
    sweepAllocationFailures("tAccessoriesDeviceExpert", [&] {
        nQSTAT100::tStatus2 status;
        int32_t broker = 0;
        nQOBJ100::tClass* cls =
            nQOBJ100::tClass::forName(tAccessoriesDeviceExpert::kClassName, broker);
        nQOBJ100::tObject* object = cls != nullptr ? cls->newInstance(broker) : nullptr;
        // Creation reports through its own code. A null object without an error code is turned
        // into -50352, the code this lambda uses for a failed allocation, so the run is not taken
        // for a success.
        if (object == nullptr) return broker < 0 ? broker : -50352;
        auto* expert = nQOBJ100::checkedCast<tAccessoriesDeviceExpert>(object);
        try {
            expert->initialize(mFacade, connectionOf(accessory), status);
            expert->setParentExpert(&parent, status);
            create(*expert, u"ai7", status);
            create(*expert, u"ai3", status);
            // A run that reports success but has lost a channel is turned into an error; otherwise
            // a failed allocation that went unreported would pass.
            if (status.code >= 0 && expert->getChannelExperts().size() != 2) status.code = -1;
        } catch (const std::bad_alloc&) {
            status.code = -50352;  // the test's own storage
        }
        parent.log.clear();
        // Reached on the normal path and after a caught bad_alloc, so the instance is returned to
        // its class in both cases.
        cls->deleteInstance(object, broker);
        return status.code;
    });
}

}  // namespace
}  // namespace nQVELRU_TEST

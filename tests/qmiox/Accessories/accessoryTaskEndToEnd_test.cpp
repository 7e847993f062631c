// Accessories on a real board: the board's AI device expert made by its registered name, with
// a connection expert and an accessory device expert linked over it as the physical channel
// mapper lists them, channels made through the accessory, the task analysed and compiled; the
// accessory experts answer the board's device attributes and the board's model record.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cfgdb/testing.h"
#include "qexp/iChannelExpert.h"
#include "qexp/tPhysicalChannelConfiguration.h"
#include "qmiox/Accessories/tAccessoriesDeviceExpert.h"
#include "qmiox/Accessories/tConnectionExpert.h"
#include "qmiox/ai/tAIDeviceExpert.h"
#include "support/modelNamed.h"
#include "support/tAITaskDriver.h"

namespace nQVELRU_TEST {
namespace {

using nQVELX100::tAccessoriesDeviceExpert;
using nQVELX100::tAIDeviceExpert;
using nQVELX100::tConnectionExpert;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

constexpr uint32_t kTXC20 = 0x6a07;   // connection flag and CJC sensor, CJC channel "ai7"
constexpr uint32_t kRJB430 = 0x6a17;  // CJC sensor only: no connection expert

struct tSetUp {
    const char* name;
    uint32_t product;
    bool connection;  // a connection expert stands between the board and the accessory
};

class AccessoryTaskEndToEnd : public tAIBoardFixture, public ::testing::WithParamInterface<tSetUp> {
  protected:
    // The accessory's own object and the connection object that cables it to Dev1's
    // connector 0, as the configuration store holds them.
    void cable(uint32_t product) {
        const nQOBJ100::tGUID guid(0xACC00001, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8});
        mAccessoryObject = nCFGDB::testing::addDevice(u"", guid, u"Acc");
        nCFGDB::testing::setU32Property(mAccessoryObject, 0x58C00010, product);
        mConnectionObject = nCFGDB::testing::addObject(u"");
        nCFGDB::testing::setU32Property(mConnectionObject, 0x58C00021, 0);
        nCFGDB::testing::setObjectProperty(mConnectionObject, 0x20C0001F, mAccessoryObject);
        nCFGDB::testing::setObjectProperty(mConnectionObject, 0x20C0001E, mDeviceObject);
    }
    static nCFGDB::IcfgdbObjectEZPtr object(nCFGDB::testing::tObjectID id) {
        return nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(id));
    }

    nCFGDB::testing::tObjectID mAccessoryObject = 0;
    nCFGDB::testing::tObjectID mConnectionObject = 0;
};

const tSetUp kSetUps[] = {
    {"TXC20BehindItsConnectionExpert", kTXC20, true},
    {"RJB430RightOnTheBoard", kRJB430, false},
};

INSTANTIATE_TEST_SUITE_P(Accessories, AccessoryTaskEndToEnd, ::testing::ValuesIn(kSetUps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(AccessoryTaskEndToEnd, TheAccessoryExpertsAnswerTheBoardsDeviceAttributes) {
    const tSetUp& c = GetParam();
    setUpBoard(&modelNamed("PCI-Z864"));
    cable(c.product);
    {
        // Declared board first, so the children go before their parents.
        auto board = newByName<tAIDeviceExpert>(tAIDeviceExpert::kClassName);
        auto connection = newByName<tConnectionExpert>(tConnectionExpert::kClassName);
        auto accessory = newByName<tAccessoriesDeviceExpert>(tAccessoriesDeviceExpert::kClassName);
        ASSERT_TRUE(board && connection && accessory);
        nQSTAT100::tStatus2 status;
        board->initialize(mFacade, device(), status);
        if (c.connection) connection->initialize(mFacade, object(mAccessoryObject), status);
        accessory->initialize(mFacade, object(mConnectionObject), status);
        ASSERT_EQ(status.code, 0);
        EXPECT_EQ(accessory->getCJCChannelName().str(), c.product == kTXC20 ? u"ai7" : u"ai0");

        nQEXP200::iDeviceExpert* accessoryParent = board.get();
        if (c.connection) {
            board->addChildExpert(connection.get(), status);
            connection->setParentExpert(board.get(), status);
            connection->addChildExpert(accessory.get(), status);
            accessoryParent = connection.get();
        } else {
            board->addChildExpert(accessory.get(), status);
        }
        accessory->setParentExpert(accessoryParent, status);
        ASSERT_EQ(status.code, 0);

        // Every step of the chain names the same physical channel, as the mapper does.
        for (const char16_t* physical : {u"ai7", u"ai0"}) {
            const nQEXP200::tPhysicalChannelConfiguration names({tName(physical)});
            const nQEXP200::tPhysicalChannelConfigurationItr onBoard(&names);
            const nQEXP200::tPhysicalChannelConfigurationItr onConnection(&names, &onBoard);
            const nQEXP200::tPhysicalChannelConfigurationItr onAccessory(
                &names, c.connection ? &onConnection : &onBoard);
            EXPECT_NE(accessory->createChannel(tName(std::u16string(u"t") + physical), onAccessory,
                                               status),
                      nullptr);
            ASSERT_EQ(status.code, 0);
        }
        std::vector<nQEXP200::iDeviceExpert*> experts{board.get()};
        if (c.connection) experts.push_back(connection.get());
        experts.push_back(accessory.get());
        for (auto* expert : experts) expert->analyzeChannels(status);
        for (auto* expert : experts) expert->analyzeTiming(status);
        for (auto* expert : experts) expert->compile(status);
        ASSERT_GE(status.code, 0);

        // The board answers its buffer size by id and nothing by id and channel.
        nQEXP200::iAttribute* bufferSize = board->queryDeviceAttributePtr(6252, status);
        ASSERT_EQ(bufferSize, &board->bufferSize());
        const tName channel(u"tai7");
        const nQEXP200::iAttribute* byChannel =
            board->queryDeviceAttributePtr(6252, channel, status);
        ASSERT_EQ(byChannel, nullptr);

        // A connection expert answers the board's attribute in both forms; the accessory
        // hands each form to its parent.
        std::vector<std::pair<std::string, nQEXP200::iDeviceExpertAccessor*>> accessors;
        if (c.connection) accessors.emplace_back("connection", connection.get());
        accessors.emplace_back("accessory", accessory.get());
        for (const auto& [name, accessor] : accessors) {
            SCOPED_TRACE(name);
            EXPECT_EQ(accessor->queryDeviceAttributePtr(6252, status), bufferSize);
            EXPECT_EQ(accessor->queryDeviceAttributePtr(6252, channel, status),
                      c.connection ? bufferSize : byChannel);
            EXPECT_EQ(accessor->queryDeviceAttributePtr(4864, status), nullptr);
            EXPECT_EQ(status.code, 0);
        }
        // The connection channels know the board's model from its capabilities.
        if (c.connection) {
            ASSERT_EQ(connection->getChannelExperts().size(), 2u);
            for (const auto& each : connection->getChannelExperts())
                EXPECT_EQ(each->getDeviceModelRecord(), &modelNamed("PCI-Z864"));
        }
        for (const char16_t* name : {u"tai0", u"tai7"}) {
            nQSTAT100::tStatus2 removal;
            accessory->disableChannel(tName(name), removal);
            EXPECT_EQ(removal.code, 0);
        }
    }
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
}

}  // namespace
}  // namespace nQVELRU_TEST

// The accessories' physical channel mapper against the store stand-in: the board's own mapping,
// the connection expert of a passive accessory and the accessory device expert of one with a
// CJC sensor, the children that decide it, the board's own name-lookup connection expert, and
// the failures of each store read with every reference given back.
#include "qmiox/Accessories/tChildAccessoriesPhysicalChannelMapper.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qmior/status.h"
#include "qobj/tClass.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "qstat/tStatus2Description.h"
#include "support/allocationFailureSweep.h"
#include "support/modelNamed.h"
#include "support/reportItemText.h"
#include "support/tAccessoryStore.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQHWC100::tPhysicalChannelMapping;
using nQVELX100::tChildAccessoriesPhysicalChannelMapper;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
using tMapper = tChildAccessoriesPhysicalChannelMapper;

constexpr uint32_t kTXB20 = 0x6a06;
constexpr uint32_t kTXC20 = 0x6a07;
constexpr uint32_t kTMB20LP = 0x6a09;
constexpr uint32_t kRJB430 = 0x6a17;
// The mappings carry class names as text, so the expected values are written out and a change to
// either name shows up as a failed comparison.
constexpr const char* kConnection = "nQVELX100::tConnectionExpert";
constexpr const char* kAccessory = "nQVELX100::tAccessoriesDeviceExpert";

// One mapping as the tests compare them: whose it is, its class and its first name.
struct tSeen {
    nQOBJ100::tGUID device;
    std::string className;
    std::u16string name;
    bool operator==(const tSeen&) const = default;
};

// A mapping without names and one whose first name is empty both come out with an empty name here.
// A test that has to tell them apart must look at the mapping itself.
std::vector<tSeen> seen(const std::vector<tPhysicalChannelMapping>& mappings) {
    std::vector<tSeen> out;
    for (const auto& m : mappings)
        out.push_back({m.device, m.className,
                       m.physicalChannelNames.empty() ? u"" : m.physicalChannelNames[0].str()});
    return out;
}

class ChildAccessoriesMapper : public tStandInFixture {
  protected:
    // The mapper made by its registered name, over the board of the store.
    std::vector<tSeen> map(tAccessoryStore& store, const char16_t* channelName = u"ai0",
                           int32_t expectedCode = 0) {
        // The channel gets two names so that the check on the first mapping can tell a whole copy
        // from one that took just the first name.
        auto mapper = createByName<tMapper>(tMapper::kClassName);
        EXPECT_NE(mapper, nullptr);
        // The failure is already recorded; returning here keeps the rest from using a null mapper,
        // and the caller's comparison fails as well.
        if (mapper == nullptr) return {};
        tPhysicalChannelMapping channel;
        channel.device = store.boardGUID;
        channel.physicalChannelNames = {tName(channelName), tName(u"alias")};
        channel.className = "nQVELX100::tAIDeviceExpert";
        std::vector<tPhysicalChannelMapping> mappings;
        // The status is a member so that a test can read its line and report items after the call.
        // It has to be cleared because a test may call this several times, and an earlier error
        // would otherwise still be in it.
        mStatus.clear();
        mapper->mapPhysicalChannel(store.hardware, channel, mappings, mStatus);
        EXPECT_EQ(mStatus.code, expectedCode);
        // The board's own mapping is the first whatever happened, a whole copy.
        EXPECT_FALSE(mappings.empty());
        if (!mappings.empty()) {
            EXPECT_EQ(mappings[0].physicalChannelNames.size(), 2u);
            EXPECT_EQ(mappings[0].className, "nQVELX100::tAIDeviceExpert");
        }
        return seen(mappings);
    }
    void TearDown() override {
        mStatus.clear();  // its description is a brokered object
        tStandInFixture::TearDown();
    }
    tSeen own(const tAccessoryStore& store, const char16_t* name = u"ai0") const {
        return {store.boardGUID, "nQVELX100::tAIDeviceExpert", name};
    }

    nQSTAT100::tStatus2 mStatus;
};

TEST_F(ChildAccessoriesMapper, OnlyItsOwnMappingWithoutAnAnalogInputOrAccessories) {
    tAccessoryStore store(modelNamed("PCI-Z840").productId);
    EXPECT_EQ(map(store), std::vector<tSeen>{own(store)});  // no accessories
    EXPECT_EQ(nQHWC100::testing::connectedAccessoryQueries().size(), 1u);
    store.cable(kTXB20, 0);
    // The board has an accessory by now, so the missing entries are due to the channel not being
    // an analog input.
    EXPECT_EQ(map(store, u"port0/line0"), std::vector<tSeen>{own(store, u"port0/line0")});
    EXPECT_EQ(nQHWC100::testing::connectedAccessoryQueries().size(), 1u);  // not asked again
}

TEST_F(ChildAccessoriesMapper, AccessoriesOnTheConnector) {
    struct tCase {
        const char* name;
        std::vector<uint32_t> products;                     // cabled in this order to connector 0
        std::vector<std::pair<int, const char*>> expected;  // accessory index (by GUID) and class
        // Read by the position of the expected entry, not of the accessory. Flags left out of a
        // row are false, so {false} covers a row with one connection expert.
        bool connectionGUID[4];  // whether the expected entry names the connection
    };
    // The last row shows the order of the result. The RJB-430 comes first and adds its accessory
    // expert; the TXB-20 then puts its connection expert in front of that, directly behind the
    // board's own mapping, and its accessory expert at the end. This gives connection 1, accessory
    // 0, accessory 1.
    const tCase cases[] = {
        {"TXB-20: connection and accessory expert",
         {kTXB20},
         {{0, kConnection}, {0, kAccessory}},
         {false, true}},
        {"TMB-20LP: connection expert only", {kTMB20LP}, {{0, kConnection}}, {false}},
        {"RJB-430: accessory expert only", {kRJB430}, {{0, kAccessory}}, {true}},
        {"an unknown product, then the next", {0x6aff, kTMB20LP}, {{1, kConnection}}, {false}},
        {"nothing after a connection accessory",
         {kTMB20LP, kRJB430, kTXB20},
         {{0, kConnection}},
         {false}},
        {"a CJC accessory before a connection one",
         {kRJB430, kTXB20},
         {{1, kConnection}, {0, kAccessory}, {1, kAccessory}},
         {false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nCFGDB::testing::reset();
        nQHWC100::testing::reset();
        {
            tAccessoryStore store(modelNamed("PCI-Z840").productId);
            std::vector<tAccessoryStore::tAccessory> cabled;
            for (uint32_t product : c.products) cabled.push_back(store.cable(product, 0));
            std::vector<tSeen> expected{own(store)};
            for (std::size_t i = 0; i < c.expected.size(); ++i) {
                const auto& accessory = cabled[c.expected[i].first];
                // The two kinds of entry name different objects: a connection expert goes with the
                // accessory's own GUID, an accessory expert with the GUID of the connection object
                // that cables it.
                expected.push_back({c.connectionGUID[i] ? accessory.connectionGUID : accessory.guid,
                                    c.expected[i].second, u"ai0"});
            }
            EXPECT_EQ(map(store), expected);
            // Limited to this row because it is the one with three accessories; the indexes 1 and
            // 2 below would be past the end in others.
            if (std::string(c.name) == "nothing after a connection accessory") {
                // The later accessories' product numbers are never read.
                for (const auto& call : nCFGDB::testing::objectCalls())
                    EXPECT_TRUE(call.object != cabled[1].device && call.object != cabled[2].device);
            }
        }
        // Read after the block, so the store's own objects no longer count.
        EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
    }
}

TEST_F(ChildAccessoriesMapper, TheChildrenOfTheConnectionDecideOnTheAccessoryExpert) {
    const struct {
        const char* name;
        std::vector<int> children;  // -1 passed over, else the value of 0x58C00015
        bool expert;
    } cases[] = {
        {"no children", {}, true},
        {"only passed-over children", {-1, -1}, true},
        {"a deciding child of 0", {-1, 0}, false},
        {"a deciding child of 1", {1}, true},
        {"only the first deciding child counts", {0, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nCFGDB::testing::reset();
        nQHWC100::testing::reset();
        {
            tAccessoryStore store(modelNamed("PCI-Z840").productId);
            // The RJB-430 gets no connection expert, so when its children rule out the accessory
            // expert just the board's own mapping is left.
            const auto rjb = store.cable(kRJB430, 0);
            for (int child : c.children) {
                // The children are added in the order of the list, and that order counts: {0, 1}
                // gives no expert because the 0 comes first, although a 1 follows.
                if (child < 0)
                    tAccessoryStore::addPassedOverChild(rjb);
                else
                    tAccessoryStore::addDecidingChild(rjb, static_cast<uint32_t>(child));
            }
            std::vector<tSeen> expected{own(store)};
            if (c.expert) expected.push_back({rjb.connectionGUID, kAccessory, u"ai0"});
            EXPECT_EQ(map(store), expected);
        }
        EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
    }
}

TEST_F(ChildAccessoriesMapper, StoreFailuresAndTheirCodes) {
    using namespace nCFGDB::testing;
    const HRESULT kFail = static_cast<HRESULT>(0x80004005u);
    const struct {
        const char* name;
        void (*script)(const tAccessoryStore::tAccessory&);
        int32_t code;
        // The TXB-20's connection expert is listed before the children are read. A failure among
        // the children therefore leaves 2 mappings, while a failure to read the product number
        // comes earlier and leaves 1.
        size_t mappings;  // the board's own, and what came before the failure
    } cases[] = {
        {"accessory's product number fails",
         [](const auto& a) { failU32Property(a.device, 0x58C00010, kFail); }, kFail, 1},
        {"child count fails",
         [](const auto& a) { failChildCount(a.connection, 0xEEC00020, kFail); }, kFail, 2},
        {"a child fetch fails",
         [](const auto& a) {
             tAccessoryStore::addPassedOverChild(a);
             tAccessoryStore::addPassedOverChild(a);
             // The index counts from 0, so the first child is fetched and the second one fails.
             // The references held up to that point must still be given back.
             failChild(a.connection, 0xEEC00020, 1, kFail);
         },
         kFail, 2},
        {"an overstated child count reserves nothing and stops at the first failed fetch",
         [](const auto& a) {
             tAccessoryStore::addPassedOverChild(a);
             // One child exists but 4294967295 are claimed. Reserving room for that number would
             // exhaust memory; fetching one by one ends at index 1 with the store's invalid
             // argument code.
             claimChildCount(a.connection, 0xEEC00020, 0xFFFFFFFF);
         },
         static_cast<int32_t>(nCFGDB::kCfgdbInvalidArgument), 2},
        {"a child not found", [](const auto& a) { addChild(a.connection, 0xEEC00020, 0); }, -50401,
         2},
        {"class membership fails",
         [](const auto& a) { failClassMembership(tAccessoryStore::addPassedOverChild(a), kFail); },
         kFail, 2},
        {"the deciding property is missing",
         [](const auto& a) { addChild(a.connection, 0xEEC00020, addObject(u"")); }, -50401, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        nQHWC100::testing::reset();
        {
            tAccessoryStore store(modelNamed("PCI-Z840").productId);
            const auto txb = store.cable(kTXB20, 0);
            // The script needs the connection and accessory made by the cabling and must come
            // before the mapping, which does the reads.
            c.script(txb);
            EXPECT_EQ(map(store, u"ai0", c.code).size(), c.mappings);
        }
        EXPECT_EQ(heldReferences(), 0);
    }
}

TEST_F(ChildAccessoriesMapper, ABoardOrChannelTheTablesDoNotKnow) {
    {
        // The store accepts this product number, but the device table has no row for it, so the
        // mapper stops after the board's own mapping.
        tAccessoryStore store(0x1234);
        store.cable(kTXB20, 0);
        EXPECT_EQ(map(store, u"ai0", -223747).size(), 1u);
    }
    {
        // The board has AI terminals 0 to 15 only.
        tAccessoryStore store(modelNamed("PCI-Z840").productId);
        store.cable(kTXB20, 0);
        EXPECT_EQ(map(store, u"ai16", -200170).size(), 1u);
        // The line recorded in the status tells this cause of -200170 from another use of the same
        // code, and report item 30 names the channel that was not found.
        EXPECT_EQ(mStatus.getLine(), tMapper::kNoTerminalLine);
        EXPECT_EQ(textItem(mStatus, 30), u"ai16");
    }
    // PCI-Z890 knows the terminal of ai8 but not of ai4.
    tAccessoryStore store(modelNamed("PCI-Z890").productId);
    store.cable(kTXB20, 0);
    // The three are the board's own mapping and the connection and accessory experts of the
    // TXB-20. For ai4 the terminal lookup fails first and the board's own mapping stays alone.
    EXPECT_EQ(map(store, u"ai8").size(), 3u);
    EXPECT_EQ(map(store, u"ai4", -200170).size(), 1u);
}

// A synthetic board whose pin list names connectors, and which looks its accessory up by name.
class ChildAccessoriesOnASyntheticBoard : public ChildAccessoriesMapper {
  protected:
    void SetUp() override {
        ChildAccessoriesMapper::SetUp();
        // The model and its routing are copied so that a test can change them without touching the
        // shared record. The routing is copied through the model's pointer, so that has to happen
        // before the pointer is turned to the copy.
        mModel = modelNamed("PCI-Z840");
        mRouting = *mModel.routing;
        mModel.routing = &mRouting;
        // The range points into this fixture's own pins, so the changed model is valid just as
        // long as the fixture is.
        mRange = {std::begin(mPins), std::end(mPins)};
        mRouting.terminalEntries = &mRange;
    }
    std::vector<tSeen> add(tAccessoryStore& store, const char16_t* name, int32_t code = 0) {
        tPhysicalChannelMapping channel;
        channel.device = store.boardGUID;
        channel.physicalChannelNames = {tName(name)};
        std::vector<tPhysicalChannelMapping> mappings;
        nQSTAT100::tStatus2 status;
        // Calls the function below the mapper with the changed model passed in directly, so no
        // table lookup takes place. The list starts empty and the board's own mapping is not part
        // of it, so an empty result means that no accessory matched.
        nQVELX100::addAccessoryMappings(store.hardware, channel, &mModel, mappings, status);
        EXPECT_EQ(status.code, code);
        return seen(mappings);
    }

    nQVELRLP100::tDeviceModelRecord mModel{};
    nQVELRLP100::tModelRoutingRecord mRouting{};
    // The first number goes with the channel: ai0 is on Connector 0, ai1 on Connector 1, and ai2
    // on a connector whose name differs from ai1's in the case of one letter.
    nQVELRLP100::tModelTerminalEntry mPins[3] = {
        {0, u"Connector 0", 68}, {1, u"Connector 1", 33}, {2, u"connector 1", 65}};
    nQVELRLP100::tModelTerminalEntryRange mRange{};
};

TEST_F(ChildAccessoriesOnASyntheticBoard, ConnectorNamesCompareExactly) {
    {
        tAccessoryStore store(mModel.productId);
        const auto tmb = store.cable(kTMB20LP, 1);
        EXPECT_EQ(add(store, u"ai1"), (std::vector<tSeen>{{tmb.guid, kConnection, u"ai1"}}));
        EXPECT_TRUE(add(store, u"ai0").empty());  // cabled to connector 1, not 0
        EXPECT_TRUE(add(store, u"ai2").empty());  // "connector 1" is not "Connector 1"
        // The connector read of a named connector fails as the store answers.
        nCFGDB::testing::failU32Property(tmb.connection, 0x58C00021, nCFGDB::kCfgdbNotFound);
        EXPECT_TRUE(add(store, u"ai1", -50401).empty());
    }
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
}

TEST_F(ChildAccessoriesOnASyntheticBoard, ABoardThatLooksItsAccessoryUpByName) {
    // Both the flag and the name are set on the copied routing, which is the one the changed model
    // points to.
    mRouting.accessoryNameLookupFlag = 1;
    mRouting.accessoryName = "TMB-20LP";
    tAccessoryStore store(mModel.productId);
    // No accessory: the board's own connection expert.
    EXPECT_EQ(add(store, u"ai0"), (std::vector<tSeen>{{store.boardGUID, kConnection, u"ai0"}}));
    // An unknown product found by the board's accessory name.
    const auto found = store.cable(0x6aff, 0);
    EXPECT_EQ(add(store, u"ai0"), (std::vector<tSeen>{{found.guid, kConnection, u"ai0"}}));
}

TEST_F(ChildAccessoriesOnASyntheticBoard, AMappingWithoutNamesAddsNothing) {
    tAccessoryStore store(mModel.productId);
    store.cable(kTXB20, 0);
    tPhysicalChannelMapping channel;
    channel.device = store.boardGUID;
    std::vector<tPhysicalChannelMapping> mappings;
    nQSTAT100::tStatus2 status;
    nQVELX100::addAccessoryMappings(store.hardware, channel, &mModel, mappings, status);
    // Without a channel name there is no terminal to look up, and that is not an error: the status
    // is checked further down, after the mapper has used it too.
    EXPECT_TRUE(mappings.empty());
    auto mapper = createByName<tMapper>(tMapper::kClassName);
    // The list is still empty here, so the one mapping counted afterwards is the copy of the
    // board's own, added even though it has no names.
    mapper->mapPhysicalChannel(store.hardware, channel, mappings, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(mappings.size(), 1u);
}

TEST_F(ChildAccessoriesMapper, AddMappingPositions) {
    tPhysicalChannelMapping channel;
    channel.physicalChannelNames = {tName(u"ai3")};
    std::vector<tPhysicalChannelMapping> list;
    nQSTAT100::tStatus2 status;
    const auto a = tAccessoryStore::guidNumbered(1);
    const auto b = tAccessoryStore::guidNumbered(2);
    const auto c = tAccessoryStore::guidNumbered(3);
    // A position of -1 appends. On the empty list this makes A the first entry.
    nQVELX100::addMapping(list, a, channel, "A", -1, status);
    // Position 0 does not push out the first entry: B lands behind A. C at position 1 then goes
    // between them, which gives A, C, B, and position 9 is past the end, so the last one is
    // appended.
    nQVELX100::addMapping(list, b, channel, "B", 0, status);
    nQVELX100::addMapping(list, c, channel, "C", 1, status);
    nQVELX100::addMapping(list, a, channel, "", 9, status);  // past the end: appended
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(seen(list),
              (std::vector<tSeen>{
                  {a, "A", u"ai3"}, {c, "C", u"ai3"}, {b, "B", u"ai3"}, {a, "", u"ai3"}}));
    channel.physicalChannelNames = {tName(u"")};
    // An empty channel name gives a mapping with no names, not one with an empty name, and a null
    // class name becomes an empty string. Both are read from the mapping itself because the
    // compared form would not show the first difference.
    nQVELX100::addMapping(list, a, channel, nullptr, -1, status);
    EXPECT_TRUE(list.back().physicalChannelNames.empty());
    EXPECT_TRUE(list.back().className.empty());
}

TEST_F(ChildAccessoriesMapper, HoldsUpUnderAllocationFailure) {
    tAccessoryStore store(modelNamed("PCI-Z840").productId);
    store.cable(kRJB430, 0);
    store.cable(kTXB20, 0);
    // These two accessories take the mapper through both kinds of expert and through an insertion
    // ahead of an existing entry, so allocations on each of those paths can fail. The store is
    // built outside the lambda and serves all runs.
    sweepAllocationFailures("tChildAccessoriesPhysicalChannelMapper", [&] {
        nQSTAT100::tStatus2 status;
        int32_t broker = 0;
        nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(tMapper::kClassName, broker);
        nQOBJ100::tObject* object = cls != nullptr ? cls->newInstance(broker) : nullptr;
        if (object == nullptr) return broker < 0 ? broker : -50352;
        try {
            tPhysicalChannelMapping channel;
            channel.device = store.boardGUID;
            channel.physicalChannelNames = {tName(u"ai0")};
            std::vector<tPhysicalChannelMapping> mappings;
            // This string type notes a failed allocation in itself and does not throw. The test
            // passes it on as an error, because otherwise a name that was lost would look like a
            // mapping of too few entries.
            if (channel.physicalChannelNames[0].isAllocationFailed()) status.code = -50352;
            nQOBJ100::checkedCast<tMapper>(object)->mapPhysicalChannel(store.hardware, channel,
                                                                       mappings, status);
            // Four is the full result: the board's own mapping, the TXB-20's connection expert and
            // one accessory expert for each accessory. A smaller list reported as success is
            // turned into an error.
            if (status.code >= 0 && mappings.size() != 4) status.code = -1;
        } catch (const std::bad_alloc&) {
            status.code = -50352;  // the test's own storage
        }
        // The mapping list and the channel are locals of the try block and have gone by now,
        // whether or not bad_alloc was thrown, so the mapper is the last thing to give back.
        cls->deleteInstance(object, broker);
        return status.code;
    });
}

}  // namespace
}  // namespace nQVELRU_TEST

// The accessory table and its two lookups: by product id and board connector with the name
// fallback of a board that asks for it, and the sensor entry of a physical channel.
#include "qmiox/Accessories/accessoryTable.h"

#include <gtest/gtest.h>

#include <string>

#include "qmiorlp/tDeviceModelRecord.h"
#include "support/modelNamed.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {
namespace {

using nQVELX100::findAccessoryRecord;
using nQVELX100::findAccessorySensorEntry;
using nQVELX100::kAccessoryTable;
using nQVELX100::tAccessoryRecord;
using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

using AccessoryTable = tStandInFixture;

// Turns a row pointer into its index, so that failures print a row number: &kAccessoryTable[12]
// gives 12, null gives -1. The subtraction is defined only for pointers into kAccessoryTable.
int rowOf(const tAccessoryRecord* row) {
    return row == nullptr ? -1 : static_cast<int>(row - kAccessoryTable);
}

TEST_F(AccessoryTable, RowsCarryTheirMapsAndDescriptors) {
    // Spot rows across the table: the ground-pin maps by length and a value or two, the CJC
    // rows with their descriptors.
    EXPECT_EQ(std::u16string(kAccessoryTable[12].modelName), u"TXC-20");
    // Ties in with the ai7 and ai23 cases of the sensor lookup: 7 itself and 16 + 7.
    EXPECT_EQ(kAccessoryTable[12].cjcChannelOffset, 7u);
    EXPECT_EQ(kAccessoryTable[12].getGroundPins().size(), 32u);
    EXPECT_EQ(kAccessoryTable[12].getGroundPins()[4], 67u);
    EXPECT_EQ(kAccessoryTable[13].getGroundPins().size(), 65u);
    EXPECT_EQ(kAccessoryTable[13].getGroundPins()[16], 1u);
    EXPECT_EQ(kAccessoryTable[11].getGroundPins()[15], 56u);  // F: D's 16 values, then 22
    EXPECT_EQ(kAccessoryTable[11].getGroundPins()[16], 22u);
    EXPECT_EQ(kAccessoryTable[14].getGroundPins()[15], 2u);  // J: 2 sixteen times, then 76
    EXPECT_EQ(kAccessoryTable[14].getGroundPins()[16], 76u);
    EXPECT_EQ(kAccessoryTable[1].getGroundPins().size(), 8u);
    EXPECT_EQ(std::u16string(kAccessoryTable[21].modelName), u"HVR-4510 RTD");
    // Rows without a map answer with an empty list, so callers need no null check before walking
    // it.
    for (int row : {20, 34, 35}) EXPECT_TRUE(kAccessoryTable[row].getGroundPins().empty()) << row;
    EXPECT_EQ(kAccessoryTable[34].connectionFlag, 1u);
    EXPECT_EQ(kAccessoryTable[15].productID, 0u);
    int withSensor = 0;
    for (const tAccessoryRecord& row : kAccessoryTable) {
        // A row has sensor descriptors exactly when its CJC flag is set. Both sides are made bool,
        // so any non-zero flag counts.
        EXPECT_EQ(row.cjcFlag != 0, row.sensors != nullptr)
            << std::string(row.modelName, row.modelName + 3);
        // The comparison adds 1 or 0, giving the count checked below.
        withSensor += row.sensors != nullptr;
    }
    EXPECT_EQ(withSensor, 8);
}

TEST_F(AccessoryTable, RecordByProductAndBoardConnector) {
    const auto& board = modelNamed("PCI-Z840");  // accessory connector 0
    // With a board, product and connector must both agree; with null, the product alone decides
    // and the first row wins. So 0x6a08 gives -1 on connector 0 but row 14 without a board.
    const struct {
        const char* name;
        uint32_t product;
        const nQVELRLP100::tDeviceModelRecord* model;
        int row;
    } cases[] = {
        {"TXB-20 on the board's connector", 0x6a06, &board, 10},
        {"TXB-20 without a board", 0x6a06, nullptr, 10},
        {"TXB-30 only for connector 1", 0x6a08, &board, -1},
        {"TXB-30 without a board", 0x6a08, nullptr, 14},
        {"MGT-4430 has no row for connector 0", 0x6a01, &board, -1},
        {"MGT-4430 without a board: its first row", 0x6a01, nullptr, 0},
        {"TXB-20A", 0x6a1a, &board, 36},
        {"product 0 is the TXB-30A of connector 1", 0, nullptr, 15},
        {"an unknown product", 0x6aff, &board, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nQSTAT100::tStatus2 status;
        EXPECT_EQ(rowOf(findAccessoryRecord(c.product, c.model, status)), c.row);
        EXPECT_EQ(status.code, 0);
    }
    nQSTAT100::tStatus2 failed;
    failed.code = -1;
    // 0x6a06 would be found in row 10, so null here comes from the failed status alone.
    EXPECT_EQ(findAccessoryRecord(0x6a06, &board, failed), nullptr);
}

TEST_F(AccessoryTable, NameFallbackOfABoardThatAsksForIt) {
    // A synthetic board on connector 1 whose routing record names its accessory.
    nQVELRLP100::tModelRoutingRecord routing = *modelNamed("PCI-Z840").routing;
    // A copied model still points to the table's routing record, so it is redirected below to the
    // local copy; otherwise changes to routing would not reach the lookup.
    nQVELRLP100::tDeviceModelRecord model = modelNamed("PCI-Z840");
    model.routing = &routing;
    routing.accessoryConnectorIndex = 1;
    routing.accessoryName = "txb-30a";
    // The name is tried after the product fails: 0x6a08 gives row 14 although the name fits row
    // 15, and the unknown 0x6aff gives 15 just when the flag is 1.
    const struct {
        const char* name;
        uint32_t flag;
        uint32_t product;
        int row;
    } cases[] = {
        {"the product matches first", 1, 0x6a08, 14},
        {"an unknown product found by name, without regard to case", 1, 0x6aff, 15},
        {"a flag other than 1 does not look", 2, 0x6aff, -1},
        {"no flag", 0, 0x6aff, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // model points to routing, so each new flag is seen without building the model again.
        routing.accessoryNameLookupFlag = c.flag;
        nQSTAT100::tStatus2 status;
        EXPECT_EQ(rowOf(findAccessoryRecord(c.product, &model, status)), c.row);
    }
    // The name must also be on the board's connector.
    routing.accessoryNameLookupFlag = 1;
    routing.accessoryName = "TXB-20";
    // TXB-20 is found as row 10 on connector 0; on connector 2 the name alone is not enough.
    routing.accessoryConnectorIndex = 2;
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(findAccessoryRecord(0x6aff, &model, status), nullptr);
    // Without a routing record every row of the product holds.
    model.routing = nullptr;
    // No routing means no connector to compare, as with a null board, and no name to fall back on.
    EXPECT_EQ(rowOf(findAccessoryRecord(0x6a07, &model, status)), 12);
}

TEST_F(AccessoryTable, SensorEntryOfAChannel) {
    // A CJC channel yields both class names, an ordinary channel an empty sensor name. With
    // TXC-20, ai23 and ai7 are CJC channels and ai0 is not.
    const struct {
        const char* name;
        uint32_t product;
        const char16_t* channel;
        const char16_t* channelInitializer;  // null: no entry
        const char16_t* sensorInitializer;
    } cases[] = {
        {"TXC-20 CJC channel", 0x6a07, u"ai23", u"nQVELX100::tTXC_20CJCChanARI",
         u"nQVELX100::tTXC_20CJCSensorARI"},
        {"TXC-20 CJC channel in other case", 0x6a07, u"AI7", u"nQVELX100::tTXC_20CJCChanARI",
         u"nQVELX100::tTXC_20CJCSensorARI"},
        {"TXC-20 other channel", 0x6a07, u"ai0", u"nQVELX100::tTXC_20AIChanARI", u""},
        {"TXB-20 ai16", 0x6a06, u"ai16", u"nQVELX100::tTXB_20CJCChanARI",
         u"nQVELX100::tTXB_20CJCSensorARI"},
        {"MGX-20T shares S-20", 0x6a14, u"ai3", u"nQVELX100::tTXB_20AIChanARI", u""},
        {"RJB-430", 0x6a17, u"ai16", u"nQVELX100::tRJB_430CJCChanARI",
         u"nQVELX100::tRJB_430CJCSensorARI"},
        {"TXB-30 ai16 is no CJC channel", 0x6a08, u"ai16", u"nQVELX100::tTXB_30AIChanARI", u""},
        {"an empty name", 0x6a07, u"", nullptr, nullptr},
        {"a row without sensors", 0x6a09, u"ai0", nullptr, nullptr},
        {"an unknown product", 0x6aff, u"ai0", nullptr, nullptr},
        {"product 0 has no sensors", 0, u"ai0", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nQSTAT100::tStatus2 status;
        // tName compares without case, so AI7 finds the entry of ai7.
        const auto* entry = findAccessorySensorEntry(c.product, tName(c.channel), status);
        // Both sides say whether an entry exists. ASSERT ends the test on a mismatch, and expected
        // misses are skipped next, so the reads below do not meet a null pointer.
        ASSERT_EQ(entry != nullptr, c.channelInitializer != nullptr);
        if (entry == nullptr) continue;
        // Turned into a string so that the text is compared, not the addresses.
        EXPECT_EQ(std::u16string(entry->channelRangeInitializerClassName), c.channelInitializer);
        EXPECT_EQ(std::u16string(entry->sensorRangeInitializerClassName), c.sensorInitializer);
    }
}

}  // namespace
}  // namespace nQVELRU_TEST

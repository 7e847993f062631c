/*
 * Checks the lookups that turn a range, an id, a key or a channel name into a row of a constant
 * table. A lookup answers with a pointer to the table's own row or with null, so hits can be
 * compared by address. Those that take a status tell a plain miss, which leaves the status alone,
 * from a missing calibration table, which sets an error, and they do nothing once the status holds
 * an error. Where a test needs a model's routing or calibration tables, it fetches the device
 * model first.
 */
#include "qmiorlp/tCalRanges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qmior/status.h"
#include "support/tStandInFixture.h"

namespace {

using namespace nQVELRLP100;
using nQVELR100::tScaledValue;

class tCalRangesTest : public nQVELRU_TEST::tStandInFixture {};

TEST_F(tCalRangesTest, scaledRangeConstantsHoldTheBlockInOrder) {
    struct tRow {
        int32_t minimum, maximum;
        int16_t exponent;  // of the non-zero ends
        int16_t unit;
    };
    // A value is the mantissa times ten to the exponent: {-2500, 2500, -3, 1} stands for -2.5 to
    // 2.5 in unit 1. Mantissas and exponents are compared apart, so an equal value written another
    // way, such as 5 with exponent -1 for 500 with -3, would fail.
    const tRow rows[28] = {
        {-50, 50, 0, 1},    {-20, 20, 0, 1},    {-10, 10, 0, 1},      {-5, 5, 0, 1},
        {-2, 2, 0, 1},      {-1, 1, 0, 1},      {-500, 500, -3, 1},   {-200, 200, -3, 1},
        {-60, 60, 0, 1},    {-4, 4, 0, 1},      {-2500, 2500, -3, 1}, {-1250, 1250, -3, 1},
        {-250, 250, -3, 1}, {-100, 100, -3, 1}, {-80, 80, -3, 1},     {-50, 50, -3, 1},
        {-1, 1, 0, 2},      {-25, 25, -3, 2},   {-20, 20, -3, 2},     {0, 20, 0, 1},
        {0, 10, 0, 1},      {0, 5, 0, 1},       {0, 2, 0, 1},         {0, 1, 0, 1},
        {0, 500, -3, 1},    {0, 200, -3, 1},    {0, 100, -3, 1},      {0, 0, 0, 1}};
    for (int i = 0; i < 28; ++i) {
        const tScaledRange& r = kScaledRangeConstants[i];
        // Failures report the row counted from 1, so row 3 is kScaledRangeConstants[2].
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(r.minimum.mantissa, rows[i].minimum);
        EXPECT_EQ(r.maximum.mantissa, rows[i].maximum);
        // A zero minimum of a unipolar range is written with exponent 0.
        EXPECT_EQ(r.minimum.exponent, rows[i].minimum == 0 ? 0 : rows[i].exponent);
        EXPECT_EQ(r.maximum.exponent, rows[i].exponent);
        EXPECT_EQ(r.minimum.unit, rows[i].unit);
        EXPECT_EQ(r.maximum.unit, rows[i].unit);
    }
    EXPECT_EQ(kRangeBipolar10V, &kScaledRangeConstants[2]);
    EXPECT_EQ(kRangeZero, &kScaledRangeConstants[27]);
}

TEST_F(tCalRangesTest, findByRangeAnswersTheRowOfTheRange) {
    nQSTAT100::tStatus2 status;
    // Runs parallel to keys: entry i is the offset maximum of the row for keys[i].
    const double expectedOffsetMaximum[] = {0.4, 0.221, 0.1, 0.054};
    const tScaledRange* keys[] = {kRangeBipolar10V, kRangeBipolar5V, kRangeBipolar2V,
                                  kRangeBipolar1V};
    for (int i = 0; i < 4; ++i) {
        // By identity, and by value from a copy elsewhere.
        const tScaledRange copy = *keys[i];
        for (const tScaledRange* key : {keys[i], &copy}) {
            const tCalRangeRow* row =
                tCalRanges::findByRange(&kNewerCalibrationRanges, key, status);
            ASSERT_NE(row, nullptr) << i;
            // For the copy too the row names the table's constant, since the answer is the stored
            // row, not one made from the key.
            EXPECT_EQ(row->range, keys[i]);
            EXPECT_EQ(row->values->offsetMaximum, expectedOffsetMaximum[i]);
        }
    }
    const tCalRangeRow* row10 =
        tCalRanges::findByRange(&kNewerCalibrationRanges, kRangeBipolar10V, status);
    ASSERT_NE(row10, nullptr);
    const tCalValueRecord& v = *row10->values;
    EXPECT_EQ(v.offsetMinimum, -0.4);
    EXPECT_EQ(v.gainMaximum, 30.0 / 65536);
    // This is 20.2 / 65536, between the 10 / 65536 and 30 / 65536 around it. Dividing by a power
    // of two is exact here, so the doubles can be compared without a tolerance.
    EXPECT_EQ(v.gainNominal, 0.0003082275390625);
    EXPECT_EQ(v.gainMinimum, 10.0 / 65536);
    EXPECT_EQ(std::vector<double>(v.furtherValues, v.furtherValues + 4),
              (std::vector<double>{-1, 0, 1, 0}));
    EXPECT_EQ(status.code, 0);
}

TEST_F(tCalRangesTest, findByRangeMissesQuietly) {
    nQSTAT100::tStatus2 status;
    // A range of the second unit with the same numbers, and ranges that are not keys.
    for (const tScaledRange* key : {kRangeBipolar1Unit2, kRangeBipolar20V, kRangeUnipolar10V,
                                    kRangeBipolar2500mV, static_cast<const tScaledRange*>(nullptr)})
        EXPECT_EQ(tCalRanges::findByRange(&kNewerCalibrationRanges, key, status), nullptr);
    // A miss is an ordinary answer, even for a null key: callers must test the pointer, because
    // the status does not tell them.
    EXPECT_EQ(status.code, 0);
    EXPECT_FALSE(status.hasImplementationObject());
}

TEST_F(tCalRangesTest, findByIdAnswersTheIdRow) {
    nQSTAT100::tStatus2 status;
    const tCalIdRow* row = tCalRanges::findById(&kNewerCalibrationRanges, 0, status);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->values->offsetMaximum, 1000);
    EXPECT_EQ(row->values->gainMaximum, 4915.2);
    EXPECT_EQ(row->values->gainNominal, 3244.3564356435645);
    EXPECT_EQ(row->values->gainMinimum, 1638.4);
    // Negative ids are plain misses like 1 and leave the status at 0.
    for (int32_t id : {1, -1, -2})
        EXPECT_EQ(tCalRanges::findById(&kNewerCalibrationRanges, id, status), nullptr) << id;
    EXPECT_EQ(status.code, 0);
}

TEST_F(tCalRangesTest, aMissingTableIsReportedWithItsLine) {
    // Older boards have no table.
    int32_t code = 0;
    const tDeviceModelRecord* z820 = findDeviceModelRecord(0x5a10, code);
    ASSERT_NE(z820, nullptr);
    const tCalRanges* missing = z820->calibration->calibrationRanges;
    // The checks below depend on this model having a null table; with a real one they would not
    // reach the error.
    ASSERT_EQ(missing, nullptr);

    nQSTAT100::tStatus2 byRange;
    EXPECT_EQ(tCalRanges::findByRange(missing, kRangeBipolar10V, byRange), nullptr);
    EXPECT_EQ(byRange.code, -50004);
    EXPECT_STREQ(byRange.getComponent(), "qvelru");
    EXPECT_STREQ(byRange.getSourceFile(), "tCalRanges");
    EXPECT_EQ(byRange.getLine(), 30u);

    // A fresh status is needed, because the error left in byRange would stop findById before it
    // looked at the table.
    nQSTAT100::tStatus2 byId;
    EXPECT_EQ(tCalRanges::findById(missing, 0, byId), nullptr);
    EXPECT_EQ(byId.code, -50004);
    // The recorded line tells which lookup reported: 30 for findByRange, 55 for findById.
    EXPECT_EQ(byId.getLine(), 55u);

    // A warning gives way to the error.
    nQSTAT100::tStatus2 warned;
    nQVELR100::setCode(warned, 50202);
    EXPECT_EQ(tCalRanges::findById(missing, 0, warned), nullptr);
    EXPECT_EQ(warned.code, -50004);
}

TEST_F(tCalRangesTest, anErrorInTheStatusStopsEveryLookup) {
    nQSTAT100::tStatus2 status;
    nQVELR100::setCode(status, -50150);
    EXPECT_EQ(tCalRanges::findByRange(&kNewerCalibrationRanges, kRangeBipolar10V, status), nullptr);
    EXPECT_EQ(tCalRanges::findById(&kNewerCalibrationRanges, 0, status), nullptr);
    // The null table would give -50004, but the status is tested first, so the earlier -50150
    // survives.
    EXPECT_EQ(tCalRanges::findByRange(nullptr, kRangeBipolar10V, status), nullptr);
    // The model lookup reports into a code of its own, so the error in status does not block it.
    int32_t code = 0;
    const tDeviceModelRecord* z820 = findDeviceModelRecord(0x5a10, code);
    ASSERT_NE(z820, nullptr);
    EXPECT_EQ(findAIChannelDescriptor(*z820->routing, u"ai0", status), nullptr);
    EXPECT_EQ(findNamedEntry(z820->routing->aiChannels, u"ai0", status), nullptr);
    EXPECT_EQ(status.code, -50150);
    EXPECT_FALSE(status.hasImplementationObject());
}

TEST_F(tCalRangesTest, findRecordByKeyHalvesOverSortedRecords) {
    // Every size from empty to seven, odd and even: each key is found, the gaps are not.
    const tKeyedRecord records[] = {{-5, 1, 0}, {0, 2, 0},  {2, 3, 0}, {3, 4, 0},
                                    {8, 5, 0},  {20, 6, 0}, {21, 7, 0}};
    for (std::size_t size = 0; size <= std::size(records); ++size) {
        // A half-open pair: the second pointer is one past the last record. With size 0 both are
        // equal, and no record may be read.
        const tKeyedRecordArray array = {records, records + size};
        for (std::size_t i = 0; i < size; ++i)
            EXPECT_EQ(findRecordByKey(array, records[i].key), &records[i]) << size;
        // None of these keys is in the records: -6 lies before the first, -1, 1, 4 and 9 lie
        // between neighbours, 22 after the last. The two extremes would catch a comparison by
        // subtraction, which can overflow there.
        for (int32_t gap : {-6, -1, 1, 4, 9, 22, INT32_MIN, INT32_MAX})
            EXPECT_EQ(findRecordByKey(array, gap), nullptr) << size << " " << gap;
    }
    EXPECT_EQ(findRecordByKey(tKeyedRecordArray{nullptr, nullptr}, 0), nullptr);
}

TEST_F(tCalRangesTest, findRecordByKeyFindsTheTerminalPins) {
    int32_t code = 0;
    const tDeviceModelRecord* z820 = findDeviceModelRecord(0x5a10, code);
    const tDeviceModelRecord* z890 = findDeviceModelRecord(0x5a50, code);
    ASSERT_NE(z820, nullptr);
    ASSERT_NE(z890, nullptr);
    // The position is the key: index 1 must lead to pin 33.
    const uint32_t pins68[16] = {68, 33, 65, 30, 28, 60, 25, 57, 34, 66, 31, 63, 61, 26, 58, 23};
    for (int32_t index = 0; index < 16; ++index) {
        const tModelTerminalEntry* entry = findRecordByKey(*z820->routing->terminalEntries, index);
        ASSERT_NE(entry, nullptr) << index;
        EXPECT_EQ(entry->pin, pins68[index]);
        EXPECT_EQ(std::u16string(entry->connectorName), u"");
    }
    EXPECT_EQ(findRecordByKey(*z820->routing->terminalEntries, 16), nullptr);

    // Keys may have holes, so a key is not a position: key 8 is the fifth of these and leads to
    // pin 1.
    const int32_t indexes37[] = {0, 1, 2, 3, 8, 9, 10, 11};
    const uint32_t pins37[] = {20, 3, 23, 6, 1, 21, 4, 24};
    for (int i = 0; i < 8; ++i) {
        const tModelTerminalEntry* entry =
            findRecordByKey(*z890->routing->terminalEntries, indexes37[i]);
        ASSERT_NE(entry, nullptr) << indexes37[i];
        EXPECT_EQ(entry->pin, pins37[i]);
    }
    for (int32_t gap : {4, 7, 12, 16})
        EXPECT_EQ(findRecordByKey(*z890->routing->terminalEntries, gap), nullptr) << gap;
}

TEST_F(tCalRangesTest, findAIChannelDescriptorComparesWithoutCase) {
    int32_t code = 0;
    const tDeviceModelRecord* z822 = findDeviceModelRecord(0x5a11, code);
    const tDeviceModelRecord* z864 = findDeviceModelRecord(0x5a31, code);
    ASSERT_NE(z822, nullptr);
    ASSERT_NE(z864, nullptr);
    nQSTAT100::tStatus2 status;
    struct tCase {
        const tDeviceModelRecord* model;
        std::u16string name;
        int expectedIndex;  // -1: none
    };
    // The whole name has to match: ai is a mere prefix of ai7 and ai70 merely begins with it, so
    // both miss, while letter case is ignored.
    const tCase cases[] = {
        {z822, u"ai1", 1},  {z822, u"AI1", 1},    {z822, u"ai2", -1},  {z864, u"Ai7", 7},
        {z864, u"ai8", -1}, {z864, u"ai", -1},    {z864, u"ai70", -1}, {z864, u"", -1},
        {z864, u"ao0", -1}, {z864, u"port0", -1},
    };
    for (const tCase& c : cases) {
        const tModelChannelDescriptor* found =
            findAIChannelDescriptor(*c.model->routing, c.name, status);
        if (c.expectedIndex < 0) {
            EXPECT_EQ(found, nullptr) << std::string(c.name.begin(), c.name.end());
        } else {
            // The address is compared, so a descriptor of the same name from another model would
            // fail.
            EXPECT_EQ(found, c.model->routing->aiChannels[c.expectedIndex])
                << std::string(c.name.begin(), c.name.end());
        }
    }
    EXPECT_EQ(status.code, 0);
}

TEST_F(tCalRangesTest, findNamedEntrySearchesAnyListAndToleratesNone) {
    int32_t code = 0;
    const tDeviceModelRecord* z866 = findDeviceModelRecord(0x5c60, code);
    ASSERT_NE(z866, nullptr);
    nQSTAT100::tStatus2 status;
    const tModelChannelDescriptor* line =
        findNamedEntry(z866->routing->portsAndLines, u"PORT2/Line7", status);
    ASSERT_NE(line, nullptr);
    // The answer keeps the table's spelling, not that of the search.
    EXPECT_EQ(std::u16string(line->name), u"port2/line7");
    EXPECT_EQ(findNamedEntry(z866->routing->secondAIChannels, u"ai0", status), nullptr);
    EXPECT_EQ(findNamedEntry(z866->routing->counters, u"FreqOut", status),
              z866->routing->counters[2]);
    EXPECT_EQ(status.code, 0);
}

TEST_F(tCalRangesTest, findByRangeComparesValuesAfterAligningExponents) {
    nQSTAT100::tStatus2 status;
    // -10000 with exponent -3 is -10, the same as the constant's -10 with exponent 0: brought to
    // exponent -3, -10 becomes -10000 and the mantissas agree. Comparing raw mantissas would miss
    // the row.
    const tScaledRange millivolts = {{-10000, -3, 1}, {10000, -3, 1}};
    const tCalRangeRow* row =
        tCalRanges::findByRange(&kNewerCalibrationRanges, &millivolts, status);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->range, kRangeBipolar10V);
    EXPECT_EQ(status.code, 0);
}

}  // namespace

// Calibration limits of the newer boards per input range, the scaled-range constants that the
// device tables and the calibration code share, and small lookups over the device tables.
#pragma once
#include <cstdint>
#include <string_view>

#include "qmior/tScaledValue.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {

// The block of shared ranges, volts unless noted. Tables point into it, so a range can be
// recognised by its address as well as by its value.
extern const tScaledRange kScaledRangeConstants[28];

inline constexpr const tScaledRange* kRangeBipolar50V = &kScaledRangeConstants[0];
inline constexpr const tScaledRange* kRangeBipolar20V = &kScaledRangeConstants[1];
inline constexpr const tScaledRange* kRangeBipolar10V = &kScaledRangeConstants[2];
inline constexpr const tScaledRange* kRangeBipolar5V = &kScaledRangeConstants[3];
inline constexpr const tScaledRange* kRangeBipolar2V = &kScaledRangeConstants[4];
inline constexpr const tScaledRange* kRangeBipolar1V = &kScaledRangeConstants[5];
inline constexpr const tScaledRange* kRangeBipolar500mV = &kScaledRangeConstants[6];
inline constexpr const tScaledRange* kRangeBipolar200mV = &kScaledRangeConstants[7];
inline constexpr const tScaledRange* kRangeBipolar60V = &kScaledRangeConstants[8];
inline constexpr const tScaledRange* kRangeBipolar4V = &kScaledRangeConstants[9];
inline constexpr const tScaledRange* kRangeBipolar2500mV = &kScaledRangeConstants[10];
inline constexpr const tScaledRange* kRangeBipolar1250mV = &kScaledRangeConstants[11];
inline constexpr const tScaledRange* kRangeBipolar250mV = &kScaledRangeConstants[12];
inline constexpr const tScaledRange* kRangeBipolar100mV = &kScaledRangeConstants[13];
inline constexpr const tScaledRange* kRangeBipolar80mV = &kScaledRangeConstants[14];
inline constexpr const tScaledRange* kRangeBipolar50mV = &kScaledRangeConstants[15];
inline constexpr const tScaledRange* kRangeBipolar1Unit2 = &kScaledRangeConstants[16];
inline constexpr const tScaledRange* kRangeBipolar25mUnit2 = &kScaledRangeConstants[17];
inline constexpr const tScaledRange* kRangeBipolar20mUnit2 = &kScaledRangeConstants[18];
inline constexpr const tScaledRange* kRangeUnipolar20V = &kScaledRangeConstants[19];
inline constexpr const tScaledRange* kRangeUnipolar10V = &kScaledRangeConstants[20];
inline constexpr const tScaledRange* kRangeUnipolar5V = &kScaledRangeConstants[21];
inline constexpr const tScaledRange* kRangeUnipolar2V = &kScaledRangeConstants[22];
inline constexpr const tScaledRange* kRangeUnipolar1V = &kScaledRangeConstants[23];
inline constexpr const tScaledRange* kRangeUnipolar500mV = &kScaledRangeConstants[24];
inline constexpr const tScaledRange* kRangeUnipolar200mV = &kScaledRangeConstants[25];
inline constexpr const tScaledRange* kRangeUnipolar100mV = &kScaledRangeConstants[26];
inline constexpr const tScaledRange* kRangeZero = &kScaledRangeConstants[27];

// Ten limits of one range or id; the calibration-data retrievers give them their meaning.
struct tCalValueRecord {
    double offsetMaximum;
    double offsetNominal;
    double offsetMinimum;
    double gainMaximum;
    double gainNominal;
    double gainMinimum;
    double furtherValues[4];
};

struct tCalRangeRow {
    const tScaledRange* range;  // null ends the rows
    const tCalValueRecord* values;
};

struct tCalIdRow {
    int32_t id;  // -1 ends the rows
    const tCalValueRecord* values;
};

struct tCalRanges {
    const tCalRangeRow* rangeRows;
    uint32_t reservedWords[2];  // 3, 1
    const tCalIdRow* idRows;
    uint32_t reservedWord;  // 1

    // The first row whose range equals the given one; null when none. A null table: -50004.
    static const tCalRangeRow* findByRange(const tCalRanges* table, const tScaledRange* range,
                                           nQSTAT100::tStatus2& status);
    // The first row with the id; null when none. A null table: -50004.
    static const tCalIdRow* findById(const tCalRanges* table, int32_t id,
                                     nQSTAT100::tStatus2& status);
};

// The one table, shared by the two models of the newer generation.
extern const tCalRanges kNewerCalibrationRanges;

// A 12-byte record keyed by its first word.
struct tKeyedRecord {
    int32_t key;
    int32_t first;
    int32_t second;
};

struct tKeyedRecordArray {
    const tKeyedRecord* begin;
    const tKeyedRecord* end;  // past the last
};

// Halving search over records sorted by ascending key; null on a miss or an empty array.
const tKeyedRecord* findRecordByKey(const tKeyedRecordArray& array, int32_t key);
// The same over a routing record's terminal entries, keyed by terminal index.
const tModelTerminalEntry* findRecordByKey(const tModelTerminalEntryRange& entries, int32_t key);

// The first descriptor of the routing record's three AI lists with the name, compared without
// regard to case; null when none.
const tModelChannelDescriptor* findAIChannelDescriptor(const tModelRoutingRecord& routing,
                                                       std::u16string_view name,
                                                       nQSTAT100::tStatus2& status);
// The first descriptor of the null-terminated list with the name, compared without regard to
// case; null when none or when the list is null.
const tModelChannelDescriptor* findNamedEntry(tModelChannelList list, std::u16string_view name,
                                              nQSTAT100::tStatus2& status);

}  // namespace nQVELRLP100

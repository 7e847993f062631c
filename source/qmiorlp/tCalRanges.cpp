/*
 * Holds constant range and calibration tables and the lookups that read them. Calibration limits
 * are found by range value or by id through a linear walk to an end marker, while keyed records
 * and terminal entries are found by halving a sorted array. Channel descriptors are found by name
 * in null-terminated lists. Lookups that take a status do nothing once it has failed, and a miss
 * gives null without setting an error.
 */
#include "qmiorlp/tCalRanges.h"

#include <cstddef>

#include "qexp/tLocaleConsideringWideStringComparitor.h"
#include "qmior/status.h"
#include "qmior/tScaledValue.h"

namespace nQVELRLP100 {

namespace {

constexpr const char* kSource = "tCalRanges";
constexpr uint32_t kLineNullTableByRange = 30;
constexpr uint32_t kLineNullTableById = 55;

// The value is the mantissa times ten to the exponent, so volts(-2500, -3) is -2.5 V. The last
// field is the unit code, 1 here and 2 in unit2.
constexpr nQVELR100::tScaledValue volts(int32_t mantissa, int16_t exponent = 0) {
    return {mantissa, exponent, 1};
}
constexpr nQVELR100::tScaledValue unit2(int32_t mantissa, int16_t exponent = 0) {
    return {mantissa, exponent, 2};
}

bool equalIgnoringCase(const char16_t* text, std::u16string_view name) {
    // A null name is compared as empty text, because building a string view from a null pointer is
    // undefined.
    const std::u16string_view own = text != nullptr ? std::u16string_view(text) : u"";
    return nQSTR100::tLocaleConsideringWideStringComparitor::compare(
               own.data(), own.data() + own.size(), name.data(), name.data() + name.size()) == 0;
}

// Needs keys in ascending order; with duplicate keys, whichever the halving meets first is
// returned. For keys 10, 20, 30, 40 and key 25, mid 1 holds 20, so lo becomes 2; mid 2 holds 30,
// so hi becomes 1 and the loop ends with null.
template <class tRecord, class tKeyOf>
const tRecord* halvingSearch(const tRecord* begin, const tRecord* end, int32_t key, tKeyOf keyOf) {
    if (begin == nullptr || end == nullptr || end <= begin) return nullptr;
    std::ptrdiff_t lo = 0;
    // Both bounds are inclusive. They are signed because hi drops to -1 when the key lies below
    // the first record.
    std::ptrdiff_t hi = (end - begin) - 1;
    while (lo <= hi) {
        const std::ptrdiff_t mid = lo + (hi - lo) / 2;
        const int32_t midKey = keyOf(begin[mid]);
        if (key == midKey) return begin + mid;
        if (key > midKey)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

// The gain limits are 30, 20.2 and 10 divided by 65536: 1.5, 1.01 and 0.5 times the 20 V span over
// 65536. The 5 V, 2 V and 1 V records below use the same factors on their own spans.
constexpr tCalValueRecord kValues10V = {
    0.4, 0, -0.4, 0.000457763671875, 0.0003082275390625, 0.000152587890625, {-1, 0, 1, 0}};
constexpr tCalValueRecord kValues5V = {
    0.221, 0, -0.221, 0.0002288818359375, 0.00015411376953125, 0.0000762939453125, {-1, 0, 1, 0}};
constexpr tCalValueRecord kValues2V = {
    0.1, 0, -0.1, 0.000091552734375, 0.0000616455078125, 0.000030517578125, {-1, 0, 1, 0}};
constexpr tCalValueRecord kValues1V = {
    0.054, 0, -0.054, 0.0000457763671875, 0.00003082275390625, 0.0000152587890625, {-1, 0, 1, 0}};
constexpr tCalValueRecord kValuesId0 = {1000,         0, -1000, 4915.2, 3244.3564356435645, 1638.4,
                                        {-1, 0, 1, 0}};

// The null row must stay last, as findByRange has no other bound.
constexpr tCalRangeRow kNewerRangeRows[] = {{kRangeBipolar10V, &kValues10V},
                                            {kRangeBipolar5V, &kValues5V},
                                            {kRangeBipolar2V, &kValues2V},
                                            {kRangeBipolar1V, &kValues1V},
                                            {nullptr, nullptr}};

// Since -1 ends the rows, it cannot serve as a real id: a search for it stops at the marker and
// finds nothing.
constexpr tCalIdRow kNewerIdRows[] = {{0, &kValuesId0}, {-1, nullptr}};

}  // namespace

// The order is fixed by the header, whose named pointers index this array by position; moving a
// row would silently change what those names mean. Being initialised at compile time, the ranges
// are ready before any dynamic initialisation runs.
constinit const tScaledRange kScaledRangeConstants[28] = {
    {volts(-50), volts(50)},
    {volts(-20), volts(20)},
    {volts(-10), volts(10)},
    {volts(-5), volts(5)},
    {volts(-2), volts(2)},
    {volts(-1), volts(1)},
    {volts(-500, -3), volts(500, -3)},
    {volts(-200, -3), volts(200, -3)},
    {volts(-60), volts(60)},
    {volts(-4), volts(4)},
    {volts(-2500, -3), volts(2500, -3)},
    {volts(-1250, -3), volts(1250, -3)},
    {volts(-250, -3), volts(250, -3)},
    {volts(-100, -3), volts(100, -3)},
    {volts(-80, -3), volts(80, -3)},
    {volts(-50, -3), volts(50, -3)},
    {unit2(-1), unit2(1)},
    {unit2(-25, -3), unit2(25, -3)},
    {unit2(-20, -3), unit2(20, -3)},
    {volts(0), volts(20)},
    {volts(0), volts(10)},
    {volts(0), volts(5)},
    {volts(0), volts(2)},
    {volts(0), volts(1)},
    {volts(0), volts(500, -3)},
    {volts(0), volts(200, -3)},
    {volts(0), volts(100, -3)},
    {volts(0), volts(0)},
};

constinit const tCalRanges kNewerCalibrationRanges = {kNewerRangeRows, {3, 1}, kNewerIdRows, 1};

const tCalRangeRow* tCalRanges::findByRange(const tCalRanges* table, const tScaledRange* range,
                                            nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    if (table == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, kLineNullTableByRange);
        return nullptr;
    }
    // Missing rows or a missing range count as a miss and leave the status alone, unlike a null
    // table, which is an error.
    if (table->rangeRows == nullptr || range == nullptr) return nullptr;
    // The comparison is by value, so a range built elsewhere matches too and need not point into
    // the shared constants. The end marker is tested first because its range pointer is null and
    // must not be followed.
    for (const tCalRangeRow* row = table->rangeRows; row->range != nullptr; ++row)
        if (nQVELR100::isEqualScaledRange(*range, *row->range, status.code)) return row;
    return nullptr;
}

const tCalIdRow* tCalRanges::findById(const tCalRanges* table, int32_t id,
                                      nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    if (table == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, kLineNullTableById);
        return nullptr;
    }
    if (table->idRows == nullptr) return nullptr;
    // A linear walk, so these rows need no sorting, unlike the arrays passed to findRecordByKey.
    for (const tCalIdRow* row = table->idRows; row->id != -1; ++row)
        if (row->id == id) return row;
    return nullptr;
}

const tKeyedRecord* findRecordByKey(const tKeyedRecordArray& array, int32_t key) {
    return halvingSearch(array.begin, array.end, key,
                         [](const tKeyedRecord& record) { return record.key; });
}

// The entries must be sorted by terminalIndex; in an unsorted range, an entry that is present can
// be missed.
const tModelTerminalEntry* findRecordByKey(const tModelTerminalEntryRange& entries, int32_t key) {
    return halvingSearch(entries.begin, entries.end, key,
                         [](const tModelTerminalEntry& entry) { return entry.terminalIndex; });
}

// With duplicate names the earliest entry wins. A null list is a plain miss, which lets
// findAIChannelDescriptor pass on lists that a model lacks.
const tModelChannelDescriptor* findNamedEntry(tModelChannelList list, std::u16string_view name,
                                              nQSTAT100::tStatus2& status) {
    if (status.code < 0 || list == nullptr) return nullptr;
    for (; *list != nullptr; ++list)
        if (equalIgnoringCase((*list)->name, name)) return *list;
    return nullptr;
}

const tModelChannelDescriptor* findAIChannelDescriptor(const tModelRoutingRecord& routing,
                                                       std::u16string_view name,
                                                       nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    // The order sets precedence: a name found in aiChannels hides the same name in the second and
    // third lists.
    for (tModelChannelList list :
         {routing.aiChannels, routing.secondAIChannels, routing.thirdAIChannels})
        if (const tModelChannelDescriptor* found = findNamedEntry(list, name, status)) return found;
    return nullptr;
}

}  // namespace nQVELRLP100

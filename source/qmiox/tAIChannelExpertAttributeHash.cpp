/*
 * Finds the index of an attribute id by adding two entries of a 256-byte table, one for each of
 * the id's low two bytes, with no search and no branch. The table is built at compile time from
 * the byte pairs above it, and both orders of the ids go to the base class. The sum is only a
 * candidate, which indexOf passes to confirm together with the id.
 */
#include "qmiox/tAIChannelExpertAttributeHash.h"

#include <utility>

namespace nQVELX100 {
namespace {

// The ids in index order.
constexpr tAIChannelExpertAttributeHash::tIdList kIndexList = {
    6133, 8552, 6389, 6177, 6168, 5988, 104,  6140, 6139, 6392,  6134, 100,  6132,
    6385, 6124, 6110, 6109, 8661, 8922, 8902, 8901, 8600, 148,   4244, 4247, 6284,
    6283, 8586, 135,  6275, 6273, 6271, 5989, 5984, 80,   10681, 6448, 6438, 6436,
    9048, 6432, 6431, 6430, 7506, 6166, 6165, 8972, 2434, 1685,  6147, 6146};

// The ids in export order.
constexpr tAIChannelExpertAttributeHash::tIdList kIterationList = {
    6271, 1685, 5984,  135,  6124, 148,  8661, 100,  8972, 6177, 6283, 6448, 104,
    6275, 6139, 6132,  6140, 6133, 6134, 6392, 6168, 8600, 6147, 6146, 6109, 6284,
    6110, 80,   8922,  6273, 5989, 5988, 6165, 6166, 2434, 4247, 4244, 6438, 6436,
    8902, 8901, 10681, 6431, 6432, 6430, 7506, 9048, 8552, 8586, 6389, 6385};

// index = T[bits 8-15] + T[bits 0-7]. A byte that occurs in no id maps to 51, so any sum that
// involves it misses.
constexpr std::pair<uint8_t, uint8_t> kByteEntries[] = {
    {0, 6},    {2, 48},   {3, 47},   {6, 24},   {9, 24},   {12, 26},  {16, 7},   {21, 43},
    {22, 42},  {23, 0},   {24, 2},   {25, 18},  {29, 22},  {30, 24},  {31, 23},  {32, 22},
    {33, 1},   {34, 9},   {35, 20},  {36, 20},  {38, 19},  {41, 18},  {48, 18},  {80, 28},
    {82, 21},  {88, 19},  {96, 33},  {100, 5},  {101, 32}, {104, 0},  {127, 29}, {129, 28},
    {130, 23}, {131, 27}, {135, 22}, {138, 26}, {139, 24}, {140, 23}, {148, 16}, {149, 24},
    {151, 17}, {152, 20}, {185, 17}, {197, 11}, {198, 10}, {213, 16}, {218, 9},  {221, 16},
    {222, 15}, {236, 14}, {241, 11}, {244, 12}, {245, 0},  {246, 10}, {248, 7},  {251, 8},
    {252, 7}};

constexpr std::array<uint8_t, 256> makeByteTable() {
    std::array<uint8_t, 256> table{};
    // The fill comes first: an entry left at 0 would count as a valid summand, and an unlisted
    // byte could then yield an index in range.
    for (auto& entry : table) entry = tAIChannelExpertAttributeHash::kSize;
    for (const auto& [byte, value] : kByteEntries) table[byte] = value;
    return table;
}

constexpr std::array<uint8_t, 256> kByteTable = makeByteTable();

}  // namespace

tAIChannelExpertAttributeHash::tAIChannelExpertAttributeHash()
    : tListedAttributeHash(kIndexList, kIterationList) {}

// Id 6133 is 0x17F5, bytes 23 and 245, giving 0 + 0 = 0; id 10681 is 0x29B9, bytes 41 and 185,
// giving 18 + 17 = 35.
uint32_t tAIChannelExpertAttributeHash::indexOf(nQATTR100::tAttributeID id) const {
    // Different ids can share a sum: 0xF517 also gives 0, like 6133, so the id goes along with the
    // candidate.
    return confirm(uint32_t{kByteTable[(id >> 8) & 0xFF]} + kByteTable[id & 0xFF], id);
}

}  // namespace nQVELX100

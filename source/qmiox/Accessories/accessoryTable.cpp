#include "qmiox/Accessories/accessoryTable.h"

#include <iterator>
#include <string>
#include <string_view>

#include "qexp/tLocaleConsideringWideStringComparitor.h"
#include "qmior/nString.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELX100 {
namespace {

// Ground-pin maps: for AI channel n, the accessory pin of its ground.
constexpr uint32_t kGroundPinsA[] = {3, 24, 24, 3, 3, 24, 24, 24, 24, 3, 3, 24, 24, 3, 3, 3};
constexpr uint32_t kGroundPinsB[] = {3, 3, 3, 3, 24, 24, 24, 24, 3, 3, 3, 3, 24, 24, 24, 24};
constexpr uint32_t kGroundPinsC[] = {22, 2, 25, 5, 2, 22, 5, 25};
constexpr uint32_t kGroundPinsD[] = {67, 67, 32, 64, 29, 27, 59, 24, 67, 32, 64,
                                     29, 27, 59, 24, 56, 67, 67, 32, 64, 29, 27,
                                     59, 24, 67, 32, 64, 29, 27, 59, 24, 56};
constexpr uint32_t kGroundPinsE[] = {67, 32, 64, 29, 27, 59, 24, 56, 67, 32, 64,
                                     29, 27, 59, 24, 56, 67, 32, 64, 29, 27, 59,
                                     24, 56, 67, 32, 64, 29, 27, 59, 24, 56};
constexpr uint32_t kGroundPinsF[] = {
    67, 67, 32, 64, 29, 27, 59, 24, 67, 32, 64, 29, 27, 59, 24, 56, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22};
constexpr uint32_t kGroundPinsG[] = {29, 24, 56, 67, 59, 64, 32, 27,
                                     29, 24, 56, 67, 59, 64, 32, 27};
constexpr uint32_t kGroundPinsH[] = {59, 67, 32, 29, 27, 24, 56, 56,
                                     64, 59, 64, 67, 32, 29, 27, 24};
constexpr uint32_t kGroundPinsI[] = {67, 32, 64, 29, 27, 59, 24, 56, 32, 67, 32,
                                     64, 59, 27, 59, 24, 67, 32, 64, 29, 27, 59,
                                     24, 56, 32, 67, 32, 64, 59, 27, 59, 24};
constexpr uint32_t kGroundPinsJ[] = {
    2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  76, 76, 76, 76, 76, 76,
    76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76,
    76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76, 76};
constexpr uint32_t kGroundPinsK[] = {24, 27, 29, 32, 67, 64, 59, 56, 24, 27, 29,
                                     32, 67, 64, 59, 56, 24, 27, 29, 32, 67, 64,
                                     59, 56, 24, 27, 29, 32, 67, 64, 59, 56};
constexpr uint32_t kGroundPinsL[] = {
    24, 27, 29, 32, 67, 64, 59, 56, 24, 27, 29, 32, 67, 64, 59, 56, 1, 1, 1, 1, 1, 1,
    1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1, 1, 1, 1, 1, 1,
    1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1, 1, 1, 1, 1};

// Sensor descriptors: the default entry first, the end marked by a null channel name.
constexpr tAccessorySensorEntry kSensorsS20[] = {
    {u"", u"nQVELX100::tTXB_20AIChanARI", u""},
    {u"ai0", u"nQVELX100::tTXB_20CJCChanARI", u"nQVELX100::tTXB_20CJCSensorARI"},
    {u"ai16", u"nQVELX100::tTXB_20CJCChanARI", u"nQVELX100::tTXB_20CJCSensorARI"},
    {nullptr, nullptr, nullptr},
};
constexpr tAccessorySensorEntry kSensorsSC20[] = {
    {u"", u"nQVELX100::tTXC_20AIChanARI", u""},
    {u"ai7", u"nQVELX100::tTXC_20CJCChanARI", u"nQVELX100::tTXC_20CJCSensorARI"},
    {u"ai23", u"nQVELX100::tTXC_20CJCChanARI", u"nQVELX100::tTXC_20CJCSensorARI"},
    {nullptr, nullptr, nullptr},
};
constexpr tAccessorySensorEntry kSensorsS30[] = {
    {u"", u"nQVELX100::tTXB_30AIChanARI", u""},
    {u"ai0", u"nQVELX100::tTXB_30CJCChanARI", u"nQVELX100::tTXB_30CJCSensorARI"},
    {nullptr, nullptr, nullptr},
};
constexpr tAccessorySensorEntry kSensorsSR430[] = {
    {u"", u"nQVELX100::tRJB_430AIChanARI", u""},
    {u"ai0", u"nQVELX100::tRJB_430CJCChanARI", u"nQVELX100::tRJB_430CJCSensorARI"},
    {u"ai16", u"nQVELX100::tRJB_430CJCChanARI", u"nQVELX100::tRJB_430CJCSensorARI"},
    {nullptr, nullptr, nullptr},
};

using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

}  // namespace

// Product id, model name, connector, connection flag, pins, ground-pin map and count, CJC flag,
// CJC channel offset, sensor descriptor.
const tAccessoryRecord kAccessoryTable[kAccessoryCount] = {
    {0x6a01, u"MGT-4430", 3, 1, 37, kGroundPinsA, std::size(kGroundPinsA), 0, 0, nullptr},     // 0
    {0x6a01, u"MGT-4430", 2, 1, 37, kGroundPinsC, std::size(kGroundPinsC), 0, 0, nullptr},     // 1
    {0x6a02, u"TMB-17F-LP", 3, 1, 37, kGroundPinsA, std::size(kGroundPinsA), 0, 0, nullptr},   // 2
    {0x6a02, u"TMB-17F-LP", 2, 1, 37, kGroundPinsC, std::size(kGroundPinsC), 0, 0, nullptr},   // 3
    {0x6a03, u"TMB-17F-HVD", 3, 1, 37, kGroundPinsA, std::size(kGroundPinsA), 0, 0, nullptr},  // 4
    {0x6a03, u"TMB-17F-HVD", 2, 1, 37, kGroundPinsC, std::size(kGroundPinsC), 0, 0, nullptr},  // 5
    {0x6a04, u"TMB-17FV", 3, 1, 37, kGroundPinsA, std::size(kGroundPinsA), 0, 0, nullptr},     // 6
    {0x6a04, u"TMB-17FV", 2, 1, 37, kGroundPinsC, std::size(kGroundPinsC), 0, 0, nullptr},     // 7
    {0x6a05, u"TMB-17FH", 2, 1, 37, kGroundPinsC, std::size(kGroundPinsC), 0, 0, nullptr},     // 8
    {0x6a05, u"TMB-17FH", 3, 1, 37, kGroundPinsB, std::size(kGroundPinsB), 0, 0, nullptr},     // 9
    {0x6a06, u"TXB-20", 0, 1, 68, kGroundPinsD, std::size(kGroundPinsD), 1, 0, kSensorsS20},   // 10
    {0x6a06, u"TXB-20", 1, 1, 68, kGroundPinsF, std::size(kGroundPinsF), 1, 0, kSensorsS20},   // 11
    {0x6a07, u"TXC-20", 0, 1, 68, kGroundPinsK, std::size(kGroundPinsK), 1, 7, kSensorsSC20},  // 12
    {0x6a07, u"TXC-20", 1, 1, 68, kGroundPinsL, std::size(kGroundPinsL), 1, 7, kSensorsSC20},  // 13
    {0x6a08, u"TXB-30", 1, 1, 100, kGroundPinsJ, std::size(kGroundPinsJ), 1, 0, kSensorsS30},  // 14
    {0, u"TXB-30A", 1, 1, 100, kGroundPinsJ, std::size(kGroundPinsJ), 0, 0, nullptr},          // 15
    {0x6a09, u"TMB-20LP", 0, 1, 68, kGroundPinsD, std::size(kGroundPinsD), 0, 0, nullptr},     // 16
    {0x6a09, u"TMB-20LP", 1, 1, 68, kGroundPinsF, std::size(kGroundPinsF), 0, 0, nullptr},     // 17
    {0x6a0a, u"TMB-20LPR", 0, 1, 68, kGroundPinsE, std::size(kGroundPinsE), 0, 0, nullptr},    // 18
    {0x6a0a, u"TMB-20LPR", 1, 1, 68, kGroundPinsF, std::size(kGroundPinsF), 0, 0, nullptr},    // 19
    {0x6a0b, u"RJB-410", 0, 0, 68, nullptr, 0, 0, 0, nullptr},                                 // 20
    {0x6a0c, u"HVR-4510 RTD", 0, 0, 68, nullptr, 0, 0, 0, nullptr},                            // 21
    {0x6a0d, u"HVR-4520", 0, 0, 68, nullptr, 0, 0, 0, nullptr},                                // 22
    {0x6a0e, u"HVR-4530", 0, 0, 68, nullptr, 0, 0, 0, nullptr},                                // 23
    {0x6a0f, u"HVR-4540", 0, 0, 68, nullptr, 0, 0, 0, nullptr},                                // 24
    {0x6a10, u"MGC-4440", 0, 0, 68, nullptr, 0, 0, 0, nullptr},                                // 25
    {0x6a11, u"MGT-4410", 0, 1, 68, kGroundPinsG, std::size(kGroundPinsG), 0, 0, nullptr},     // 26
    {0x6a12, u"MGT-4420", 0, 1, 68, kGroundPinsH, std::size(kGroundPinsH), 0, 0, nullptr},     // 27
    {0x6a13, u"MGX-20", 0, 1, 68, kGroundPinsI, std::size(kGroundPinsI), 0, 0, nullptr},       // 28
    {0x6a13, u"MGX-20", 1, 1, 68, kGroundPinsF, std::size(kGroundPinsF), 0, 0, nullptr},       // 29
    {0x6a14, u"MGX-20T", 0, 0, 68, nullptr, 0, 1, 0, kSensorsS20},                             // 30
    {0x6a15, u"RJB-420", 0, 0, 68, nullptr, 0, 0, 0, nullptr},                                 // 31
    {0x6a16, u"TMB-20T", 0, 0, 68, nullptr, 0, 0, 0, nullptr},                                 // 32
    {0x6a17, u"RJB-430", 0, 0, 68, nullptr, 0, 1, 0, kSensorsSR430},                           // 33
    {0x6a18, u"Tovra-Z811", 0, 1, 64, nullptr, 0, 0, 0, nullptr},                              // 34
    {0x6a19, u"Tovra-Z812", 0, 1, 96, nullptr, 0, 0, 0, nullptr},                              // 35
    {0x6a1a, u"TXB-20A", 0, 1, 68, kGroundPinsD, std::size(kGroundPinsD), 1, 0, kSensorsS20},  // 36
};

const tAccessoryRecord* findFirstAccessoryRecord(uint32_t productID) {
    for (const tAccessoryRecord& row : kAccessoryTable)
        if (row.productID == productID) return &row;
    return nullptr;
}

const tAccessoryRecord* findAccessoryRecord(uint32_t productID,
                                            const nQVELRLP100::tDeviceModelRecord* model,
                                            nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    const nQVELRLP100::tModelRoutingRecord* routing = model != nullptr ? model->routing : nullptr;
    for (const tAccessoryRecord& row : kAccessoryTable) {
        if (row.productID != productID) continue;
        if (routing == nullptr || row.connectorIndex == routing->accessoryConnectorIndex)
            return &row;
    }
    if (routing == nullptr || routing->accessoryNameLookupFlag != 1) return nullptr;
    std::u16string wide;
    nQVELR100::toWideString(routing->accessoryName != nullptr ? routing->accessoryName : "", wide,
                            status);
    if (status.code < 0) return nullptr;
    for (const tAccessoryRecord& row : kAccessoryTable) {
        if (row.connectorIndex != routing->accessoryConnectorIndex) continue;
        const std::u16string_view name(row.modelName);
        if (nQSTR100::tLocaleConsideringWideStringComparitor::compare(
                name.data(), name.data() + name.size(), wide.data(), wide.data() + wide.size()) ==
            0)
            return &row;
    }
    return nullptr;
}

const tAccessorySensorEntry* findAccessorySensorEntry(uint32_t productID,
                                                      const tName& physicalChannel,
                                                      nQSTAT100::tStatus2& status) {
    if (status.code < 0 || physicalChannel.empty()) return nullptr;
    const tAccessoryRecord* row = findFirstAccessoryRecord(productID);
    if (row == nullptr || row->sensors == nullptr) return nullptr;
    for (const tAccessorySensorEntry* entry = row->sensors; entry->physicalChannelName != nullptr;
         ++entry) {
        if (physicalChannel.compare(entry->physicalChannelName) == 0) return entry;
    }
    return row->sensors;
}

}  // namespace nQVELX100

// Fuzz target: arbitrary texts as the board channel's positive pin, ground pin, connector and
// accessory name, through a connection channel of every accessory row, on a board of the
// family that converts pin numbers and on one that copies them. Every answer is the board's
// text, a number of the row's tables or "-1", no status is an error and nothing is read
// outside a table. Input: four texts of little-endian UTF-16 units, separated by unit 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qexp/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/Accessories/accessoryTable.h"
#include "qmiox/Accessories/tConnectionChannelExpert.h"
#include "qmiox/tChannelExpert.h"
#include "support/tAIChannelRecords.h"

namespace nQVELRU_FUZZ {

using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

// The board's channel: the four texts, nothing else.
class tBoardChannel : public nQVELX100::tChannelExpert {
  public:
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id, const tName&,
                                                   nQSTAT100::tStatus2& status) override {
        return queryChannelAttributePtr(id, status);
    }
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                   nQSTAT100::tStatus2&) override {
        for (auto& text : texts)
            if (text.getID() == id) return &text;
        return nullptr;
    }
    void exportChannelAttributes(nQOBJ100::iObjectWriter&, nQSTAT100::tStatus2&) const override {}
    nQOBJ100::tObject* queryChannelExpertInterface(const nQOBJ100::tClass&,
                                                   nQSTAT100::tStatus2&) override {
        return nullptr;
    }
    nQEXP200::tAttribute<tName> texts[4] = {
        nQEXP200::tAttribute<tName>(8654), nQEXP200::tAttribute<tName>(8655),
        nQEXP200::tAttribute<tName>(8853), nQEXP200::tAttribute<tName>(8650)};
};

// A decimal number as the tables hold them ("-1" for no pin).
bool isPinNumber(const std::u16string& text) {
    if (text.empty() || text.size() > 11) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] >= u'0' && text[i] <= u'9') && !(i == 0 && text[i] == u'-')) return false;
    return true;
}

inline void checkConnectionTexts(const uint8_t* data, std::size_t size) {
    static constexpr nQVELRLP100::tModelTerminalEntry kPins[] = {{0, u"", 68}, {16, u"", 58}};
    static constexpr nQVELRLP100::tModelTerminalEntryRange kRange = {kPins, kPins + 2};
    static nQVELRU_TEST::tSyntheticAIModel* converting = [] {
        auto* made = new nQVELRU_TEST::tSyntheticAIModel(*nQVELRLP100::kDeviceModelTable[2]);
        made->model.familyTag = nQVELX100::tConnectionChannelExpert::kConvertingFamilyTag;
        made->routing.terminalEntries = &kRange;
        return made;
    }();
    std::vector<std::u16string> texts(4);
    std::size_t which = 0;
    for (std::size_t i = 0; i + 1 < size && which < texts.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0)
            ++which;
        else
            texts[which].push_back(unit);
    }
    nQEXP200::testing::tTaskFacade facade;
    tBoardChannel board;
    nQSTAT100::tStatus2 status;
    for (std::size_t k = 0; k < 4; ++k) board.texts[k].setCoercedValue(tName(texts[k]), status);
    for (const nQVELX100::tAccessoryRecord& row : nQVELX100::kAccessoryTable) {
        for (const nQVELRLP100::tDeviceModelRecord* model :
             {static_cast<const nQVELRLP100::tDeviceModelRecord*>(&converting->model),
              nQVELRLP100::kDeviceModelTable[2]}) {
            nQSTAT100::tStatus2 each;
            nQVELX100::tConnectionChannelExpert channel(facade, &board, tName(u"c"), row.productID,
                                                        model, each);
            for (std::size_t k = 0; k < 4; ++k) {
                auto* found = nQOBJ100::checkedCast<nQEXP200::tAttribute<tName>>(
                    static_cast<nQOBJ100::tObject*>(
                        channel.queryChannelAttributePtr(board.texts[k].getID(), each)));
                if (each.code < 0 || found == nullptr) std::abort();
                const std::u16string& value = found->peekCoercedValue().str();
                const auto* kept = channel.getAccessoryRecord();
                if (kept == nullptr || kept->connectionFlag == 0) {
                    if (!value.empty()) std::abort();
                    continue;
                }
                const bool asOnBoard = value == texts[k];
                const bool ok = k == 3 ? asOnBoard || value == kept->modelName
                                : k == 2
                                    ? asOnBoard || value == u"MFX-16" || value == u"EXTENDED I/O"
                                    : asOnBoard || isPinNumber(value);
                if (!ok) std::abort();
            }
        }
    }
}

}  // namespace nQVELRU_FUZZ

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    nQVELRU_FUZZ::checkConnectionTexts(data, size);
    return 0;
}

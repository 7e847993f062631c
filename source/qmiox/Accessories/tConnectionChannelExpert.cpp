/*
 * Answers four wiring attributes of a board channel in the terms of the accessory cabled to it,
 * and passes other attribute queries to the parent channel expert. The first query for one of the
 * four runs _workOut, which looks up the accessory's row, reads the parent's texts and either
 * copies them or converts them through the pin table. Once that succeeds, the results stay in one
 * attribute block and do not follow later changes at the parent.
 */
#include "qmiox/Accessories/tConnectionChannelExpert.h"

#include <iterator>
#include <new>
#include <string>

#include "qmior/decimalText.h"
#include "qmior/status.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/Accessories/accessoryTable.h"
#include "qmiox/copyCoercedValue.h"
#include "qmiox/stringUtilities.h"

namespace nQVELX100 {

// By board terminal number, ten to a line.
const int32_t kConnectionPinTable[kConnectionPinCount] = {
    -1, -1, -1, 68, 34, 33, 66, 65, 31, 30,  // 0
    63, 28, 61, 60, 26, 25, 58, 57, 23, 62,  // 10
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 20
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 30
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 40
    -1, 68, 34, 33, 67, 32, 66, 65, 31, 30,  // 50
    64, 29, 63, 62, 28, 27, 61, 26, 60, 59,  // 60
    25, 24, 58, 23, 57, 56, -1, 55, 21, 20,  // 70
    54, 19, 53, 52, 18, 17, 51, 16, 50, 49,  // 80
    15, 14, 48, 13, 47, 46, 12, 11, 45, 10,  // 90
    44,                                      // 100
};

// The table covers 0 to 100, and -1 comes back both for a number outside it and for a gap inside
// it: 4 gives 34 and 100 gives 44, while 20 is a gap and 101 is past the end.
int32_t connectionPinOf(int32_t terminal) {
    if (terminal < 0 || static_cast<std::size_t>(terminal) >= kConnectionPinCount) return -1;
    return kConnectionPinTable[terminal];
}

namespace {

using tName = tChannelExpert::tName;
using tTextAttribute = nQEXP200::tAttribute<tName>;

constexpr uint32_t kParentAttributeLine = 121;
// Terminals below this number are on the board's first connector.
constexpr int32_t kFirstConnectorTerminals = 20;
constexpr char16_t kGroundPrefix[] = u"AIGND/";
// std::size counts the closing zero of the literal, so 7 units less 1 leaves 6, the offset where
// the ground number starts.
constexpr std::size_t kGroundPrefixLength = std::size(kGroundPrefix) - 1;

tName decimalText(int64_t value) { return formatName("%lld", static_cast<long long>(value)); }

// The number a text of the parent's names; 0 for a text that names none.
int32_t parseNumber(const tName& text, nQSTAT100::tStatus2& status) {
    std::string narrow;
    narrowString(text.str(), narrow, status);
    return status.isFatal() ? 0 : nQVELR100::nQGLORN_1_0::parseInteger(narrow.c_str());
}

// The parent's wide-string attribute of the id: -89000 when it has none or one of another type.
tTextAttribute* parentTextAttribute(nQEXP200::iChannelExpert* parent, nQATTR100::tAttributeID id,
                                    nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return nullptr;
    nQEXP200::iAttribute* found =
        parent != nullptr ? parent->queryChannelAttributePtr(id, status) : nullptr;
    if (status.isFatal()) return nullptr;
    // A null parent, a missing attribute and one of another type all end as null with the same
    // error. A null result therefore comes with a fatal status, which is why _workOut can test the
    // status once for several pointers.
    auto* text = nQOBJ100::checkedCast<tTextAttribute>(static_cast<nQOBJ100::tObject*>(found));
    if (text == nullptr)
        nQVELR100::setError(status, nQVELR100::kErrWrongClass,
                            tConnectionChannelExpert::kSourceFile, kParentAttributeLine);
    return text;
}

}  // namespace

// The block is made once and kept until the expert is destroyed, so the pointers that
// queryChannelAttributePtr hands out stay valid that long, even when _workOut runs again.
struct tConnectionChannelExpert::tAttributeBlock {
    tTextAttribute m8654{kPositivePinID};
    tTextAttribute m8655{kNegativePinID};
    tTextAttribute m8853{kConnectorNameID};
    tTextAttribute m8650{kAccessoryNameID};

    tTextAttribute* find(nQATTR100::tAttributeID id) {
        switch (id) {
            case kPositivePinID:
                return &m8654;
            case kNegativePinID:
                return &m8655;
            case kConnectorNameID:
                return &m8853;
            case kAccessoryNameID:
                return &m8650;
            default:
                return nullptr;
        }
    }
};

tConnectionChannelExpert::tConnectionChannelExpert(nQEXP200::iTaskFacade& facade,
                                                   nQEXP200::iChannelExpert* parent,
                                                   const tName& name, uint32_t accessoryProductID,
                                                   const nQVELRLP100::tDeviceModelRecord* model,
                                                   nQSTAT100::tStatus2& status)
    : tChannelExpert(name, facade, parent, status), mModel(model), mProductID(accessoryProductID) {
    // Each level of the model record may be null, so the search runs only over a list that exists.
    // An entry for terminal 16 sets the flag that _isConversionCase requires; without a model it
    // stays 0.
    const auto* routing = model != nullptr ? model->routing : nullptr;
    const auto* pins = routing != nullptr ? routing->terminalEntries : nullptr;
    if (pins != nullptr && pins->begin != nullptr &&
        nQVELRLP100::findRecordByKey(*pins, kSecondConnectorTerminal) != nullptr)
        mTerminal16 = 1;
}

// Defaulted here, where tAttributeBlock is complete, because unique_ptr cannot delete a type that
// the header only declares.
tConnectionChannelExpert::~tConnectionChannelExpert() = default;

nQEXP200::iAttribute* tConnectionChannelExpert::queryChannelAttributePtr(
    nQATTR100::tAttributeID id, const tName& channel, nQSTAT100::tStatus2& status) {
    // Even the four wiring ids go to the parent here, so a query that names a channel gets the
    // board's terms, not the accessory's.
    auto* parent = getParentChannelExpert();
    return parent != nullptr ? parent->queryChannelAttributePtr(id, channel, status) : nullptr;
}

nQEXP200::iAttribute* tConnectionChannelExpert::queryChannelAttributePtr(
    nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status) {
    if (id == kPositivePinID || id == kNegativePinID || id == kConnectorNameID ||
        id == kAccessoryNameID) {
        // An accessory without a usable row leaves mWorkedOut at 0, so the lookup runs again at
        // the next such query. The answer is then an attribute with an empty default, not null;
        // null means a fatal status or no block.
        if (mWorkedOut == 0) _workOut(status);
        if (status.isFatal() || !mBlock) return nullptr;
        return mBlock->find(id);
    }
    auto* parent = getParentChannelExpert();
    return parent != nullptr ? parent->queryChannelAttributePtr(id, status) : nullptr;
}

void tConnectionChannelExpert::exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                                       nQSTAT100::tStatus2& status) const {
    if (auto* parent = getParentChannelExpert()) parent->exportChannelAttributes(writer, status);
}

nQOBJ100::tObject* tConnectionChannelExpert::queryChannelExpertInterface(const nQOBJ100::tClass&,
                                                                         nQSTAT100::tStatus2&) {
    return nullptr;
}

// mRow is set only by _workOut, so the answer counts only after its row lookup. A 68-pin accessory
// on a board of the family still keeps the board's numbers when the model has no entry for
// terminal 16.
bool tConnectionChannelExpert::_isConversionCase() const {
    return mModel != nullptr && mModel->familyTag == kConvertingFamilyTag && mRow != nullptr &&
           mRow->pinCount == kConvertingPinCount && mTerminal16 != 0;
}

void tConnectionChannelExpert::_workOut(nQSTAT100::tStatus2& status) {
    if (status.isFatal()) return;
    // The block of text attributes is made once, each owned by the task and empty by default.
    if (!mBlock) {
        try {
            auto block = std::make_unique<tAttributeBlock>();
            for (tTextAttribute* attribute :
                 {&block->m8654, &block->m8655, &block->m8853, &block->m8650}) {
                attribute->setOwner(getTaskFacade());
                attribute->setDefault(tName(), status);
            }
            mBlock = std::move(block);
        } catch (const std::bad_alloc&) {
            nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                                kBlockAllocationLine);
            return;
        }
    }
    // Only an accessory whose row gives its channels a connection works anything out.
    mRow = findAccessoryRecord(mProductID, mModel, status);
    if (status.isFatal() || mRow == nullptr || mRow->connectionFlag == 0) return;
    nQEXP200::iChannelExpert* parent = getParentChannelExpert();
    // The accessory's name as the board's channel carries it, else the row's model name.
    if (auto* name = parentTextAttribute(parent, kAccessoryNameID, status)) {
        const tName& carried = name->getCoercedValue(status);
        if (status.isNotFatal())
            mBlock->m8650.setDefault(carried.empty() ? tName(mRow->modelName) : carried, status);
    }
    // The positive pin and the connector, converted where the board's terminal needs it.
    auto* positive = parentTextAttribute(parent, kPositivePinID, status);
    auto* connector = parentTextAttribute(parent, kConnectorNameID, status);
    if (status.isFatal()) return;
    const bool converting = _isConversionCase();
    if (converting) {
        // Terminal 4 becomes pin 34 on MFX-16, and terminal 52 also becomes pin 34 but on EXTENDED
        // I/O. The pin alone is therefore ambiguous, and the connector must be chosen from the
        // board's terminal number, not from the converted pin.
        const int32_t terminal = parseNumber(positive->getCoercedValue(status), status);
        setCoercedText(mBlock->m8654, decimalText(connectionPinOf(terminal)), status);
        setCoercedText(mBlock->m8853,
                       tName(terminal < kFirstConnectorTerminals ? u"MFX-16" : u"EXTENDED I/O"),
                       status);
    } else {
        const tName& pin = positive->getCoercedValue(status);
        setCoercedText(mBlock->m8654, pin, status);
        const tName& connectorName = connector->getCoercedValue(status);
        setCoercedText(mBlock->m8853, connectorName, status);
    }
    // A ground number outside the row's map names no pin of the accessory, so the board's
    // text stays.
    auto* ground = parentTextAttribute(parent, kNegativePinID, status);
    if (status.isFatal()) return;
    const tName& boardGround = ground->getCoercedValue(status);
    if (status.isFatal()) return;
    tName value = boardGround;
    if (boardGround.size() >= kGroundPrefixLength &&
        boardGround.substr(0, kGroundPrefixLength) == tName(kGroundPrefix)) {
        // AIGND/2 is cut after its sixth unit to 2 and gives the third entry of the row's ground
        // pins. The prefix is tested before the conversion case, so such a text uses the row's map
        // on a converting board too.
        const int32_t index = parseNumber(boardGround.substr(kGroundPrefixLength), status);
        const auto pins = mRow->getGroundPins();
        if (index >= 0 && static_cast<std::size_t>(index) < pins.size())
            value = decimalText(pins[static_cast<std::size_t>(index)]);
    } else if (converting) {
        // A negative input given as a plain terminal number goes through the same table as the
        // positive pin: 60 becomes 64 and 12 becomes 61.
        value = decimalText(connectionPinOf(parseNumber(boardGround, status)));
    }
    setCoercedText(mBlock->m8655, value, status);
    // Set last, so that a failure in a step above makes the next query work everything out again
    // instead of serving half-filled texts.
    if (status.isNotFatal()) mWorkedOut = 1;
}

}  // namespace nQVELX100

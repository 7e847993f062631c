/*
 * Turns an AI channel's input codes into the texts that tell a user where to connect its signals.
 * attach must run first: it registers the text attributes in this part's own map and finds the
 * model's pin list. One of the two builders then looks the codes up as terminal indices, reads the
 * resistance, bridge or excitation settings from the owning channel's map and writes the results
 * as coerced values. getAttributePtr and findOwn hand out the same attribute objects, so what a
 * builder wrote is what their callers read.
 */
#include "qmiox/ai/tAIWiringSubExpert.h"

#include <cstring>
#include <iterator>

#include "qmiorlp/tCalRanges.h"
#include "qmiox/ai/channelFrontEnd.h"
#include "qmiox/ai/tAIExcitationSubExpert.h"
#include "qmiox/copyCoercedValue.h"
#include "qmiox/stringUtilities.h"
#include "qmiox/tAIWiringSubExpertAttributeHash.h"

namespace nQVELX100 {
namespace {

using tName = tAIWiringSubExpert::tName;
using tTextAttribute = tAIWiringSubExpert::tTextAttribute;

// The attribute values the builders test for.
constexpr int32_t kGroundReferencedResistance = 3;  // 6273 of the W430's ground pins
constexpr int32_t kQuarterBridge = 10270;           // 135

// A missing entry gives an empty text, so the builders can pass a failed lookup straight in.
tName pinText(const nQVELRLP100::tModelTerminalEntry* entry) {
    return entry != nullptr ? formatName("%d", static_cast<int32_t>(entry->pin)) : tName();
}

tName connectorOf(const nQVELRLP100::tModelTerminalEntry& entry) {
    return tName(entry.connectorName != nullptr ? entry.connectorName : u"");
}

// A code as the terminal index it is looked up by; the sum wraps as the codes do.
int32_t indexOf(uint32_t code, uint32_t offset = 0) { return static_cast<int32_t>(code + offset); }

}  // namespace

tAIWiringSubExpert::~tAIWiringSubExpert() = default;

void tAIWiringSubExpert::attach(tMIOAttributeMap& channelMap, nQEXP200::iTaskFacade& facade,
                                const nQVELRLP100::tDeviceModelRecord* model,
                                nQSTAT100::tStatus2& status) {
    if (!mInit.begin(status, kSourceFile, kSecondAttachLine)) return;
    tInitializationScope scope(mInit, status);
    mModel = model;
    mChannelMap = &channelMap;
    // Stays null without a model or routing record; each pin lookup then finds nothing and the
    // names come out empty instead of failing.
    mPins =
        model != nullptr && model->routing != nullptr ? model->routing->terminalEntries : nullptr;
    mMap.initialize(tAIWiringSubExpertAttributeHash::getInstance(), &facade, status);
    // The text attributes in the order the map lists them, each empty by default.
    tTextAttribute* const inOrder[] = {&m8649,  &m8654, &m8655,  &m8853, &m8650, &m8659,
                                       &m10676, &m8660, &m10677, &m8677, &m8657, &m8658};
    // Stops at the first fatal status, so an attribute whose allocation failed is never registered
    // and those after it are left out too.
    for (tTextAttribute* attribute : inOrder) {
        if (status.isFatal()) return;
        attribute->checkAllocation(status);
        if (status.isFatal()) return;
        mMap.registerAttribute(*attribute, status);
    }
    const tName empty;
    for (tTextAttribute* attribute : inOrder) attribute->setDefault(empty, status);
}

// Lookup errors go to a local status and are dropped, so an unknown id simply yields null. It
// skips the withholding rules of getAttributePtr.
tAIWiringSubExpert::tTextAttribute* tAIWiringSubExpert::findOwn(nQATTR100::tAttributeID id) {
    nQSTAT100::tStatus2 ignored;
    return nQOBJ100::checkedCast<tTextAttribute>(
        static_cast<nQOBJ100::tObject*>(mMap.getAttributePtr(id, ignored)));
}

nQEXP200::iAttribute* tAIWiringSubExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                          nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return nullptr;
    // The withheld ids return null without setting an error, so a caller must test the pointer and
    // not only the status.
    if (id == 8677) {
        const auto* frontEnd = channelFrontEndOf(mModel);
        if (frontEnd == nullptr || frontEnd->bridge == nullptr || frontEnd->bridge->flag != 0)
            return nullptr;
    }
    if (id == 10676 || id == 10677) return nullptr;
    return mMap.getAttributePtr(id, status);
}

const nQVELRLP100::tModelTerminalEntry* tAIWiringSubExpert::_pinEntry(int32_t index) const {
    if (mPins == nullptr || mPins->begin == nullptr) return nullptr;
    return nQVELRLP100::findRecordByKey(*mPins, index);
}

nQEXP200::tAttribute<int32_t>* tAIWiringSubExpert::_channelAttribute(
    nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status) const {
    return nQOBJ100::checkedCast<nQEXP200::tAttribute<int32_t>>(
        static_cast<nQOBJ100::tObject*>(mChannelMap->getAttributePtr(id, status)));
}

// The comparison is exact and case-sensitive; the null tests come first because strcmp must not be
// given a null pointer.
bool tAIWiringSubExpert::_hasAccessoryName(const char* name) const {
    const auto* routing = mModel != nullptr ? mModel->routing : nullptr;
    return routing != nullptr && routing->accessoryName != nullptr &&
           std::strcmp(routing->accessoryName, name) == 0;
}

// All texts are gathered in locals and, except for the connector name 8853, written at the end.
// Without a pin list they are written empty, which clears names from an earlier build.
void tAIWiringSubExpert::buildTerminalNames(uint32_t p, uint32_t n, nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    tName positive, negative, first, second, shared;
    bool voltageExcitation = false;
    if (mPins != nullptr) {
        const auto* resistance = _channelAttribute(kResistanceConfigurationID, status);
        const auto* positiveEntry = _pinEntry(indexOf(p));
        const auto* negativeEntry = _pinEntry(indexOf(n));
        if (positiveEntry == nullptr) {
            // Without a positive pin, the W430's ground-referenced resistance names its ground pin.
            if (_hasAccessoryName("W430") && resistance != nullptr &&
                resistance->getUserDesiredValue() == kGroundReferencedResistance) {
                // The number here is the excitation index itself, not a pin looked up: code 2
                // gives "AIGND/402". The connector name is left as it was in this branch.
                negative = formatName("AIGND/%d", indexOf(p, kFirstExcitationOffset));
            } else if (negativeEntry != nullptr) {
                negative = pinText(negativeEntry);
                setCoercedText(m8853, connectorOf(*negativeEntry), status);
            }
        } else {
            positive = pinText(positiveEntry);
            // The ground code is tested before the negative entry is used, so it needs no entry of
            // its own: codes 5 and 257 give "AIGND/5".
            negative =
                n == kGroundCode ? formatName("AIGND/%d", indexOf(p)) : pinText(negativeEntry);
            setCoercedText(m8853, connectorOf(*positiveEntry), status);
        }
        // The excitation pins serve voltage or current excitation, as the channel's excitation is.
        const auto* excitation = _channelAttribute(kExcitationVoltageOrCurrentID, status);
        // A channel without this attribute counts as not voltage, so its pins land in 8657 and
        // 8658.
        voltageExcitation = excitation != nullptr &&
                            excitation->getUserDesiredValue() == tAIExcitationSubExpert::kVoltage;
        // Both pins lie at fixed distances from the positive code: for code 3 the indices are 403
        // and 411.
        first = pinText(_pinEntry(indexOf(p, kFirstExcitationOffset)));
        second = pinText(_pinEntry(indexOf(p, kSecondExcitationOffset)));
        shared = pinText(_pinEntry(kSharedPinIndex));
    }
    const tName empty;
    setCoercedText(m8649, empty, status);
    setCoercedText(m8654, positive, status);
    setCoercedText(m8655, negative, status);
    // The same two pins go to one pair only, 8659 and 8660 or 8657 and 8658; the other pair is
    // emptied so that a name from an earlier build can't remain.
    setCoercedText(m8659, voltageExcitation ? first : empty, status);
    setCoercedText(m8660, voltageExcitation ? second : empty, status);
    setCoercedText(m8657, voltageExcitation ? empty : first, status);
    setCoercedText(m8658, voltageExcitation ? empty : second, status);
    setCoercedText(m8677, shared, status);
}

void tAIWiringSubExpert::buildBridgeModuleTerminalNames(uint32_t p, uint32_t n,
                                                        nQSTAT100::tStatus2& status) {
    if (!_ready(status)) return;
    const int32_t channel = indexOf(p);
    // The slots follow the order of the targets array below: 8654, 8655, 8659, 8660, 8677. A slot
    // left unfilled clears its attribute.
    tName texts[5];
    // The bridge module names its pins per channel, and a quarter bridge its completion pin.
    if (const auto* positiveEntry = _pinEntry(channel)) {
        auto* bridge = _channelAttribute(kBridgeConfigurationID, status);
        const bool quarter = bridge != nullptr && bridge->getCoercedValue(status) == kQuarterBridge;
        // Reading the coerced bridge value may fail; leaving here keeps the earlier names, as
        // nothing has been written yet.
        if (status.isFatal()) return;
        if (quarter) {
            // Quarter-bridge names come from the channel number alone: channel 3 gives "CH3/IN+",
            // "CH3/EX+" and "CH3/QTR", while 8655 and 8660 end up empty.
            texts[0] = formatName("CH%d/IN+", channel);
            texts[4] = formatName("CH%d/QTR", channel);
            texts[2] = formatName("CH%d/EX+", channel);
            setCoercedText(m8650, tName(u"KV-W410_qtr"), status);
        } else {
            // Here the number after the slash is the pin of the entry: channel 3 with pin 17 gives
            // "CH3/17".
            const auto pinOf = [&](const nQVELRLP100::tModelTerminalEntry* entry) {
                return entry != nullptr
                           ? formatName("CH%d/%d", channel, static_cast<int32_t>(entry->pin))
                           : tName();
            };
            texts[0] = pinOf(positiveEntry);
            texts[1] = pinOf(_pinEntry(indexOf(n)));
            texts[2] = pinOf(_pinEntry(indexOf(p, kFirstExcitationOffset)));
            texts[3] = pinOf(_pinEntry(indexOf(p, kSecondExcitationOffset)));
            // Removes the accessory name that an earlier quarter-bridge build may have set.
            setCoercedText(m8650, tName(), status);
        }
        setCoercedText(m8853, connectorOf(*positiveEntry), status);
    }
    tTextAttribute* const targets[] = {&m8654, &m8655, &m8659, &m8660, &m8677};
    for (std::size_t i = 0; i < std::size(targets); ++i)
        setCoercedText(*targets[i], texts[i], status);
    // External excitation has terminals of its own.
    if (status.isFatal()) return;
    auto* source = _channelAttribute(kExcitationSourceID, status);
    const bool external = source != nullptr && source->getCoercedValue(status) ==
                                                   tAIExcitationSubExpert::kSourceExternal;
    if (status.isFatal()) return;
    // Both texts are written in either case, so changing away from external excitation empties
    // them. A channel without the source attribute counts as not external.
    setCoercedText(m10676, external ? tName(u"EX+") : tName(), status);
    setCoercedText(m10677, external ? tName(u"EX-") : tName(), status);
}

}  // namespace nQVELX100

// What trigger and analog-trigger tests stand on: a task facade that is also the task's runtime
// and knows its channels, a trigger that only tells which of its descriptions was asked for,
// and descriptions rendered as short texts ("43:5014", "83:d0.5", "83:e10093", "0:s/Dev1/PFI0").
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qexp/iChannelTaskFacade.h"
#include "qhwc/capabilities.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/iTriggerAttributeDescriptionSetter.h"
#include "qrtx2/testing.h"
#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "qstat/tStatus2.h"
#include "support/tChannelChain.h"

namespace nQVELRU_TEST {

// The framework's task facade: the task's runtime and its channel lookup in one object.
class tTriggerTaskFacade : public tChannelTaskFacade,
                           public nQRTX220::testing::tRecordingSettingsManager {
  public:
    void* ___CPPKRLDynamicCast(const void* classID) override {
        if (void* found = tChannelTaskFacade::___CPPKRLDynamicCast(classID)) return found;
        return nQRTX220::testing::tRecordingSettingsManager::___CPPKRLDynamicCast(classID);
    }
};

// A trigger whose description operations each add 43 (its tag) and 83 (the operation's
// number), so that a description shows who was asked for what, in order.
class tTaggedTrigger : public nQVELX100::iTriggerAttributeDescriptionSetter {
  public:
    explicit tTaggedTrigger(uint32_t tag) : mTag(tag) {}

    void setTriggerTypeDescription(tDescription& d) override { _add(d, 0); }
    void setSourceDescription(tDescription& d) override { _add(d, 1); }
    void setEdgeOrLevelDescription(tDescription& d) override { _add(d, 2); }
    void setLevelDescription(tDescription& d) override { _add(d, 3); }
    void setHysteresisDescription(tDescription& d) override { _add(d, 4); }
    void setWindowConditionDescription(tDescription& d) override { _add(d, 5); }
    void setWindowTopDescription(tDescription& d) override { _add(d, 6); }
    void setWindowBottomDescription(tDescription& d) override { _add(d, 7); }
    void setSourceChannelDescription(tDescription& d) override { _add(d, 8); }
    void setCouplingDescription(tDescription& d) override { _add(d, 9); }

  private:
    void _add(tDescription& d, int32_t operation) { d.addPropertyAndEnumValue(mTag, operation); }
    uint32_t mTag;
};

// The stored analog trigger calibration of a board whose trigger retriever reads one, with
// neutral values (every gain 1, every offset 0); empty when the board's retriever reads none.
inline std::vector<uint8_t> neutralTriggerCalibration(
    const nQVELRLP100::tDeviceModelRecord* record) {
    std::vector<uint8_t> bytes;
    if (record->calibration == nullptr ||
        record->calibration->analogTriggerCalibrationDataRetriever[0] == '\0')
        return bytes;
    for (uint32_t word = 0; word < record->calibration->storedValueWords[0]; ++word) {
        const uint32_t bits = word % 2 == 0 ? 0x3F800000u : 0u;  // gain 1.0f, offset 0
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    return bytes;
}

// The store device of a board whose analog trigger retriever reads stored calibration, with
// neutral values; 0 when the board's retriever reads none.
inline nCFGDB::testing::tObjectID addNeutralTriggerCalibration(
    const nQVELRLP100::tDeviceModelRecord* record, const nQOBJ100::tGUID& guid) {
    const std::vector<uint8_t> bytes = neutralTriggerCalibration(record);
    if (bytes.empty()) return 0;
    namespace T = nCFGDB::testing;
    const T::tObjectID device = T::addDevice(u"", guid, u"Dev1");
    T::setU32Property(device, 0x58C00025, 0);
    const T::tObjectID capability =
        T::addCapability(device, nQHWC100::calibrationCapabilityClassID());
    T::setBlob(capability, 0xE2C00014, bytes);
    return device;
}

inline std::string renderReportable(const nQSTAT100::iVariantReportable* value) {
    if (value == nullptr) return "newline";
    if (const auto* id = dynamic_cast<const nQSTAT100::tPropertyIDReportable*>(value))
        return std::to_string(id->getID());
    if (const auto* e = dynamic_cast<const nQSTAT100::tEnumPropertyReportable*>(value)) {
        std::string text = "e";
        for (int32_t v : e->getValues()) text += std::to_string(v);
        return text;
    }
    if (const auto* d = dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<double>*>(value)) {
        std::string text = "d";
        for (double v : d->getValues()) {
            char buffer[40];
            std::snprintf(buffer, sizeof buffer, "%.17g", v);
            text += buffer;
        }
        return text;
    }
    if (const auto* u = dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<uint32_t>*>(value)) {
        std::string text = "u";
        if (!u->getValues().empty()) text += std::to_string(u->getValues()[0]);
        return text;
    }
    if (const auto* s =
            dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<std::u16string>*>(value)) {
        std::string text = s->getValues().size() == 1 ? "s" : "[";
        for (std::size_t i = 0; i < s->getValues().size(); ++i) {
            if (i > 0) text += ",";
            for (char16_t c : s->getValues()[i]) text += static_cast<char>(c);
        }
        return s->getValues().size() == 1 ? text : text + "]";
    }
    return "?";
}

// The items of the status's description as "kind:value".
inline std::vector<std::string> descriptionItems(const nQSTAT100::tStatus2& status) {
    std::vector<std::string> items;
    const nQSTAT100::tStatus2Description* description = status.getDescription();
    if (description == nullptr) return items;
    for (const auto& item : description->getItems())
        items.push_back(std::to_string(item.kind) + ":" + renderReportable(item.value.get()));
    return items;
}

}  // namespace nQVELRU_TEST

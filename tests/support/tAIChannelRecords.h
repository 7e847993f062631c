// What the AI channel tests share: a board's records copied so that a test can give them what
// no board has, a recording stand-in for the digitizer's committed-change handler, and the
// kinds of a status's report items.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qmior/tScaledValue.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/ai/iCommittedAttributeChangeHandler.h"
#include "qstat/tStatus2.h"
#include "qstat/tStatus2Description.h"

namespace nQVELRU_TEST {

// Builds a private copy of a device model record and of the analog input, front end, input and
// routing records it leads to, so a test can edit them without touching the source. The base must
// have all four, since the constructor dereferences each pointer unchecked. The recording handler
// below keeps range and code changes in separate lists, each in call order, and reportItemKinds
// reduces a status to numbers that a test can compare.
struct tSyntheticAIModel {
    explicit tSyntheticAIModel(const nQVELRLP100::tDeviceModelRecord& base)
        : model(base),
          ai(*base.analogInput),
          frontEnd(*ai.frontEnd),
          input(*frontEnd.input),
          routing(*base.routing) {
        // Up to here the copied records still point at the base's records; these assignments close
        // the chain inside this object.
        frontEnd.input = &input;
        ai.frontEnd = &frontEnd;
        model.analogInput = &ai;
        model.routing = &routing;
    }
    // A member-wise copy would keep pointers into the object it was copied from.
    tSyntheticAIModel(const tSyntheticAIModel&) = delete;
    tSyntheticAIModel& operator=(const tSyntheticAIModel&) = delete;

    // Members are initialized in this order, and ai, frontEnd and input are each read through the
    // one before.
    nQVELRLP100::tDeviceModelRecord model;
    nQVELRLP100::tModelAIRecord ai;
    nQVELRLP100::tModelAIFrontEndRecord frontEnd;
    nQVELRLP100::tModelAIInputRecord input;
    nQVELRLP100::tModelRoutingRecord routing;
};

// Records what the channel's sub-experts send to a committed task.
class tRecordingChangeHandler : public nQVELX100::iCommittedAttributeChangeHandler {
  public:
    struct tCodes {
        std::u16string channel;
        uint32_t positive;
        uint32_t negative;
    };
    struct tRange {
        std::u16string channel;
        std::pair<double, double> ends;
    };
    void changeInputRange(const tName& channel, const nQVELR100::tScaledRange& range,
                          nQSTAT100::tStatus2&) override {
        ranges.push_back({channel.str(),
                          {nQVELR100::tScaledValue::toDouble(range.minimum),
                           nQVELR100::tScaledValue::toDouble(range.maximum)}});
    }
    void changeInputCodes(const tName& channel, uint32_t positive, uint32_t negative,
                          nQSTAT100::tStatus2&) override {
        codes.push_back({channel.str(), positive, negative});
    }
    // Answers null and leaves the status as it was.
    nQEXP200::iAttribute* getChannelAttributePtr(nQATTR100::tAttributeID, const tName&,
                                                 nQSTAT100::tStatus2&) override {
        return nullptr;
    }
    std::vector<tCodes> codes;
    std::vector<tRange> ranges;
};

// A status without a description gives an empty list; repeated kinds are kept.
inline std::vector<uint32_t> reportItemKinds(const nQSTAT100::tStatus2& status) {
    std::vector<uint32_t> kinds;
    if (status.getDescription() != nullptr)
        for (const auto& item : status.getDescription()->getItems()) kinds.push_back(item.kind);
    return kinds;
}

}  // namespace nQVELRU_TEST

// Analog-trigger comparator calibration of the older boards with a calibrated trigger circuit:
// per input range and channel, a gain and an offset for each of the two comparators.
#pragma once
#include <cstdint>
#include <vector>

#include "package/tClassFrame.h"
#include "qmiox/iAnalogTriggerCalibrationDataRetriever.h"

namespace nQVELX100 {

class tZ864_Z874AnalogTriggerCalibrationDataRetriever final
    : public iAnalogTriggerCalibrationDataRetriever {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName =
        "nQVELX100::tZ864_Z874AnalogTriggerCalibrationDataRetriever";
    // The input ranges of the tables, in table order.
    static constexpr uint32_t kRangeCount = 4;

    struct tEntry {
        float gain;
        float offset;
    };

    tZ864_Z874AnalogTriggerCalibrationDataRetriever() = default;
    ~tZ864_Z874AnalogTriggerCalibrationDataRetriever() override = default;

    void initialize(nCFGDB::IcfgdbObjectEZPtr device, const nQVELRLP100::tDeviceModelRecord* model,
                    nQSTAT100::tStatus2& status) override;
    // Without stored data gain 1 and offset 0; 0 for both with an unknown range or a channel
    // the tables do not hold.
    double getGain(const nQVELR100::tScaledRange* range, uint32_t channel, uint32_t comparator,
                   nQSTAT100::tStatus2& status) override;
    double getOffset(const nQVELR100::tScaledRange* range, uint32_t channel, uint32_t comparator,
                     nQSTAT100::tStatus2& status) override;

    uint32_t getChannelCount() const { return mChannelCount; }
    bool hasNoData() const { return mNoData != 0; }

  private:
    // The entry of the range, channel and comparator; null when the tables have none.
    const tEntry* _entry(const nQVELR100::tScaledRange* range, uint32_t channel,
                         uint32_t comparator) const;

    uint32_t mChannelCount = 0;
    // Per range position, per channel: the high comparator's entry, then the low one's.
    std::vector<tEntry> mTables[kRangeCount];
    uint32_t mNoData = 0;
};

}  // namespace nQVELX100

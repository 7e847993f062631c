// The interface of the analog-trigger calibration-data retrievers: gain and offset of a
// comparator for a channel and an input range.
#pragma once
#include <cstdint>

#include "cfgdb/cfgdbObjects.h"
#include "package/tClassFrame.h"
#include "qmior/tScaledValue.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELX100 {

class iAnalogTriggerCalibrationDataRetriever : public virtual nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::iAnalogTriggerCalibrationDataRetriever";

    // The comparators of the trigger circuit.
    static constexpr uint32_t kLowComparator = 0;
    static constexpr uint32_t kHighComparator = 1;

    ~iAnalogTriggerCalibrationDataRetriever() override = default;

    // Reads the device's stored calibration once; the handed reference is released.
    virtual void initialize(nCFGDB::IcfgdbObjectEZPtr device,
                            const nQVELRLP100::tDeviceModelRecord* model,
                            nQSTAT100::tStatus2& status) = 0;
    virtual double getGain(const nQVELR100::tScaledRange* range, uint32_t channel,
                           uint32_t comparator, nQSTAT100::tStatus2& status) = 0;
    virtual double getOffset(const nQVELR100::tScaledRange* range, uint32_t channel,
                             uint32_t comparator, nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQVELX100

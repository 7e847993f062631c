// The range initializers of the accessories' channels and of their CJC sensors, and the one of
// an IC temperature-sensor channel: each gives a fixed set of attributes of a provider their
// defaults and ranges, and each is created by its registered name.
#pragma once

#include "package/tClassFrame.h"
#include "qexp/iAttributeRangeInitializer.h"
#include "qexp/tContinuousRangeFlyweight.h"

// One range initializer: no state, one initialize over its constant cell.
#define QVELRU_ACCESSORY_RANGE_INITIALIZER(T, name)                       \
    class T final : public virtual nQEXP200::iAttributeRangeInitializer { \
        QVELRU_CLASS_FRAME()                                              \
      public:                                                             \
        static constexpr const char* kClassName = name;                   \
        void initialize(nQEXP200::iAttributeProvider& provider,           \
                        nQSTAT100::tStatus2& status) override;            \
    };

namespace nQVELX100 {

QVELRU_ACCESSORY_RANGE_INITIALIZER(tTXB_30CJCChanARI, "nQVELX100::tTXB_30CJCChanARI")
QVELRU_ACCESSORY_RANGE_INITIALIZER(tTXB_30AIChanARI, "nQVELX100::tTXB_30AIChanARI")
QVELRU_ACCESSORY_RANGE_INITIALIZER(tTXB_20CJCChanARI, "nQVELX100::tTXB_20CJCChanARI")
QVELRU_ACCESSORY_RANGE_INITIALIZER(tTXB_20AIChanARI, "nQVELX100::tTXB_20AIChanARI")
QVELRU_ACCESSORY_RANGE_INITIALIZER(tTXC_20CJCChanARI, "nQVELX100::tTXC_20CJCChanARI")
QVELRU_ACCESSORY_RANGE_INITIALIZER(tTXC_20AIChanARI, "nQVELX100::tTXC_20AIChanARI")
QVELRU_ACCESSORY_RANGE_INITIALIZER(tRJB_430CJCChanARI, "nQVELX100::tRJB_430CJCChanARI")
QVELRU_ACCESSORY_RANGE_INITIALIZER(tRJB_430AIChanARI, "nQVELX100::tRJB_430AIChanARI")
QVELRU_ACCESSORY_RANGE_INITIALIZER(tTXB_30CJCSensorARI, "nQVELX100::tTXB_30CJCSensorARI")
QVELRU_ACCESSORY_RANGE_INITIALIZER(tTXB_20CJCSensorARI, "nQVELX100::tTXB_20CJCSensorARI")
QVELRU_ACCESSORY_RANGE_INITIALIZER(tRJB_430CJCSensorARI, "nQVELX100::tRJB_430CJCSensorARI")
QVELRU_ACCESSORY_RANGE_INITIALIZER(tTXC_20CJCSensorARI, "nQVELX100::tTXC_20CJCSensorARI")

namespace nICTempSensor {
QVELRU_ACCESSORY_RANGE_INITIALIZER(tSensorChannelARI, "nQVELX100::nICTempSensor::tSensorChannelARI")
}

// The thermistor resistance 4193 of the TXC-20 sensor: [1e-7, +infinity), the upper bound set
// when the library loads.
extern nQEXP200::tContinuousRangeFlyweight<double> kTXC_20CJCSensor4193Range;

}  // namespace nQVELX100

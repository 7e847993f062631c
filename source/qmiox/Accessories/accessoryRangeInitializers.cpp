#include "qmiox/Accessories/accessoryRangeInitializers.h"

#include <cfloat>
#include <cstdint>

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/tAttributeInitializerEntry.h"

namespace nQVELX100 {
namespace {

using nQEXP200::tContinuousRangeFlyweight;
using nQEXP200::tDiscreteRangeFlyweight;

// Every range but the full ones and 4193 is the default alone.
template <class T, const T& tValue>
inline constexpr tDiscreteRangeFlyweight<T> kOnly{&tValue, 1};

constexpr const char16_t* kEmpty = u"";
constexpr const char16_t* kAI0 = u"ai0";
constexpr const char16_t* kAI7 = u"ai7";
constexpr const char16_t* kTXB30Sensor = u"nQVELX100::tTXB_30CJCSensorARI";
constexpr const char16_t* kTXB20Sensor = u"nQVELX100::tTXB_20CJCSensorARI";
constexpr const char16_t* kTXC20Sensor = u"nQVELX100::tTXC_20CJCSensorARI";
constexpr const char16_t* kRJB430Sensor = u"nQVELX100::tRJB_430CJCSensorARI";
constexpr int32_t k10442 = 10442;
constexpr int32_t k10444 = 10444;
constexpr int32_t k10445 = 10445;
constexpr int32_t k11456 = 11456;
constexpr int32_t k11458 = 11458;
constexpr int32_t k10322 = 10322;
constexpr int32_t k10167 = 10167;
constexpr double k100 = 100.0;
constexpr double k0 = 0.0;
constexpr double kMinus100 = -100.0;
constexpr double kMinus50 = -50.0;
constexpr double k6345 = 0.0012873851;
constexpr double k6347 = 0.00023575235;
constexpr double k6346 = 9.497806e-08;
constexpr double k5 = 5.0;

constexpr tContinuousRangeFlyweight<double> kFullRange{-DBL_MAX, DBL_MAX, 0.0};

// The channel cells: 6432, 6385, 6436, 7506 in this order.
template <const char16_t* const& tSensor, const int32_t& t6385>
constexpr tAttributeInitializerEntry kCJCChannelCell[] = {
    {6432, kEmpty, &kOnly<const char16_t*, kEmpty>},
    {6385, t6385, &kOnly<int32_t, t6385>},
    {6436, tSensor, &kOnly<const char16_t*, tSensor>},
    {7506, k11456, &kOnly<int32_t, k11456>},
};
template <const char16_t* const& tCJCChannel>
constexpr tAttributeInitializerEntry kAIChannelCell[] = {
    {6432, tCJCChannel, &kOnly<const char16_t*, tCJCChannel>},
    {6385, k10442, &kOnly<int32_t, k10442>},
    {6436, kEmpty},  // no range: the attribute keeps its own
    {7506, k11458, &kOnly<int32_t, k11458>},
};

// The sensor cells: the three alike and the IC temperature sensor's share a shape.
template <const double& t6383, const double& t6384>
constexpr tAttributeInitializerEntry kSensorCell[] = {
    {6383, t6383, &kOnly<double, t6383>},
    {6384, t6384, &kOnly<double, t6384>},
    {6110, 0.0, &kFullRange},
    {6109, 100.0, &kFullRange},
};

// The TXC-20's thermistor.
constexpr tAttributeInitializerEntry kTXC20SensorCell[] = {
    {6345, k6345, &kOnly<double, k6345>},
    {6347, k6347, &kOnly<double, k6347>},
    {6346, k6346, &kOnly<double, k6346>},
    {4193, 4870.0, &kTXC_20CJCSensor4193Range},
    {6134, k10322, &kOnly<int32_t, k10322>},
    {6132, k10167, &kOnly<int32_t, k10167>},
    {6133, k5, &kOnly<double, k5>},
    {6110, 0.0, &kFullRange},
    {6109, 100.0, &kFullRange},
};

}  // namespace

nQEXP200::tContinuousRangeFlyweight<double> kTXC_20CJCSensor4193Range{1e-07, DBL_MAX, 0.0};

#define QVELRU_DEFINE_ACCESSORY_RANGE_INITIALIZER(T, cell)                                    \
    QVELRU_DEFINE_CLASS_FRAME(T, nQEXP200::iAttributeRangeInitializer)                        \
    void T::initialize(nQEXP200::iAttributeProvider& provider, nQSTAT100::tStatus2& status) { \
        initializeAttributes(cell, provider, status);                                         \
    }

QVELRU_DEFINE_ACCESSORY_RANGE_INITIALIZER(tTXB_30CJCChanARI,
                                          (kCJCChannelCell<kTXB30Sensor, k10445>))
QVELRU_DEFINE_ACCESSORY_RANGE_INITIALIZER(tTXB_30AIChanARI, kAIChannelCell<kAI0>)
QVELRU_DEFINE_ACCESSORY_RANGE_INITIALIZER(tTXB_20CJCChanARI,
                                          (kCJCChannelCell<kTXB20Sensor, k10445>))
QVELRU_DEFINE_ACCESSORY_RANGE_INITIALIZER(tTXB_20AIChanARI, kAIChannelCell<kAI0>)
QVELRU_DEFINE_ACCESSORY_RANGE_INITIALIZER(tTXC_20CJCChanARI,
                                          (kCJCChannelCell<kTXC20Sensor, k10444>))
QVELRU_DEFINE_ACCESSORY_RANGE_INITIALIZER(tTXC_20AIChanARI, kAIChannelCell<kAI7>)
QVELRU_DEFINE_ACCESSORY_RANGE_INITIALIZER(tRJB_430CJCChanARI,
                                          (kCJCChannelCell<kRJB430Sensor, k10445>))
QVELRU_DEFINE_ACCESSORY_RANGE_INITIALIZER(tRJB_430AIChanARI, kAIChannelCell<kAI0>)
QVELRU_DEFINE_ACCESSORY_RANGE_INITIALIZER(tTXB_30CJCSensorARI, (kSensorCell<k100, k0>))
QVELRU_DEFINE_ACCESSORY_RANGE_INITIALIZER(tTXB_20CJCSensorARI, (kSensorCell<k100, k0>))
QVELRU_DEFINE_ACCESSORY_RANGE_INITIALIZER(tRJB_430CJCSensorARI, (kSensorCell<k100, k0>))
QVELRU_DEFINE_ACCESSORY_RANGE_INITIALIZER(tTXC_20CJCSensorARI, kTXC20SensorCell)
QVELRU_DEFINE_ACCESSORY_RANGE_INITIALIZER(nICTempSensor::tSensorChannelARI,
                                          (kSensorCell<kMinus100, kMinus50>))

}  // namespace nQVELX100

namespace nQVELR100 {

void registerAccessoryRangeInitializerClasses(tStaticObjectList& list) {
    using namespace nQVELX100;
    list.registerClass<tTXB_30CJCChanARI>(tTXB_30CJCChanARI::kClassName);
    list.registerClass<tTXB_30AIChanARI>(tTXB_30AIChanARI::kClassName);
    list.registerClass<tTXB_20CJCChanARI>(tTXB_20CJCChanARI::kClassName);
    list.registerClass<tTXB_20AIChanARI>(tTXB_20AIChanARI::kClassName);
    list.registerClass<tTXC_20CJCChanARI>(tTXC_20CJCChanARI::kClassName);
    list.registerClass<tTXC_20AIChanARI>(tTXC_20AIChanARI::kClassName);
    list.registerClass<tRJB_430CJCChanARI>(tRJB_430CJCChanARI::kClassName);
    list.registerClass<tRJB_430AIChanARI>(tRJB_430AIChanARI::kClassName);
    list.registerClass<tTXB_30CJCSensorARI>(tTXB_30CJCSensorARI::kClassName);
    list.registerClass<tTXB_20CJCSensorARI>(tTXB_20CJCSensorARI::kClassName);
    list.registerClass<tRJB_430CJCSensorARI>(tRJB_430CJCSensorARI::kClassName);
    list.registerClass<tTXC_20CJCSensorARI>(tTXC_20CJCSensorARI::kClassName);
    list.registerClass<nICTempSensor::tSensorChannelARI>(
        nICTempSensor::tSensorChannelARI::kClassName);
}

}  // namespace nQVELR100

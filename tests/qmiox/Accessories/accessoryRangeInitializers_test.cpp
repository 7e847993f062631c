// The thirteen range initializers, each made by its registered name and run over a provider
// that holds its attributes: with all of them, with one missing, and with a failed status.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>
#include <vector>

#include "qexp/iAttributeRangeInitializer.h"
#include "qmior/newInstanceAs.h"
#include "qobj/tClass.h"
#include "support/initializerCells.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {
namespace {

// Expected where a range has no upper bound; it differs from DBL_MAX, which bounds the continuous
// ranges in the sensor test.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The initializer of the name, run over the provider and deleted through its class.
void runByName(const char* name, tRecordingAttributeProvider& provider,
               nQSTAT100::tStatus2& status) {
    // Creation and deletion report into broker, apart from status, so that a failed status under
    // test cannot keep the initializer from being made.
    int32_t broker = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(name, broker);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_NE(cls, nullptr) << name;
    auto* initializer =
        nQVELX100::newInstanceAs<nQEXP200::iAttributeRangeInitializer>(*cls, broker);
    ASSERT_NE(initializer, nullptr) << name;
    initializer->initialize(provider, status);
    // Goes through the class that made the object, not a plain delete, so making and freeing stay
    // paired.
    cls->deleteInstance(initializer, broker);
    EXPECT_EQ(broker, 0);
}

// The ids a channel initializer asks for, each with the value type its attribute is held as. The
// type has to agree with the one given to heldAttribute later.
const std::vector<tHeldAttribute> kChannelAttributes = {{6432, kHeld<tCellText>},
                                                        {6385, kHeld<int32_t>},
                                                        {6436, kHeld<tCellText>},
                                                        {7506, kHeld<int32_t>}};

using AccessoryRangeInitializers = tStandInFixture;

TEST_F(AccessoryRangeInitializers, ChannelInitializers) {
    // Each row holds the values that differ: a CJC row has an empty CJC channel and names a sensor
    // initializer, an AI row names its CJC channel and has no sensor.
    const struct {
        const char* name;
        const char16_t* cjcChannel;
        int32_t source;
        const char16_t* sensor;  // null: the CJC channel's empty default without range
        int32_t capability;
    } cases[] = {
        {"nQVELX100::tTXB_30CJCChanARI", u"", 10445, u"nQVELX100::tTXB_30CJCSensorARI", 11456},
        {"nQVELX100::tTXB_30AIChanARI", u"ai0", 10442, nullptr, 11458},
        {"nQVELX100::tTXB_20CJCChanARI", u"", 10445, u"nQVELX100::tTXB_20CJCSensorARI", 11456},
        {"nQVELX100::tTXB_20AIChanARI", u"ai0", 10442, nullptr, 11458},
        {"nQVELX100::tTXC_20CJCChanARI", u"", 10444, u"nQVELX100::tTXC_20CJCSensorARI", 11456},
        {"nQVELX100::tTXC_20AIChanARI", u"ai7", 10442, nullptr, 11458},
        {"nQVELX100::tRJB_430CJCChanARI", u"", 10445, u"nQVELX100::tRJB_430CJCSensorARI", 11456},
        {"nQVELX100::tRJB_430AIChanARI", u"ai0", 10442, nullptr, 11458},
    };
    // An empty description that serves as a marker: finding its address again proves that the
    // initializer left the range alone. It lives outside the loop, so it outlasts the providers
    // that point to it.
    const nQEXP200::tDiscreteRangeFlyweight<const char16_t*> earlier{nullptr, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tRecordingAttributeProvider provider;
        holdAll(provider, kChannelAttributes);
        auto& sensor = heldAttribute<tCellText>(provider, 6436);
        // Has to be set before the run, or a kept range could not be told from one that was not
        // there.
        sensor.setRangeDescription(&earlier);
        nQSTAT100::tStatus2 status;
        runByName(c.name, provider, status);
        EXPECT_EQ(status.code, 0);
        // Checks the order of the requests as well as their number: one for each attribute and
        // none repeated.
        EXPECT_EQ(provider.requests(),
                  (std::vector<nQATTR100::tAttributeID>{6432, 6385, 6436, 7506}));
        auto& cjc = heldAttribute<tCellText>(provider, 6432);
        expectDefault(cjc, c.cjcChannel);
        // The default is also the sole permitted value: for tTXC_20AIChanARI both are ai7.
        EXPECT_EQ(discreteValues(cjc), std::vector<tCellText>{tCellText(c.cjcChannel)});
        expectDefault<int32_t>(heldAttribute<int32_t>(provider, 6385), c.source);
        EXPECT_EQ(discreteValues(heldAttribute<int32_t>(provider, 6385)),
                  std::vector<int32_t>{c.source});
        if (c.sensor != nullptr) {
            expectDefault(sensor, c.sensor);
            EXPECT_EQ(discreteValues(sensor), std::vector<tCellText>{tCellText(c.sensor)});
        } else {
            expectDefault(sensor, u"");
            // On AI rows default and range part ways: the default becomes empty, but no one-value
            // range replaces the marker.
            EXPECT_EQ(sensor.getRangeDescription(), &earlier);  // kept as it was
        }
        expectDefault<int32_t>(heldAttribute<int32_t>(provider, 7506), c.capability);
        EXPECT_EQ(discreteValues(heldAttribute<int32_t>(provider, 7506)),
                  std::vector<int32_t>{c.capability});
    }
}

const std::vector<tHeldAttribute> kSensorAttributes = {
    {6383, kHeld<double>}, {6384, kHeld<double>}, {6110, kHeld<double>}, {6109, kHeld<double>}};

TEST_F(AccessoryRangeInitializers, SensorInitializersOfTheThreeAndOfTheICTemperatureSensor) {
    // Both values are pinned, as default and as sole choice. The first three classes give 100 and
    // 0, the last gives -100 and -50, so swapped values would show.
    const struct {
        const char* name;
        double first;
        double second;
    } cases[] = {
        {"nQVELX100::tTXB_30CJCSensorARI", 100.0, 0.0},
        {"nQVELX100::tTXB_20CJCSensorARI", 100.0, 0.0},
        {"nQVELX100::tRJB_430CJCSensorARI", 100.0, 0.0},
        {"nQVELX100::nICTempSensor::tSensorChannelARI", -100.0, -50.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tRecordingAttributeProvider provider;
        holdAll(provider, kSensorAttributes);
        nQSTAT100::tStatus2 status;
        runByName(c.name, provider, status);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(provider.requests(), idsOf(kSensorAttributes));
        expectDefault<double>(heldAttribute<double>(provider, 6383), c.first);
        EXPECT_EQ(discreteValues(heldAttribute<double>(provider, 6383)),
                  std::vector<double>{c.first});
        expectDefault<double>(heldAttribute<double>(provider, 6384), c.second);
        EXPECT_EQ(discreteValues(heldAttribute<double>(provider, 6384)),
                  std::vector<double>{c.second});
        expectDefault<double>(heldAttribute<double>(provider, 6110), 0.0);
        expectDefault<double>(heldAttribute<double>(provider, 6109), 100.0);
        // The bounds are the largest finite doubles, not infinities; the exact comparison of the
        // pair would reject the latter.
        for (nQATTR100::tAttributeID id : {6110u, 6109u})
            EXPECT_EQ(continuousBounds(heldAttribute<double>(provider, id)),
                      (std::pair<double, double>(-DBL_MAX, DBL_MAX)))
                << id;
    }
}

TEST_F(AccessoryRangeInitializers, TheThermistorOfTheTXC20) {
    // The order is that in which the initializer requests them; reordering the list breaks the
    // comparison with requests().
    const std::vector<tHeldAttribute> attributes = {
        {6345, kHeld<double>}, {6347, kHeld<double>},  {6346, kHeld<double>},
        {4193, kHeld<double>}, {6134, kHeld<int32_t>}, {6132, kHeld<int32_t>},
        {6133, kHeld<double>}, {6110, kHeld<double>},  {6109, kHeld<double>}};
    tRecordingAttributeProvider provider;
    holdAll(provider, attributes);
    nQSTAT100::tStatus2 status;
    runByName("nQVELX100::tTXC_20CJCSensorARI", provider, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(provider.requests(), idsOf(attributes));
    const struct {
        nQATTR100::tAttributeID id;
        double value;
    } pinned[] = {{6345, 0.0012873851}, {6347, 0.00023575235}, {6346, 9.497806e-08}, {6133, 5.0}};
    // These four allow one value each, checked exactly. 4193 is left out because its range is
    // continuous.
    for (const auto& p : pinned) {
        expectDefault<double>(heldAttribute<double>(provider, p.id), p.value);
        EXPECT_EQ(discreteValues(heldAttribute<double>(provider, p.id)),
                  std::vector<double>{p.value});
    }
    // The default of 4870 lies in a continuous range that starts at 1e-7, so zero and negative
    // values are excluded.
    auto& resistance = heldAttribute<double>(provider, 4193);
    expectDefault<double>(resistance, 4870.0);
    // Completed when the library loaded: no upper bound.
    EXPECT_EQ(continuousBounds(resistance), (std::pair<double, double>(1e-7, kInfinity)));
    expectDefault<int32_t>(heldAttribute<int32_t>(provider, 6134), 10322);
    EXPECT_EQ(discreteValues(heldAttribute<int32_t>(provider, 6134)), std::vector<int32_t>{10322});
    expectDefault<int32_t>(heldAttribute<int32_t>(provider, 6132), 10167);
    EXPECT_EQ(discreteValues(heldAttribute<int32_t>(provider, 6132)), std::vector<int32_t>{10167});
    expectDefault<double>(heldAttribute<double>(provider, 6110), 0.0);
    expectDefault<double>(heldAttribute<double>(provider, 6109), 100.0);
}

TEST_F(AccessoryRangeInitializers, AMissingAttributeIsPassedOver) {
    tRecordingAttributeProvider provider;
    // 6385 is not added. The initializer must pass over it and go on: 6432 gets ai7, 6436 the
    // empty default and 7506 gets 11458, with the status still 0.
    provider.add<nQEXP200::tAttribute<tCellText>>(6432);
    provider.add<nQEXP200::tAttribute<tCellText>>(6436);
    provider.add<nQEXP200::tAttribute<int32_t>>(7506);
    nQSTAT100::tStatus2 status;
    runByName("nQVELX100::tTXC_20AIChanARI", provider, status);
    EXPECT_EQ(status.code, 0);
    expectDefault(heldAttribute<tCellText>(provider, 6432), u"ai7");
    expectDefault(heldAttribute<tCellText>(provider, 6436), u"");
    expectDefault<int32_t>(heldAttribute<int32_t>(provider, 7506), 11458);
}

TEST_F(AccessoryRangeInitializers, AFailedStatusChangesNothing) {
    for (const char* name : {"nQVELX100::tTXC_20AIChanARI", "nQVELX100::tTXC_20CJCSensorARI",
                             "nQVELX100::nICTempSensor::tSensorChannelARI"}) {
        SCOPED_TRACE(name);
        tRecordingAttributeProvider provider;
        // Both groups are held so that each of the three classes could find attributes to change;
        // with an empty provider, unchanged states would prove nothing.
        holdAll(provider, kChannelAttributes);
        holdAll(provider, kSensorAttributes);
        nQSTAT100::tStatus2 status;
        status.code = -1;
        runByName(name, provider, status);
        EXPECT_EQ(status.code, -1);
        // The status is tested before the first request, so not even a lookup is recorded.
        EXPECT_TRUE(provider.requests().empty());
        // Unset means that not even a default was written.
        for (nQATTR100::tAttributeID id : {6432u, 6436u})
            EXPECT_EQ(heldAttribute<tCellText>(provider, id).getState(),
                      nQEXP200::iAttribute::kStateUnset);
        EXPECT_EQ(heldAttribute<double>(provider, 6383).getState(),
                  nQEXP200::iAttribute::kStateUnset);
    }
}

}  // namespace
}  // namespace nQVELRU_TEST

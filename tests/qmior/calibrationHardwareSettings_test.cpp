/*
 * Pins down how four settings classes behave on the object stream. A table gives each class's
 * registered name and the tape a fresh object must write, and the parameterized tests create the
 * object from that name, so registration is exercised as well. They check the default stream, a
 * pass through a recording runtime and cut-off streams. The fixed tests then look at what the
 * table can't show: registration order, equal streams from different classes, cloning, assignment
 * and the place of single fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qhost/testing.h"
#include "qmior/cal/tCalPWMSettings.h"
#include "qmior/cal/tTemperatureSensorSettings.h"
#include "qmior/eeprom/tEEPROMSettings.h"
#include "qmior/eeprom/tRefVoltageControllerSettings.h"
#include "qobj/testing.h"
#include "qrtx2/testing.h"
#include "support/settingsStreams.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

using V = nQOBJ100::tStreamValue;
using nQOBJ100::tTape;

using namespace nQVELRU_TEST;

// The name must be the full registered one, since the object is created from it. The tape is what
// that object writes before any field is set.
struct tClassCase {
    const char* name;
    tTape defaultTape;
};

// The identifier comes first in each of the four streams and the runtime primitive ID last. The
// EEPROM settings have one more word between them, the linked primitive ID, which is why their
// tape ends in two 0xFFFFFFFF values.
const tClassCase kClasses[] = {
    {"nQVELR100::tCalPWMSettings", concat({kDefaultIdentifier, {V::u32(0xFFFFFFFF)}})},
    {"nQVELR100::tTemperatureSensorSettings", concat({kDefaultIdentifier, {V::u32(0xFFFFFFFF)}})},
    {"nQVELR100::tEEPROMSettings",
     concat({kDefaultIdentifier, {V::u32(0xFFFFFFFF), V::u32(0xFFFFFFFF)}})},
    {"nQVELR100::tRefVoltageControllerSettings",
     concat({kDefaultIdentifier, {V::u32(0xFFFFFFFF)}})},
};

class tCalibrationHardwareSettingsTest : public nQVELRU_TEST::tStandInFixture,
                                         public ::testing::WithParamInterface<tClassCase> {};

TEST_P(tCalibrationHardwareSettingsTest, DefaultStreamAndStatusRules) {
    tByName object(GetParam().name);
    // Has to be an ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(object.settings, nullptr);
    expectStatusRulesOfWrite(*object.settings, GetParam().defaultTape);
}

TEST_P(tCalibrationHardwareSettingsTest, ReadsBackThroughTheRuntime) {
    tByName object(GetParam().name);
    ASSERT_NE(object.settings, nullptr);
    nQRTX220::testing::tRecordingSettingsManager runtime;
    nQSTAT100::tStatus2 status;
    addThroughRuntime(runtime, *object.settings, nQRTL100::tEnvironmentID(1, 0, status), status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(runtime.addedSettings().at(1).snapshot.className, GetParam().name);
}

TEST_P(tCalibrationHardwareSettingsTest, ATruncatedStreamFailsCleanly) {
    tByName source(GetParam().name);
    ASSERT_NE(source.settings, nullptr);
    expectTruncatedStreamsFail(GetParam().name, *source.settings);
}

INSTANTIATE_TEST_SUITE_P(Classes, tCalibrationHardwareSettingsTest, ::testing::ValuesIn(kClasses),
                         [](const auto& info) {
                             // sizeof counts the terminating zero, so minus 1 gives the 11
                             // characters of the prefix and leaves for example tCalPWMSettings.
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the colons have to go.
                             return std::string(info.param.name).substr(sizeof("nQVELR100::") - 1);
                         });

using tCalibrationSettingsTest = nQVELRU_TEST::tStandInFixture;

TEST_F(tCalibrationSettingsTest, RegisteredTogetherInOrder) {
    const auto names = nQOBJ100::testing::registeredNames();
    auto first = std::find(names.begin(), names.end(), "nQVELR100::tCalPWMSettings");
    ASSERT_LE(first + 4, names.end());
    // Comparing four neighbours fails on a swapped order and also on another class registered in
    // between.
    EXPECT_EQ(std::vector<std::string>(first, first + 4),
              (std::vector<std::string>{
                  "nQVELR100::tCalPWMSettings", "nQVELR100::tTemperatureSensorSettings",
                  "nQVELR100::tEEPROMSettings", "nQVELR100::tRefVoltageControllerSettings"}));
}

TEST_F(tCalibrationSettingsTest, PWMAndSensorWithEqualContentsWriteTheSameStream) {
    nQSTAT100::tStatus2 status;
    tCalPWMSettings pwm;
    tTemperatureSensorSettings sensor;
    pwm.identifier = identifier("TemperatureSensor");
    sensor.identifier = pwm.identifier;
    pwm.setRuntimePrimitiveID(4, status);
    sensor.setRuntimePrimitiveID(4, status);
    int32_t code = 0;
    // The tape carries contents only and no class name, so two different classes can compare equal
    // here.
    EXPECT_EQ(tapeOf(pwm, code), tapeOf(sensor, code));
}

TEST_F(tCalibrationSettingsTest, ACloneCarriesIdentifierAndRuntimeId) {
    nQSTAT100::tStatus2 status;
    tTemperatureSensorSettings sensor;
    sensor.identifier = identifier("TemperatureSensor");
    sensor.setRuntimePrimitiveID(5, status);
    int32_t code = 0;
    nQOBJ100::iCloneable* clone = sensor.clone(code);
    ASSERT_EQ(code, 0);
    auto* copy = dynamic_cast<tTemperatureSensorSettings*>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->identifier == sensor.identifier);
    EXPECT_EQ(copy->getRuntimePrimitiveID(status), 5u);
    EXPECT_EQ(tapeOf(*copy, code), tapeOf(sensor, code));
    // The caller owns the clone and gives it back through its class, not with delete.
    copy->getClass(code)->deleteInstance(copy, code);

    // With the next allocation made to fail, clone must return null and report the failure in the
    // status.
    nQHOST::testing::failNthAllocation(1);
    EXPECT_EQ(sensor.clone(code), nullptr);
    EXPECT_EQ(code, -50352);
}

TEST_F(tCalibrationSettingsTest, EEPROMSettingsCopyAndReadEveryField) {
    nQSTAT100::tStatus2 status;
    tEEPROMSettings eeprom;
    eeprom.identifier = identifier("tEEPROM");
    eeprom.linkedPrimitiveID = 12;
    eeprom.setRuntimePrimitiveID(3, status);
    tEEPROMSettings copy;
    copy = eeprom;
    int32_t code = 0;
    const tTape tape = tapeOf(eeprom, code);
    EXPECT_EQ(tapeOf(copy, code), tape);
    // Six entries belong to the identifier, with its name at index 4, followed by the linked
    // primitive ID at 6 and the runtime ID at 7.
    ASSERT_EQ(tape.size(), 8u);
    EXPECT_EQ(tape[4], V::string("tEEPROM"));
    EXPECT_EQ(tape[6], V::u32(12));
    EXPECT_EQ(tape[7], V::u32(3));

    tEEPROMSettings back;
    expectReadBack(eeprom, back);
    EXPECT_EQ(tapeOf(back, code), tape);
}

TEST_F(tCalibrationSettingsTest, ReferenceVoltageStreamsDifferOnlyInTheIdentifierName) {
    tRefVoltageControllerSettings ai;
    tRefVoltageControllerSettings ao;
    ai.identifier = identifier("AIRefVoltageController");
    ao.identifier = identifier("AORefVoltageController");
    int32_t code = 0;
    tTape aiTape = tapeOf(ai, code);
    tTape aoTape = tapeOf(ao, code);
    ASSERT_EQ(aiTape.size(), aoTape.size());
    EXPECT_EQ(aiTape[4], V::string("AIRefVoltageController"));
    // Overwriting the one entry that may differ lets the comparison below prove that all the
    // others agree.
    aiTape[4] = aoTape[4];
    EXPECT_EQ(aiTape, aoTape);
}

}  // namespace
}  // namespace nQVELR100

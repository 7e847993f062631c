// The analog trigger sub-expert: levels in volts to DAC codes on the boards of the family,
// hysteresis and window codes, out-of-range reports, shared claims, and the settings and
// controls of a compile.
#include "qmiox/tAnalogTriggerSubExpert.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qhwc/capabilities.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiox/iRouteSpecifierStrategyParamBlock.h"
#include "qmiox/zora/tZORAAnalogTriggerSubExpert.h"
#include "qobj/tObjectStreamTape.h"
#include "support/tChannelChain.h"
#include "support/tRouteTestFixture.h"
#include "support/tTriggerTestSupport.h"

namespace {

using nQOBJ100::tStreamValue;
using nQVELRU_TEST::descriptionItems;
using nQVELRU_TEST::kDev1;
using nQVELRU_TEST::tTaggedTrigger;
using nQVELX100::f64kInterval;
using nQVELX100::tAnalogTriggerSource;
using nQVELX100::tAnalogTriggerSubExpert;
using ::testing::ElementsAre;
using tName = tAnalogTriggerSubExpert::tName;
using tOperation = nQRTL100::tControlOperation;

constexpr uint32_t kBelow = tAnalogTriggerSubExpert::kConditionBelowLevel;  // 10093
constexpr uint32_t kAbove = tAnalogTriggerSubExpert::kConditionAboveLevel;  // 10107
constexpr int32_t kErrOutOfRange = -200077;
constexpr int32_t kErrConflict = -200261;

// Finds the table record by its exact name. A miss records a test failure and returns null but
// does not end the test, so the names used here must be in the table.
const nQVELRLP100::tDeviceModelRecord* model(const char* name) {
    for (const auto* record : nQVELRLP100::kDeviceModelTable)
        if (std::strcmp(record->modelName, name) == 0) return record;
    ADD_FAILURE() << "no model " << name;
    return nullptr;
}

// Owns what the sub-expert is given by address: the facade, the terminal utilities and the
// parameter block. A sub-expert made inside a test body is destroyed before these members, so the
// pointers stay valid for its whole life.
class AnalogTriggerSubExpert : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        // The name registered here is the one that appears in qualified terminals such as
        // /Dev1/PFI0.
        nQRTX220::testing::addDevice(kDev1, u"Dev1");
    }
    void TearDown() override {
        // Cleared before the base fixture is taken down; as a member, the status would otherwise
        // keep its contents until after TearDown.
        status.clear();
        tStandInFixture::TearDown();
    }

    std::unique_ptr<tAnalogTriggerSubExpert> make(const char* name,
                                                  nCFGDB::IcfgdbObjectEZPtr device = {}) {
        // Errors of the construction land in the fixture's status, which the later calls share.
        // The device stays empty except for calibrated boards, which need one from the
        // configuration store.
        return std::make_unique<tAnalogTriggerSubExpert>(&facade, std::move(device), &utilities,
                                                         kDev1, &block, model(name), status);
    }

    // Attributes as a trigger holds them, given their defaults.
    nQEXP200::tAttribute<tName>& sourceAttribute(const char16_t* name) {
        // There is one source attribute for the whole test: a second call changes the default of
        // the same object and does not create another.
        source.setOwner(&facade);
        source.setDefault(tName(name), status);
        return source;
    }
    nQEXP200::tAttribute<int32_t>& couplingAttribute(int32_t value) {
        coupling.setOwner(&facade);
        // Sets a default, not a user's value. The difference matters for coupling: a default gives
        // way to the channel's coupling, a user's value conflicts with it.
        coupling.setDefault(value, status);
        return coupling;
    }
    static void setDouble(nQEXP200::tAttribute<double>& attribute, double value) {
        // Uses a status of its own, because some tests have already placed a warning or an error
        // in the fixture's status.
        nQSTAT100::tStatus2 ignored;
        attribute.setDefault(value, ignored);
    }

    // The dedicated input PFI0 with level and hysteresis.
    void configureLevel(tAnalogTriggerSubExpert& subExpert, tTaggedTrigger& trigger,
                        uint32_t condition, double levelVolts, double hysteresisVolts) {
        // For the dedicated terminal configureSource points this at the sub-expert's own record.
        // For a channel the caller passes in a pointer to the channel's record instead.
        tAnalogTriggerSource* record = nullptr;
        subExpert.configureSource(sourceAttribute(u"PFI0"), couplingAttribute(10050), trigger,
                                  record, status);
        // A failed assertion leaves only this helper, not the test that called it, so callers
        // still have to check the status.
        ASSERT_NE(record, nullptr);
        setDouble(level, levelVolts);
        setDouble(hysteresis, hysteresisVolts);
        subExpert.configureLevelAndHysteresis(condition, level, hysteresis, *record, trigger,
                                              status);
    }

    nQVELRU_TEST::tTriggerTaskFacade facade;
    nQRTX220::testing::tScriptedTerminalUtilities utilities;
    nQVELX100::tRTXRouteSpecifierStrategyParamBlock block;
    nQSTAT100::tStatus2 status;
    nQVELRU_TEST::tRecordingAdder adder;
    // The numbers given to the attributes come back in error descriptions after the key 43, for
    // example 43:5016 for the source and 43:5014 for the level.
    nQEXP200::tAttribute<tName> source{5016};
    nQEXP200::tAttributeEnum<nQATTR100::tCoupling> coupling{8755};
    nQEXP200::tAttribute<double> level{5014};
    nQEXP200::tAttribute<double> hysteresis{5013};
    // The tags tell the triggers apart in conflict reports: 43:1 stands for this one and 43:2 for
    // the second.
    tTaggedTrigger first{1};
    tTaggedTrigger second{2};
};

// ---- codes ----------------------------------------------------------------------------------

struct tCodeCase {
    const char* model;
    double rangeLower, rangeUpper;
    double settableLower, settableUpper;
    // Has to lie exactly on a code, because the test expects the achieved voltage to equal it.
    double level;
    double code;
};

class AnalogTriggerCodes : public AnalogTriggerSubExpert,
                           public ::testing::WithParamInterface<tCodeCase> {};

TEST_P(AnalogTriggerCodes, SettableIntervalAndLinearCode) {
    const tCodeCase& c = GetParam();
    auto subExpert = make(c.model);
    ASSERT_EQ(status.code, 0);
    const f64kInterval range(c.rangeLower, c.rangeUpper);
    // One step is missing at one end of the range. With 8 bits over 20 V a step is 20 / 256 =
    // 0.078125 V, so the top is 9.921875 V. With 10 falling bits it is 20 / 1024 = 0.01953125 V,
    // and the bottom becomes -9.98046875 V.
    const f64kInterval settable = subExpert->getSettableInterval(range, status);
    EXPECT_DOUBLE_EQ(settable.getValue(status), c.settableLower);
    EXPECT_DOUBLE_EQ(settable.getUpper(status), c.settableUpper);
    tAnalogTriggerSource record;
    record.range = range;
    double achieved = 0.0;
    // The code counts steps from the end that has code 0. On a rising board 0 V gives (0 + 10) /
    // 0.078125 = 128; on a falling one 5 V gives (10 - 5) / 0.01953125 = 256.
    EXPECT_EQ(subExpert->levelToCode(c.level, range, 1, record, achieved, status), c.code);
    EXPECT_DOUBLE_EQ(achieved, c.level);
    EXPECT_EQ(status.code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, AnalogTriggerCodes,
    ::testing::Values(
        // 8 bits over [-10, 10]: the top code 256 does not exist.
        tCodeCase{"PCI-Z820", -10, 10, -10, 9.921875, 0.0, 128},
        tCodeCase{"PCI-Z820", -10, 10, -10, 9.921875, -10.0, 0},
        tCodeCase{"PCI-Z820", -10, 10, -10, 9.921875, 9.921875, 255},
        tCodeCase{"PXI-Z850", -10, 10, -10, 9.9951171875, 0.0, 2048},
        // 10 bits falling as the voltage rises: the bottom step is cut off instead.
        tCodeCase{"PXIe-Z866", -10, 10, -9.98046875, 10, 0.0, 512},
        tCodeCase{"PXIe-Z866", -10, 10, -9.98046875, 10, 5.0, 256},
        tCodeCase{"PXIe-Z866", -10, 10, -9.98046875, 10, 10.0, 0},
        tCodeCase{"PXIe-Z866", -10, 10, -9.98046875, 10, -9.98046875, 1023}));

TEST_F(AnalogTriggerSubExpert, CodesRoundHalfUpAndClampToSixteenBits) {
    auto subExpert = make("PXI-Z850");
    const f64kInterval range(-10, 10);
    tAnalogTriggerSource record;
    double achieved = 0.0;
    // 0.0048828125 V is exactly half a step of 12 bits over 20 V above 0 V.
    EXPECT_EQ(subExpert->levelToCode(0.0048828125 / 2, range, 1, record, achieved, status), 2049);
    // The level above is 2048.5 steps from the bottom and rounds up to 2049; one nanovolt less
    // falls just short of the half and gives 2048.
    EXPECT_EQ(subExpert->levelToCode(0.0048828125 / 2 - 1e-9, range, 1, record, achieved, status),
              2048);
    EXPECT_EQ(subExpert->levelToCode(-500.0, range, 1, record, achieved, status), 0);
    // The clamp is at 16 bits, not at the 12 bits of the board, and it raises no error. Keeping a
    // level within the board's range is the job of configureLevelAndHysteresis, which checks it
    // against the settable interval.
    EXPECT_EQ(subExpert->levelToCode(1e6, range, 1, record, achieved, status), 65535);
    EXPECT_EQ(status.code, 0);
}

TEST_F(AnalogTriggerSubExpert, ZeroWidthVoltageIntervalIsNotSupported) {
    auto subExpert = make("PCI-Z820");
    tAnalogTriggerSource record;
    double achieved = 1.0;
    // A range of no width has no step to divide by. The 0.0 returned here is also a valid code, so
    // a caller has to look at the status to tell the two apart.
    EXPECT_EQ(subExpert->levelToCode(0.0, f64kInterval(0, 0), 1, record, achieved, status), 0.0);
    EXPECT_EQ(status.code, -50150);
}

// ---- level with hysteresis ------------------------------------------------------------------

struct tLevelCase {
    uint32_t condition;
    double level, hysteresis;
    // The claimed codes: first the level, then the threshold that hysteresis puts below or above
    // it. They keep this order whatever the condition.
    double firstCode, secondCode;
    double coercedLevel, coercedHysteresis;
    int32_t settingsCondition;
    // The levels as written to the settings, where the lower code of an above-level trigger with
    // hysteresis comes second.
    uint16_t firstLevel, secondLevel;
};

class AnalogTriggerLevels : public AnalogTriggerSubExpert,
                            public ::testing::WithParamInterface<tLevelCase> {};

TEST_P(AnalogTriggerLevels, CodesCoercedValuesAndSettings) {
    const tLevelCase& c = GetParam();
    auto subExpert = make("PCI-Z820");
    configureLevel(*subExpert, first, c.condition, c.level, c.hysteresis);
    ASSERT_EQ(status.code, 0) << ::testing::PrintToString(descriptionItems(status));
    // The claims have to be read before updateSettings, because a successful compile frees them.
    EXPECT_EQ(subExpert->getClaimedMode().get(), 1u);
    EXPECT_EQ(subExpert->getClaimedFirstCode().get(), c.firstCode);
    EXPECT_EQ(subExpert->getClaimedSecondCode().get(), c.secondCode);
    // The coerced level is the voltage of the rounded code, and the coerced hysteresis is the
    // distance between the two rounded voltages. For 0 V with 1 V below, codes 128 and 115 lie at
    // 0 V and -1.015625 V, so 1.015625 V is reported.
    EXPECT_DOUBLE_EQ(level.peekCoercedValue(), c.coercedLevel);
    EXPECT_DOUBLE_EQ(hysteresis.peekCoercedValue(), c.coercedHysteresis);

    subExpert->updateSettings(status);
    ASSERT_EQ(status.code, 0);
    const auto& settings = subExpert->getSettingsManager().settings;
    // With hysteresis the condition is 3 below and 4 above the level; without it 1 and 0. What
    // decides is whether the two codes differ, not whether the user asked for hysteresis: 0.01 V
    // rounds away and gives 1 or 0.
    EXPECT_EQ(settings.condition, c.settingsCondition);
    EXPECT_EQ(settings.firstLevel, c.firstLevel);
    EXPECT_EQ(settings.secondLevel, c.secondLevel);
}

// PCI-Z820: 8 bits over [-10, 10], one step 0.078125 V.
INSTANTIATE_TEST_SUITE_P(PFI0, AnalogTriggerLevels,
                         ::testing::Values(
                             // Threshold -1 V: 115.2 rounds to 115, which lies at -1.015625 V.
                             tLevelCase{kBelow, 0.0, 1.0, 128, 115, 0.0, 1.015625, 3, 128, 115},
                             // Above the level the codes are swapped in the settings.
                             tLevelCase{kAbove, 0.0, 1.0, 128, 141, 0.0, 1.015625, 4, 141, 128},
                             // Less than a step of hysteresis is none at all.
                             tLevelCase{kBelow, 0.0, 0.01, 128, 128, 0.0, 0.0, 1, 128, 128},
                             tLevelCase{kAbove, 0.0, 0.01, 128, 128, 0.0, 0.0, 0, 128, 128},
                             // 128.64 rounds to 129, which lies at 0.078125 V.
                             tLevelCase{kBelow, 0.05, 0.0, 129, 129, 0.078125, 0.0, 1, 129, 129}));

TEST_F(AnalogTriggerSubExpert, LevelOutsideTheSettableRangeIsReportedInTheUsersUnits) {
    auto subExpert = make("PCI-Z820");
    // 9.99 V is inside the range of -10 to 10 V but above 9.921875 V, the highest voltage that has
    // a code.
    configureLevel(*subExpert, first, kBelow, 9.99, 0.0);
    EXPECT_EQ(status.code, kErrOutOfRange);
    // The report holds the attribute, the value asked for, the upper and lower limits and the
    // terminal, in that order.
    EXPECT_THAT(descriptionItems(status),
                ElementsAre("43:5014", "36:d9.9900000000000002", "115:d9.921875", "116:d-10",
                            "0:s/Dev1/PFI0"));
    // A refused level leaves no claim behind, so it cannot block another trigger.
    EXPECT_EQ(subExpert->getClaimedMode().getOwner(), nullptr);
}

TEST_F(AnalogTriggerSubExpert, HysteresisBeyondTheRangeIsReportedWithItsAllowedSpan) {
    struct tCase {
        uint32_t condition;
        double level, hysteresis;
        int32_t code;
        double allowedUpper;
    };
    // The allowed span is the room between the level and the end of the settable range on the
    // threshold's side. Below 0 V it reaches to -10 V and is 10; above 0 V it ends at 9.921875 V.
    const tCase cases[] = {
        {kBelow, 0.0, 10.5, kErrOutOfRange, 10.0},
        {kAbove, 0.0, 10.5, kErrOutOfRange, 9.921875},
        // Within a microvolt of the limit still passes.
        {kBelow, 0.0, 10.0000005, 0, 0.0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.hysteresis);
        // An error from the previous case would be kept by the calls below and hide their own
        // result.
        status.clear();
        auto subExpert = make("PCI-Z820");
        configureLevel(*subExpert, first, c.condition, c.level, c.hysteresis);
        EXPECT_EQ(status.code, c.code);
        // The accepted case has no description to look into.
        if (c.code == 0) continue;
        const auto items = descriptionItems(status);
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[0], "43:5013");
        char upper[64];
        // Seventeen significant digits match the form in which descriptionItems writes doubles, so
        // the strings can be compared exactly.
        std::snprintf(upper, sizeof upper, "115:d%.17g", c.allowedUpper);
        EXPECT_EQ(items[2], upper);
        EXPECT_EQ(items[3], "116:d0");
    }
}

TEST_F(AnalogTriggerSubExpert, NaNLevelsAreOutOfRangeAndAnErrorOnEntryIsKept) {
    // Every ordered comparison with NaN is false, so a check for values below the lower or above
    // the upper limit would let it through. The range check has to ask whether the value lies
    // inside.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct tCase {
        const char* what;
        int32_t onEntry;
        double level, hysteresis;
        int32_t expected;
    };
    const tCase cases[] = {
        {"NaN level", 0, nan, 0.0, kErrOutOfRange},
        {"NaN hysteresis", 0, 0.0, nan, kErrOutOfRange},
        {"a warning is replaced", 50100, 9.99, 0.0, kErrOutOfRange},
        {"an error stays", -12345, 9.99, 0.0, -12345},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        status.clear();
        auto subExpert = make("PCI-Z820");
        tAnalogTriggerSource* record = nullptr;
        subExpert->configureSource(sourceAttribute(u"PFI0"), couplingAttribute(10050), first,
                                   record, status);
        ASSERT_EQ(status.code, 0);
        // Set only after configureSource has succeeded, so that the level configuration alone
        // meets the warning or error.
        if (c.onEntry != 0) nQVELR100::setCode(status, c.onEntry);
        setDouble(level, c.level);
        setDouble(hysteresis, c.hysteresis);
        subExpert->configureLevelAndHysteresis(kBelow, level, hysteresis, *record, first, status);
        EXPECT_EQ(status.code, c.expected);
        // No case ends with a claim, whether the level was refused or the call was skipped because
        // of an earlier error.
        EXPECT_EQ(subExpert->getClaimedFirstCode().getOwner(), nullptr);
    }
}

TEST_F(AnalogTriggerSubExpert, ChannelLevelsPassThroughTheChannelsScaler) {
    // A channel in millivolts: 1000 user units per volt.
    nQVELRU_TEST::tLinearScalingChannelExpert channel("ai3", nullptr, 1000.0, 0.0);
    auto subExpert = make("PCI-Z820");
    tAnalogTriggerSource record;
    record.range = f64kInterval(-10, 10);
    // The scaler turns the user's units into volts and back. The record only points to the
    // channel, which is declared before the sub-expert and so outlives it.
    record.scaler = &channel;
    record.channel = &channel;
    record.channelNumber = 3;
    record.coupling = 10050;
    // A pointer that already leads to a record makes configureSource work with the channel's range
    // and coupling.
    tAnalogTriggerSource* given = &record;
    subExpert->configureSource(sourceAttribute(u"Dev1/ai3"), couplingAttribute(10050), first, given,
                               status);
    setDouble(level, 50.0);         // 0.05 V: code 129 at 0.078125 V
    setDouble(hysteresis, 1000.0);  // threshold -0.95 V: code 116 at -0.9375 V
    subExpert->configureLevelAndHysteresis(kBelow, level, hysteresis, record, first, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(subExpert->getClaimedFirstCode().get(), 129);
    EXPECT_EQ(subExpert->getClaimedSecondCode().get(), 116);
    // Both results are scaled back to user units: code 129 is 0.078125 V or 78.125 mV, code 116 is
    // -937.5 mV, and the distance between them is 1015.625 mV.
    EXPECT_DOUBLE_EQ(level.peekCoercedValue(), 78.125);
    EXPECT_DOUBLE_EQ(hysteresis.peekCoercedValue(), 1015.625);
}

TEST_F(AnalogTriggerSubExpert, ChannelLevelOutOfRangeLooksUpTheChannelAndReportsItsUnits) {
    nQVELRU_TEST::tLinearScalingChannelExpert channel("ai3", nullptr, 1000.0, 0.0);
    // The facade must know the channel by name, because the error path looks it up there to
    // describe the failure.
    facade.addChannel(tName(u"Dev1/ai3"), channel);
    nQSTAT100::tStatus2 ignored;
    channel.initialize(tName(u"Dev1/ai3"), facade, nullptr, ignored);

    auto subExpert = make("PCI-Z820");
    tAnalogTriggerSource record;
    record.range = f64kInterval(-10, 10);
    record.scaler = &channel;
    record.channel = &channel;
    tAnalogTriggerSource* given = &record;
    subExpert->configureSource(sourceAttribute(u"Dev1/ai3"), couplingAttribute(10050), first, given,
                               status);
    // 9990 mV lies beyond the device's 9921.875 mV.
    setDouble(level, 9990.0);
    subExpert->configureLevelAndHysteresis(kBelow, level, hysteresis, record, first, status);
    EXPECT_EQ(status.code, kErrOutOfRange);
    // Exactly one lookup is expected, made for the report.
    EXPECT_THAT(facade.lookups(), ElementsAre(tName(u"Dev1/ai3")));
    // The limits are converted to the channel's units too, and the last item is the channel's name
    // without the leading slash of a terminal.
    EXPECT_THAT(descriptionItems(status),
                ElementsAre("43:5014", "36:d9990", "115:d9921.875", "116:d-10000", "0:sDev1/ai3"));
}

// ---- window -------------------------------------------------------------------------------

TEST_F(AnalogTriggerSubExpert, WindowCodesAndSettingsWhateverTheCondition) {
    for (uint32_t condition : {10199u, 10251u}) {
        SCOPED_TRACE(condition);
        auto subExpert = make("PCI-Z840");
        tAnalogTriggerSource* record = nullptr;
        subExpert->configureSource(sourceAttribute(u"PFI0"), couplingAttribute(10050), first,
                                   record, status);
        nQEXP200::tAttribute<double> top(5123);
        nQEXP200::tAttribute<double> bottom(5122);
        setDouble(top, 5.0);
        setDouble(bottom, -5.0);
        subExpert->configureWindow(condition, top, bottom, *record, first, status);
        ASSERT_EQ(status.code, 0);
        // The condition is claimed as given, so the two window conditions stay distinct for other
        // triggers even though the settings below treat them alike.
        EXPECT_EQ(subExpert->getClaimedWindowCondition().get(), condition);
        subExpert->updateSettings(status);
        ASSERT_EQ(status.code, 0);
        const auto& settings = subExpert->getSettingsManager().settings;
        EXPECT_EQ(settings.condition, 2);
        // The top comes first and the bottom second: on 8 bits over 20 V, 5 V gives 15 / 0.078125
        // = 192 and -5 V gives 5 / 0.078125 = 64.
        EXPECT_EQ(settings.firstLevel, 192);
        EXPECT_EQ(settings.secondLevel, 64);
    }
}

TEST_F(AnalogTriggerSubExpert, WindowBottomMustLieBelowItsTop) {
    auto subExpert = make("PCI-Z840");
    tAnalogTriggerSource* record = nullptr;
    subExpert->configureSource(sourceAttribute(u"PFI0"), couplingAttribute(10050), first, record,
                               status);
    nQEXP200::tAttribute<double> top(5123);
    nQEXP200::tAttribute<double> bottom(5122);
    setDouble(top, 1.0);
    // Equal limits are refused as well: the bottom has to be strictly lower. The report then names
    // both attributes with their values.
    setDouble(bottom, 1.0);
    subExpert->configureWindow(10199, top, bottom, *record, first, status);
    EXPECT_EQ(status.code, -200082);
    EXPECT_THAT(descriptionItems(status), ElementsAre("43:5123", "83:d1", "43:5122", "83:d1"));

    status.clear();
    // Now the order is right, but 9.95 V lies above the highest settable 9.921875 V, so the range
    // error names the top attribute.
    setDouble(top, 9.95);
    setDouble(bottom, 0.0);
    subExpert->configureWindow(10199, top, bottom, *record, first, status);
    EXPECT_EQ(status.code, kErrOutOfRange);
    EXPECT_EQ(descriptionItems(status).front(), "43:5123");
}

// ---- calibrated boards --------------------------------------------------------------------

// Stored comparator tables of the older calibrated boards: every entry gain 1 and offset 0,
// but the high comparator of channel 0 in the +-10 V range with an offset of 0.01 V.
std::vector<uint8_t> storedTables(const nQVELRLP100::tDeviceModelRecord& record) {
    std::vector<uint8_t> bytes;
    // Appends a float as its four bytes, lowest first, by shifting, so the result does not depend
    // on the byte order of the host.
    auto put = [&](float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    };
    const uint32_t channels = record.analogInput->channelCount;
    // The nesting is the layout of the tables: range, then channel, then the high and low
    // comparator, each with gain before offset. That makes 4 x 2 x 2 floats, or 64 bytes, for each
    // channel.
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t entry = 0; entry < 2; ++entry) {
                put(1.0f);
                put(r == 0 && c == 0 && entry == 0 ? 0.01f : 0.0f);
            }
    return bytes;
}

// A calibrated board's device in the configuration store, with its stored tables.
nCFGDB::IcfgdbObjectEZPtr calibratedDevice(const char* name) {
    namespace T = nCFGDB::testing;
    const T::tObjectID device = T::addDevice(u"", kDev1, u"Dev1");
    T::setU32Property(device, 0x58C00025, 0);
    const T::tObjectID capability =
        T::addCapability(device, nQHWC100::calibrationCapabilityClassID());
    // The size of the tables follows the channel count of the model, so the sub-expert has to be
    // made with the same model name as the device.
    T::setBlob(capability, 0xE2C00014, storedTables(*model(name)));
    return nCFGDB::IcfgdbObjectEZPtr(T::objectFor(device));
}

TEST_F(AnalogTriggerSubExpert, CalibratedBoardsCombineCoarseAndFineCodes) {
    auto subExpert = make("PCI-Z864", calibratedDevice("PCI-Z864"));
    ASSERT_EQ(status.code, 0);
    // The retriever supplies the stored comparator tables; the expected fine codes below depend on
    // it.
    ASSERT_NE(subExpert->getRetriever(), nullptr);

    tAnalogTriggerSource channel;
    channel.range = f64kInterval(-10, 10);
    // Range and channel number together select the table entry. Channel 0 in this range is the one
    // whose high comparator carries the 0.01 V offset.
    channel.rangeKey = nQVELRLP100::kRangeBipolar10V;
    channel.channelNumber = 0;
    tAnalogTriggerSource* given = &channel;
    subExpert->configureSource(sourceAttribute(u"Dev1/ai0"), couplingAttribute(10050), first, given,
                               status);
    setDouble(level, 0.05);
    setDouble(hysteresis, 0.0);
    subExpert->configureLevelAndHysteresis(kBelow, level, hysteresis, channel, first, status);
    ASSERT_EQ(status.code, 0);
    // Coarse 129 (0.078125 V); fine steps of 8 x 1.171775 mV. The level's comparator is 10 mV
    // off: fine 124; the threshold's is ideal: fine 125.
    EXPECT_EQ(subExpert->getClaimedFirstCode().get(), 129 * 256 + 124);
    EXPECT_EQ(subExpert->getClaimedSecondCode().get(), 129 * 256 + 125);
    const double fineStep = 8 * 0.001171775;
    // The offset was stored as a float, which differs from the double 0.01 by about 2e-10. Without
    // the same conversion here the tolerance of 1e-12 would be missed.
    EXPECT_NEAR(level.peekCoercedValue(), double(0.01f) - 4 * fineStep + 0.078125, 1e-12);
    // The two codes differ only through calibration, so the reported hysteresis must still be
    // exactly zero.
    EXPECT_EQ(hysteresis.peekCoercedValue(), 0.0);
}

TEST_F(AnalogTriggerSubExpert, CalibratedRangeWithoutFineStepsIsNotSupported) {
    auto subExpert = make("PCI-Z864", calibratedDevice("PCI-Z864"));
    ASSERT_EQ(status.code, 0);
    tAnalogTriggerSource channel;
    channel.range = f64kInterval(-0.5, 0.5);  // 0.5 / 1.25 rounds to no fine step
    double achieved = 0.0;
    subExpert->levelToCode(0.0, channel.range, 1, channel, achieved, status);
    // In the test above 10 / 1.25 gives a factor of 8. Here 0.4 rounds to 0, which leaves a fine
    // step of no width, and the error is the same as for a voltage range of no width.
    EXPECT_EQ(status.code, -50150);
}

// ---- sources and claims -------------------------------------------------------------------

TEST_F(AnalogTriggerSubExpert, DedicatedSourceIsQualifiedAndClearsTheChannelNumber) {
    auto subExpert = make("PCI-Z820");
    tAnalogTriggerSource channel;
    channel.range = f64kInterval(-10, 10);
    channel.channelNumber = 3;
    tAnalogTriggerSource* given = &channel;
    subExpert->configureSource(sourceAttribute(u"Dev1/ai3"), couplingAttribute(10050), first, given,
                               status);
    EXPECT_EQ(subExpert->getChannelNumber(), 3u);
    // The selector is 1 for a channel and 0 for the dedicated terminal.
    EXPECT_EQ(subExpert->getSourceSelector(), 1u);
    setDouble(level, 0.0);
    setDouble(hysteresis, 0.0);
    subExpert->configureLevelAndHysteresis(kBelow, level, hysteresis, channel, first, status);
    subExpert->updateSettings(status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(subExpert->getSettingsManager().settings.channelNumber, 3u);

    tAnalogTriggerSource* record = nullptr;
    subExpert->configureSource(sourceAttribute(u"pfi0"), couplingAttribute(10050), first, record,
                               status);
    ASSERT_EQ(status.code, 0);
    // The record belongs to the sub-expert, so the pointer is valid only as long as the sub-expert
    // is.
    EXPECT_EQ(record, &subExpert->getOwnSource());
    // Terminal names match without regard to case, but the qualified name keeps the spelling the
    // user gave.
    EXPECT_EQ(source.peekCoercedValue().str(), u"/Dev1/pfi0");
    EXPECT_EQ(subExpert->getClaimedSource().get().str(), u"/Dev1/pfi0");
    EXPECT_EQ(subExpert->getSourceSelector(), 0u);
    EXPECT_EQ(subExpert->getChannelNumber(), 0u);
    // The recommit writes the dedicated source's channel number 0, not the channel's 3.
    subExpert->configureLevelAndHysteresis(kBelow, level, hysteresis, *record, first, status);
    subExpert->updateSettings(status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(subExpert->getSettingsManager().settings.channelNumber, 0u);
    EXPECT_EQ(subExpert->getSettingsManager().settings.sourceSelector, 0);
}

TEST_F(AnalogTriggerSubExpert, OtherTerminalsAreNoAnalogTriggerSource) {
    auto subExpert = make("PCI-Z820");
    tAnalogTriggerSource* record = nullptr;
    subExpert->configureSource(sourceAttribute(u"PFI3"), couplingAttribute(10050), first, record,
                               status);
    EXPECT_EQ(status.code, -200265);
    // The report names the source attribute, the terminal asked for and PFI0, the dedicated input.
    EXPECT_THAT(descriptionItems(status), ElementsAre("43:5016", "83:sPFI3", "42:sPFI0"));
}

TEST_F(AnalogTriggerSubExpert, CouplingFollowsTheChannelUnlessTheUserSetAnother) {
    tAnalogTriggerSource channel;
    channel.range = f64kInterval(-10, 10);
    channel.coupling = 10045;
    {
        auto subExpert = make("PCI-Z820");
        tAnalogTriggerSource* given = &channel;
        subExpert->configureSource(sourceAttribute(u"Dev1/ai0"), couplingAttribute(10050), first,
                                   given, status);
        EXPECT_EQ(status.code, 0);
        // The default 10050 gives way silently: the attribute and the claim both take the
        // channel's 10045.
        EXPECT_EQ(coupling.peekCoercedValue(), 10045);
        EXPECT_EQ(subExpert->getACCouplingFlag(), 1u);
        EXPECT_EQ(subExpert->getClaimedCoupling().get(), 10045u);
    }
    auto subExpert = make("PCI-Z820");
    couplingAttribute(10050);
    // The value equals the default, but now the user has asked for it, and that alone turns the
    // difference from the channel into a conflict.
    ASSERT_EQ(coupling.setUserDesiredValue(10050, status), 1u);
    tAnalogTriggerSource* given = &channel;
    // The attribute is passed directly here, since going through couplingAttribute would set its
    // default once more.
    subExpert->configureSource(sourceAttribute(u"Dev1/ai0"), coupling, first, given, status);
    EXPECT_EQ(status.code, kErrConflict);
    // The items pair each setting with its value: the source, the user's coupling 10050 and the
    // channel's 10045.
    EXPECT_THAT(descriptionItems(status), ElementsAre("43:5016", "83:sDev1/ai0", "43:8755",
                                                      "83:e10050", "43:100", "83:e10045"));
}

TEST_F(AnalogTriggerSubExpert, TwoTriggersShareEqualClaimsAndConflictOnOthers) {
    auto subExpert = make("PCI-Z820");
    configureLevel(*subExpert, first, kBelow, 1.0, 0.0);
    configureLevel(*subExpert, second, kBelow, 1.0, 0.0);
    EXPECT_EQ(status.code, 0);
    // Equal claims do not change hands: the first trigger remains the owner after the second has
    // claimed the same values.
    EXPECT_EQ(subExpert->getClaimedFirstCode().getOwner(), &first);

    // 1 V rounds to code 141 and 2 V to code 154, so the second trigger can no longer share the
    // first one's claim.
    configureLevel(*subExpert, second, kBelow, 2.0, 0.0);
    EXPECT_EQ(status.code, kErrConflict);
    // The claiming trigger's level, then the owner's.
    EXPECT_THAT(descriptionItems(status), ElementsAre("43:2", "83:e3", "43:1", "83:e3"));
    EXPECT_EQ(subExpert->getClaimedFirstCode().getOwner(), &first);
}

// ---- compile ------------------------------------------------------------------------------

TEST_F(AnalogTriggerSubExpert, CommitRecommitAndReleaseReachTheRuntime) {
    using nQRTX220::testing::tCall;
    auto subExpert = make("PCI-Z820");
    // The facade files the settings under this id, and the control operations carry it as well.
    const uint32_t id = subExpert->getSettingsManager().primitiveID;
    configureLevel(*subExpert, first, kBelow, 0.0, 1.0);
    subExpert->updateSettings(status);
    ASSERT_EQ(status.code, 0);
    ASSERT_EQ(facade.addedSettings().count(id), 1u);
    const auto& added = facade.addedSettings().at(id);
    EXPECT_EQ(added.supervisor, "nQVELR100::tBaseAnalogTriggerSupervisor");
    EXPECT_EQ(added.environment.kind, 2u);
    EXPECT_EQ(added.environment.number, 0u);
    const auto& tape = added.snapshot.tape;
    // Guards the fixed positions read below, up to entry 11.
    ASSERT_GE(tape.size(), 13u);
    // Entry 1 is the condition and entries 2 and 3 are the two level codes. The positions are
    // fixed, and other checks in these tests read them by index.
    EXPECT_THAT(std::vector<tStreamValue>(tape.begin(), tape.begin() + 7),
                ElementsAre(tStreamValue::i32(0), tStreamValue::i32(3), tStreamValue::u16(128),
                            tStreamValue::u16(115), tStreamValue::i32(0), tStreamValue::u32(0),
                            tStreamValue::u32(0xFFFFFFFF)));
    EXPECT_EQ(tape[11], tStreamValue::string("AnalogTrigger"));
    // Claims are free again for the next verification.
    EXPECT_EQ(subExpert->getClaimedMode().getOwner(), nullptr);
    EXPECT_EQ(subExpert->getClaimedMode().get(), 0u);

    // The lock-out routes' controls first on commit, last on uncommit.
    subExpert->addCommitControlOperations(adder, status);
    // Two operations come from the lock-out routes and one from the trigger's own settings.
    ASSERT_EQ(adder.items.size(), 3u);
    EXPECT_EQ(adder.items[2], (tOperation{id, 1}));
    // The adder keeps collecting, so it has to be emptied before the next list is checked by
    // position.
    adder.items.clear();
    subExpert->addUncommitControlOperations(adder, status);
    ASSERT_EQ(adder.items.size(), 3u);
    EXPECT_EQ(adder.items[0], (tOperation{id, 4}));
    adder.items.clear();

    facade.clearCalls();
    configureLevel(*subExpert, first, kAbove, 0.0, 1.0);
    subExpert->updateSettings(status);
    ASSERT_EQ(status.code, 0);
    // Changed settings under an existing id must go out as a single update, without a removal and
    // a new add.
    ASSERT_EQ(facade.callKinds(), std::vector<tCall>{tCall::kUpdate});
    EXPECT_EQ(facade.calls()[0].linksModified, 0u);
    EXPECT_EQ(facade.calls()[0].settings.tape[1], tStreamValue::i32(4));

    facade.clearCalls();
    // The compile before this one freed the claims and no trigger has been configured since.
    subExpert->updateSettings(status);  // nothing uses the circuit
    ASSERT_EQ(status.code, 0);
    // The settings are withdrawn, then the lock-out routes give their ids back.
    EXPECT_EQ(facade.callKinds(),
              (std::vector<tCall>{tCall::kRemove, tCall::kRelease, tCall::kRelease}));
    subExpert->addCommitControlOperations(adder, status);
    subExpert->addUncommitControlOperations(adder, status);
    EXPECT_TRUE(adder.items.empty());
}

TEST_F(AnalogTriggerSubExpert, FailedCompileKeepsTheClaimsForTheirOwnerToReplace) {
    auto subExpert = make("PCI-Z820");
    configureLevel(*subExpert, first, kBelow, 0.0, 0.0);
    // Makes the first add fail, so the compile breaks off before the settings are accepted.
    facade.failCall(nQRTX220::testing::tCall::kAdd, 1, -88999);
    subExpert->updateSettings(status);
    ASSERT_EQ(status.code, -88999);
    // Only a successful compile frees the claims; after a failure they still belong to the trigger
    // that made them.
    EXPECT_EQ(subExpert->getClaimedMode().getOwner(), &first);

    // The caller drops the failure and verifies the same trigger with another level.
    status.clear();
    // An owner may replace its own claims with different values. 5 V gives code 192 where 0 V gave
    // 128, and no conflict is raised.
    configureLevel(*subExpert, first, kBelow, 5.0, 0.0);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(subExpert->getClaimedFirstCode().getOwner(), &first);
    EXPECT_EQ(subExpert->getClaimedFirstCode().get(), 192);
    // Another trigger's differing claim still conflicts, naming the owner.
    configureLevel(*subExpert, second, kBelow, 1.0, 0.0);
    EXPECT_EQ(status.code, kErrConflict);
    EXPECT_THAT(descriptionItems(status), ElementsAre("43:2", "83:e3", "43:1", "83:e3"));
}

// Triggers and the sub-expert die in either order; claims never outlive their trigger.
TEST_F(AnalogTriggerSubExpert, ClaimsGoWithTheirTrigger) {
    auto subExpert = make("PCI-Z820");
    // Starts the record afresh, so that the check for an empty list covers only what happens after
    // construction.
    facade.clearCalls();
    auto gone = std::make_unique<tTaggedTrigger>(3);
    configureLevel(*subExpert, *gone, kBelow, 0.0, 0.0);
    ASSERT_EQ(status.code, 0);
    // Destroying a trigger drops its claims at once: the owner becomes null and the claimed values
    // return to zero.
    gone.reset();
    EXPECT_EQ(subExpert->getClaimedMode().getOwner(), nullptr);
    EXPECT_EQ(subExpert->getClaimedMode().get(), 0u);
    EXPECT_EQ(subExpert->getClaimedFirstCode().get(), 0);
    // Nothing uses the circuit any more: a compile adds nothing.
    subExpert->updateSettings(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(facade.callKinds().empty());

    // A trigger gone between verification and compile: the next claim is free, not a conflict
    // with a trigger that no longer exists.
    gone = std::make_unique<tTaggedTrigger>(3);
    // The claim is for code 128 while the second trigger wants 192, so a claim left behind by the
    // destroyed trigger would show up as a conflict.
    configureLevel(*subExpert, *gone, kBelow, 0.0, 0.0);
    gone.reset();
    configureLevel(*subExpert, second, kBelow, 5.0, 0.0);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(subExpert->getClaimedFirstCode().getOwner(), &second);
    subExpert->updateSettings(status);
    ASSERT_EQ(status.code, 0);
    const uint32_t id = subExpert->getSettingsManager().primitiveID;
    ASSERT_EQ(facade.addedSettings().count(id), 1u);
    // Entry 2 is the first level code: the settings come from the surviving trigger's 5 V.
    EXPECT_EQ(facade.addedSettings().at(id).snapshot.tape[2], tStreamValue::u16(192));

    // The sub-expert first: the trigger that held its claims outlives it harmlessly.
    auto survivor = std::make_unique<tTaggedTrigger>(4);
    configureLevel(*subExpert, *survivor, kBelow, 0.0, 0.0);
    ASSERT_EQ(status.code, 0);
    // The link between trigger and claims must be cut from this side too. Otherwise destroying the
    // trigger afterwards would reach into claims that no longer exist.
    subExpert.reset();
    survivor.reset();
}

TEST_F(AnalogTriggerSubExpert, ChipSubExpertOfAnotherClassIsRefusedAndDeleted) {
    // The records are copied level by level and each copy is linked to the next, so the shared
    // model table stays unchanged. The copies are declared before the sub-expert and outlive it.
    nQVELRLP100::tDeviceModelRecord board = *model("PCI-Z820");
    nQVELRLP100::tModelAIRecord ai = *board.analogInput;
    nQVELRLP100::tModelAnalogTriggerRecord trigger = *ai.analogTrigger;
    const nQVELRLP100::tModelAnalogTriggerClassTable classes = {
        trigger.classes->supervisor, trigger.classes->subExpert, "nQVELX100::tOutputRouteExpert"};
    trigger.classes = &classes;
    ai.analogTrigger = &trigger;
    board.analogInput = &ai;
    // Built directly rather than with make, which accepts only names from the model table.
    tAnalogTriggerSubExpert subExpert(&facade, {}, &utilities, kDev1, &block, &board, status);
    EXPECT_EQ(status.code, -89000);
    // An object of the wrong class must not be kept: the pointer stays null and the error is
    // reported in the status.
    EXPECT_EQ(subExpert.getChipSubExpert(), nullptr);
}

TEST_F(AnalogTriggerSubExpert, BoardsWithoutAnalogTriggerStayInert) {
    auto subExpert = make("PCI-Z880");
    ASSERT_EQ(status.code, 0);
    // A missing analog trigger is no error. The flag marks the board, and the calls below leave
    // both the adder and the facade untouched.
    EXPECT_EQ(subExpert->getNoAnalogTriggerFlag(), 1u);
    EXPECT_EQ(subExpert->getChipSubExpert(), nullptr);
    subExpert->updateSettings(status);
    subExpert->addCommitControlOperations(adder, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(adder.items.empty());
    EXPECT_TRUE(facade.calls().empty());
}

}  // namespace

// Verifying a range attribute of a channel against the device range, and the diagnosis of a
// value the device cannot reach, in the user's units.
#include "qmiox/tScalingChannelExpert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "qexp/iAttributeRetrievalStrategy.h"
#include "qexp/tScaleNameAttributeSerializationStrategy.h"
#include "qstat/reportables.h"
#include "qstat/tIntrinsicTypeReportable.h"
#include "support/tChannelChain.h"
#include "support/tStandInFixture.h"

namespace {

using nQEXP200::tAttribute;
using nQVELRU_TEST::tChainLog;
using nQVELRU_TEST::tLinearScalingChannelExpert;
using nQVELRU_TEST::tName;
using nQVELX100::f64kInterval;

// verify() checks an attribute with id kMax and hands over kMin as the id of its partner limit. A
// scaling that reverses the range makes the status name kMin instead.
constexpr nQATTR100::tAttributeID kMax = 6110;
constexpr nQATTR100::tAttributeID kMin = 6109;

// An absent description, a missing item, an item of another type and an item without exactly one
// value all give nullopt. A comparison with a number then fails instead of crashing, and a
// comparison with nullopt can assert that an item is absent.
std::optional<double> doubleItem(const nQSTAT100::tStatus2& status, uint32_t kind) {
    const auto* description = status.getDescription();
    if (description == nullptr) return std::nullopt;
    // dynamic_cast turns a null pointer into null, so a missing item and one of another type meet
    // in the same check below.
    auto* item = dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<double>*>(
        description->findReportItem(kind));
    if (item == nullptr || item->getValues().size() != 1) return std::nullopt;
    return item->getValues().front();
}

std::optional<uint32_t> idItem(const nQSTAT100::tStatus2& status) {
    const auto* description = status.getDescription();
    if (description == nullptr) return std::nullopt;
    auto* item =
        dynamic_cast<const nQSTAT100::tPropertyIDReportable*>(description->findReportItem(43));
    if (item == nullptr) return std::nullopt;
    return item->getID();
}

// An absent item and an empty text look alike here, so this only proves something when the
// expected text is not empty.
std::u16string textItem(const nQSTAT100::tStatus2& status, uint32_t kind) {
    const auto* description = status.getDescription();
    if (description == nullptr) return u"";
    auto* item = dynamic_cast<const nQSTAT100::tIntrinsicTypeReportable<std::u16string>*>(
        description->findReportItem(kind));
    return item != nullptr && item->getValues().size() == 1 ? item->getValues().front() : u"";
}

// The channel under test ("device", which verifies its limit attribute in volts) with a child
// ("user") that scales volts into the user's units; the task sees the channel as "user", which
// holds the user's limit attributes and the scale name.
class ScaledRange : public nQVELRU_TEST::tStandInFixture {
  public:
    // A new chain: the device channel, and below it (unless gain is absent) the user channel
    // scaling by gain and offset. The task sees the channel as the user channel.
    void build(std::optional<double> gain, double offset = 0, bool withAttributes = true) {
        // emplace destroys the former object first, so each build starts with a facade that has no
        // lookups and with unprepared experts. The log and the attributes belong to the fixture
        // and keep their content across builds.
        facade.emplace();
        device.emplace("device", &log, 1, 0);
        user.emplace("user", &log, gain.value_or(1), offset);
        nQSTAT100::tStatus2 status;
        device->initialize(channel, *facade, nullptr, status);
        // Without a gain the device gets no child, so nothing scales its range. The user channel
        // still exists, because the task's lookup has to find the attributes there.
        if (gain) device->setChildChannelExpert(*user, status);
        user->initialize(channel, *facade, &*device, status);
        facade->addChannel(channel, *user);
        // Stopping here leaves the user channel without attributes, so that a case can add just
        // the ones it needs. Those added below are the fixture's own objects, which is why
        // setUser() after build() still reaches the channel.
        if (!withAttributes) return;
        user->attributes.add(userMax);
        user->attributes.add(userMin);
        user->attributes.add(inputScaleName);
        user->attributes.add(outputScaleName);
    }
    // The user's value and coerced value of an attribute of the task's channel.
    static void setUser(tAttribute<double>& attribute, double value, double coerced) {
        nQSTAT100::tStatus2 status;
        attribute.setUserDesiredValue(value, status);
        attribute.setCoercedValue(coerced, status);
    }
    // An inputChannel of 1 checks an input channel and 0 an output channel, which decides, for
    // one, which scale name attribute is read.
    void verify(double deviceValue, nQSTAT100::tStatus2& status, uint32_t inputChannel = 1,
                const f64kInterval& valid = f64kInterval(-10, 10)) {
        // Setting the device value uses a status of its own, so what the caller finds in its
        // status comes from the verification alone.
        nQSTAT100::tStatus2 set;
        deviceMax.setUserDesiredValue(deviceValue, set);
        device->verifyScaledRange(deviceMax, valid, status, kMin, inputChannel);
    }

    const tName channel{u"Dev1/ai0"};
    // Both experts write to this one log, so the order of steps across the chain can be compared
    // as a single list.
    tChainLog log;
    nQEXP200::testing::tTaskFacade plainFacade;
    // The device's limit and the user's limit share an id but not a unit: this one is in volts,
    // userMax in the user's units.
    tAttribute<double> deviceMax{kMax};
    tAttribute<double> userMax{kMax}, userMin{kMin};
    nQEXP200::tScaleNameAttribute inputScaleName{6112}, outputScaleName{4488};
    // The next two carry the id of a limit and of the input scale name but have another type, so a
    // lookup by id finds them and the type check has to refuse them.
    tAttribute<uint32_t> wrongMax{kMax};
    tAttribute<nQSTR100::tCaseInsensitiveBasicString<char16_t>> plainText{6112};
    // Declared after what they refer to, so that they go first.
    std::optional<nQVELRU_TEST::tChannelTaskFacade> facade;
    std::optional<tLinearScalingChannelExpert> device;
    std::optional<tLinearScalingChannelExpert> user;
};

// A value 5e-8 beyond a bound of 10 still passes, while the next test fails one that is 1e-7
// beyond, so the tolerance ends between the two.
TEST_F(ScaledRange, ValuesWithinTheToleranceOfTheDeviceRangePass) {
    build(0.1);
    for (double v : {10.0, -10.0, 0.0, 10.00000005, -10.00000005}) {
        SCOPED_TRACE(v);
        nQSTAT100::tStatus2 status;
        verify(v, status);
        EXPECT_EQ(status.code, 0);
    }
    EXPECT_TRUE(facade->lookups().empty());
    EXPECT_FALSE(device->isPrepared()) << "a valid value scales nothing";
}

TEST_F(ScaledRange, AValueOneToleranceBeyondABoundFails) {
    build(std::nullopt);
    // Bounds at which 1e-7 beyond is at least 1e-7 away in doubles.
    const f64kInterval valid(0, 1);
    for (double v : {1.0 + 1e-7, 0.0 - 1e-7}) {
        SCOPED_TRACE(v);
        // The user's 12 lies outside [0, 1], so the diagnosis of values inside the range does not
        // apply and the plain range error remains.
        setUser(userMax, 12, 12);
        nQSTAT100::tStatus2 status;
        verify(v, status, 1, valid);
        EXPECT_EQ(status.code, -200077);
    }
}

TEST_F(ScaledRange, WithoutAScalerBelowTheRangeIsTheDeviceRangeAndTheIdTheAttributesOwn) {
    build(std::nullopt);
    setUser(userMax, 12, 12);
    nQSTAT100::tStatus2 status;
    verify(12, status);
    EXPECT_EQ(status.code, -200077);
    EXPECT_EQ(status.getLine(), 249u);
    EXPECT_STREQ(status.getSourceFile(), "tScalingChannelExpert");
    EXPECT_EQ(idItem(status), kMax);
    // Item 36 carries the user's value, 115 the upper and 116 the lower bound. With no scaler the
    // bounds are the device's own.
    EXPECT_EQ(doubleItem(status, 36), 12.0);
    EXPECT_EQ(doubleItem(status, 115), 10.0);
    EXPECT_EQ(doubleItem(status, 116), -10.0);
    EXPECT_EQ(facade->lookups(), std::vector<tName>{channel});
}

// Every ordered comparison with NaN is false, so a check that only asks whether the value is below
// or above a bound would let it pass. It must fail, and it must not be taken for a value inside
// the scaled range either.
TEST_F(ScaledRange, ANaNLimitIsOutOfRangeWithTheRangeReported) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (std::optional<double> gain : {std::optional<double>(), std::optional<double>(0.1)}) {
        SCOPED_TRACE(gain ? "scaled" : "unscaled");
        build(gain);
        setUser(userMax, nan, nan);
        nQSTAT100::tStatus2 status;
        verify(nan, status);
        EXPECT_EQ(status.code, -200077);
        EXPECT_EQ(status.getLine(), 249u);
        EXPECT_STREQ(status.getSourceFile(), "tScalingChannelExpert");
        EXPECT_EQ(idItem(status), kMax);
        ASSERT_TRUE(doubleItem(status, 36).has_value());
        EXPECT_TRUE(std::isnan(*doubleItem(status, 36)));
        // The gain of 0.1 turns the device's -10 and 10 into -1 and 1.
        EXPECT_EQ(doubleItem(status, 115), gain ? 1.0 : 10.0);
        EXPECT_EQ(doubleItem(status, 116), gain ? -1.0 : -10.0);
    }
}

TEST_F(ScaledRange, TheDeviceRangeIsCarriedDownTheChainBoundByBound) {
    build(0.5, 1);
    // With gain 0.5 and offset 1 the range becomes 0.5 * -10 + 1 = -4 to 0.5 * 10 + 1 = 6. The
    // user's 9 is outside it, so the range itself is reported.
    setUser(userMax, 9, 9);
    nQSTAT100::tStatus2 status;
    verify(12, status);
    EXPECT_EQ(status.code, -200077);
    EXPECT_EQ(doubleItem(status, 116), -4.0);
    EXPECT_EQ(doubleItem(status, 115), 6.0);
    // The chain is prepared from the device downwards before anything is scaled, and then each
    // bound is converted by a call of its own.
    EXPECT_EQ(log,
              (tChainLog{"device:prepare", "user:prepare", "user:toScaled bound 0 mode 1 flags",
                         "user:toScaled bound 2 mode 1 flags"}));
}

TEST_F(ScaledRange, AnInputScalingThatMapsBothLimitsToOneValueIsItsOwnError) {
    // A gain of 0 maps both -10 and 10 to the offset 5, which leaves no range to report for an
    // input.
    build(0.0, 5);
    setUser(userMax, 12, 12);
    nQSTAT100::tStatus2 status;
    verify(12, status);
    EXPECT_EQ(status.code, -200357);
    EXPECT_EQ(status.getLine(), 182u);
    // The collapsed range is noticed before the task is asked for the channel.
    EXPECT_TRUE(facade->lookups().empty());

    // An output channel goes on to the range error, with the one value as both bounds.
    nQSTAT100::tStatus2 output;
    verify(12, output, 0);
    EXPECT_EQ(output.code, -200077);
    EXPECT_EQ(doubleItem(output, 115), 5.0);
    EXPECT_EQ(doubleItem(output, 116), 5.0);
}

TEST_F(ScaledRange, AReversingScalingNamesThePartnerLimitWithTheRangeInOrder) {
    // Negation turns -10 into 10 and 10 into -10, so the device's maximum corresponds to the
    // user's minimum. The status therefore names kMin with its value 20. The 0.5 in userMax would
    // lie inside the range and lead to a diagnosis instead.
    build(-1.0);
    setUser(userMax, 0.5, 0.5);
    setUser(userMin, 20, 20);
    nQSTAT100::tStatus2 status;
    verify(12, status);
    EXPECT_EQ(status.code, -200077);
    EXPECT_EQ(idItem(status), kMin);
    EXPECT_EQ(doubleItem(status, 36), 20.0);
    EXPECT_EQ(doubleItem(status, 116), -10.0);
    EXPECT_EQ(doubleItem(status, 115), 10.0);
}

// A value the user asked for inside the scaled range [-1, 1]: the diagnosis tells why.
TEST_F(ScaledRange, AUserValueInsideTheScaledRangeIsDiagnosed) {
    struct tCase {
        const char* name;
        uint32_t inputChannel;
        const char16_t* inputScale;
        const char16_t* outputScale;
        // This is compared with the device limits of -10 and 10, while the user's value stays at
        // 0.5 in all cases.
        double coerced;
        uint32_t inverted;
        int32_t code;
        uint32_t line;
    };
    // A scale name for the channel's direction wins over the limits: customScale also has 10.5,
    // yet gives -200537. Without one, -200535 needs a coerced value above 10 when not inverted, or
    // below -10 when inverted; the other combinations give -200536. The last case is only 0.5e-7
    // above 10, within the tolerance, and so does not count as beyond the limit.
    const tCase cases[] = {
        {"customScale", 1, u"myScale", u"", 10.5, 0, -200537, 115},
        {"customOutputScale", 0, u"", u"myScale", 10.5, 0, -200537, 115},
        {"inputScaleIgnoredForOutput", 0, u"myScale", u"", 5, 0, -200536, 131},
        {"aboveDeviceLimit", 1, u"", u"", 10.5, 0, -200535, 127},
        {"belowDeviceLimitInverted", 1, u"", u"", -10.5, 1, -200535, 127},
        {"aboveDeviceLimitInverted", 1, u"", u"", 10.5, 1, -200536, 131},
        {"belowDeviceLimitNotInverted", 1, u"", u"", -10.5, 0, -200536, 131},
        {"withinDeviceLimits", 1, u"", u"", 5, 0, -200536, 131},
        {"justBeyondTheLimit", 1, u"", u"", 10 + 0.5e-7, 0, -200536, 131},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        build(0.1);
        // This has to follow build(), which replaces the user expert and with it the flags.
        if (c.inverted != 0) user->writeFlags(c.inverted);
        setUser(userMax, 0.5, c.coerced);
        nQSTAT100::tStatus2 set;
        // Both names are set in every round because the attributes outlast build(); otherwise the
        // name from one case would decide the next.
        inputScaleName.setDefault(c.inputScale, set);
        outputScaleName.setDefault(c.outputScale, set);

        nQSTAT100::tStatus2 status;
        verify(12, status, c.inputChannel);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(status.getLine(), c.line);
        EXPECT_EQ(idItem(status), kMax);
        // The scale diagnosis reports the value as item 36 together with the range and the scale's
        // name. The other two report the value as item 83 and give no range.
        if (c.code == -200537) {
            EXPECT_EQ(doubleItem(status, 36), 0.5);
            EXPECT_EQ(doubleItem(status, 115), 1.0);
            EXPECT_EQ(doubleItem(status, 116), -1.0);
            EXPECT_EQ(textItem(status, 145), u"myScale");
        } else {
            EXPECT_EQ(doubleItem(status, 83), 0.5);
            EXPECT_EQ(doubleItem(status, 115), std::nullopt) << "never the range error";
        }
    }
}

class tFillsScaleName : public nQEXP200::iAttributeRetrievalStrategy {
  public:
    void retrieveAttribute(nQEXP200::iAttribute& attribute, nQSTAT100::tStatus2& status) override {
        // The cast is unchecked and holds because the test attaches this strategy to a scale name
        // attribute only.
        static_cast<nQEXP200::tScaleNameAttribute&>(attribute).setCoercedValue(u"fromTask", status);
    }
};

TEST_F(ScaledRange, TheScaleNameIsRetrievedBeforeItIsRead) {
    build(0.1);
    // Both values are 0.5, well within the device limits, so without a scale name the result would
    // be -200536. Getting -200537 shows that the strategy ran before the name was read.
    setUser(userMax, 0.5, 0.5);
    tFillsScaleName strategy;
    inputScaleName.setRetrievalStrategy(&strategy);
    nQSTAT100::tStatus2 status;
    verify(12, status);
    EXPECT_EQ(status.code, -200537);
    EXPECT_EQ(textItem(status, 145), u"fromTask");
}

TEST_F(ScaledRange, AnUnknownBoundOfTheValidRangeIsReportedAndEndsTheCheck) {
    build(0.1);
    for (bool lowerKnown : {false, true}) {
        SCOPED_TRACE(lowerKnown);
        // A default interval knows neither bound. The second round supplies the lower one, so the
        // missing upper bound alone must be enough to end the check.
        f64kInterval valid;
        if (lowerKnown) valid.lower = -10;
        nQSTAT100::tStatus2 status;
        verify(12, status, 1, valid);
        EXPECT_EQ(status.code, -213706);
    }
    EXPECT_TRUE(facade->lookups().empty());
    EXPECT_FALSE(device->isPrepared());
}

TEST_F(ScaledRange, WhatTheTaskCannotAnswerEndsTheCheckWithItsOwnCode) {
    struct tCase {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the fixture is passed
        // in as an argument.
        void (*arrange)(ScaledRange&);
        int32_t code;
        uint32_t line;
    };
    const tCase cases[] = {
        {"notAChannelTaskFacade",
         [](ScaledRange& t) {
             nQSTAT100::tStatus2 status;
             // Initializing the device again swaps in a facade that is not a channel task facade,
             // so the channel cannot be looked up through it.
             t.device->initialize(t.channel, t.plainFacade, nullptr, status);
         },
         -89000, 0},
        {"noSuchChannel",
         [](ScaledRange& t) {
             nQSTAT100::tStatus2 status;
             // The facade knows only the name that build() added, so this lookup finds no channel.
             t.device->initialize(u"Dev1/ai9", *t.facade, nullptr, status);
         },
         -50004, 220},
        {"lookupFails", [](ScaledRange& t) { t.facade->scriptLookupError(-4242); }, -4242, 0},
        {"attributeQueryFails", [](ScaledRange& t) { t.user->attributes.scriptError(-4343); },
         -4343, 0},
        {"attributeMissing", [](ScaledRange& t) { t.build(0.1, 0, /*withAttributes=*/false); },
         -89000, 0},
        {"attributeNotADouble",
         [](ScaledRange& t) {
             t.build(0.1, 0, false);
             t.user->attributes.add(t.wrongMax);
         },
         -89000, 0},
        {"scaleNameMissing",
         [](ScaledRange& t) {
             t.build(0.1, 0, false);
             // With the limit in place the check gets past it and fails at the scale name, which
             // is the next thing it needs.
             t.user->attributes.add(t.userMax);
         },
         -89000, 0},
        {"scaleNameOfAnotherKind",
         [](ScaledRange& t) {
             t.build(0.1, 0, false);
             t.user->attributes.add(t.userMax);
             t.user->attributes.add(t.plainText);
         },
         -89000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a working chain and breaks one thing in it, so scripted errors do
        // not carry over to the next case.
        build(0.1);
        c.arrange(*this);
        // The 0.5 lies inside the scaled range of -1 to 1, which makes the diagnosis run; the
        // scale name cases depend on that.
        setUser(userMax, 0.5, 0.5);
        nQSTAT100::tStatus2 status;
        verify(12, status);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(status.getLine(), c.line);
    }
}

TEST_F(ScaledRange, DiagnosisWithoutAChannelIsAnError) {
    nQSTAT100::tStatus2 status;
    // The function is static and needs no chain. The value 0.5 is inside -1 to 1, so a diagnosis
    // is due and the null channel is what stops it.
    nQVELX100::tScalingChannelExpert::diagnoseScaledRangeError(userMax, 0.5, -1, 1, nullptr, -10,
                                                               10, 0, status, 1);
    EXPECT_EQ(status.code, -50004);
    EXPECT_EQ(status.getLine(), 87u);
}

TEST_F(ScaledRange, DiagnosisLeavesAValueOutsideTheScaledRangeToTheCaller) {
    build(0.1);
    for (double x : {1.5, -1.5}) {
        nQSTAT100::tStatus2 status;
        nQVELX100::tScalingChannelExpert::diagnoseScaledRangeError(userMax, x, -1, 1, &*user, -10,
                                                                   10, 0, status, 1);
        // The status stays at 0 as the sign that there was nothing to diagnose, and the caller
        // then reports its own range error.
        EXPECT_EQ(status.code, 0);
    }
}

}  // namespace

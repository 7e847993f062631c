// The stand-in ranges: one shared instance per flyweight, and coercion that keeps or refuses.
#include "qexp/tRangeFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "qexp/testing.h"
#include "qobj/testing.h"
#include "support/tStandInFixture.h"

namespace {

using nQEXP200::tContinuousRangeFlyweight;
using nQEXP200::tDiscreteRangeFlyweight;
using nQEXP200::tRangeFactory;
using nQEXP200::tRangeKind;
using nQSTAT100::tStatus2;
using tText = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

// The tests expect exact instance and request counts, so each must begin with none left over from
// another.
class RangeFactory : public nQVELRU_TEST::tStandInFixture {};

// Coerces a copy of the value; the code left in the status.
template <class T>
int32_t coerce(nQEXP200::iRange<T>& range, T& value) {
    // A fresh status for every call: a range asked with an error already held does nothing, so one
    // refusal would hide the results after it.
    tStatus2 status;
    // The range works on the caller's own variable, which is how the tests see a respelled or
    // untouched value afterwards.
    range.coerce(value, 7, nullptr, status);
    return status.code;
}

TEST_F(RangeFactory, OneInstancePerFlyweight) {
    static const uint32_t kValues[] = {1, 2};
    static const tDiscreteRangeFlyweight<uint32_t> kFirst{kValues, 2};
    // Same array and same count as kFirst, but another object: the factory tells flyweights apart
    // by identity, not by content.
    static const tDiscreteRangeFlyweight<uint32_t> kSecond{kValues, 2};
    tStatus2 status;
    auto* first = tRangeFactory::getRangeInstancePtr(kFirst, status);
    EXPECT_EQ(tRangeFactory::getRangeInstancePtr(kFirst, status), first);
    EXPECT_NE(tRangeFactory::getRangeInstancePtr(kSecond, status), first);
    EXPECT_EQ(nQEXP200::testing::rangeInstanceCount(), 2u);

    tStatus2 failed;
    failed.code = -1;
    // An instance for kFirst already exists, yet a status holding an error still yields null and
    // keeps its code.
    EXPECT_EQ(tRangeFactory::getRangeInstancePtr(kFirst, failed), nullptr);
    EXPECT_EQ(failed.code, -1);
}

TEST_F(RangeFactory, AScriptedRequestFailsOnceWithTheTestsCode) {
    static const uint32_t kValues[] = {1};
    static const tDiscreteRangeFlyweight<uint32_t> kRange{kValues, 1};
    static const tContinuousRangeFlyweight<double> kRates{0.0, 1.0, 0.0};
    tStatus2 status;
    ASSERT_NE(tRangeFactory::getRangeInstancePtr(kRange, status), nullptr);
    // Counted from this call, not from the start of the test: the request above is already done,
    // the next one succeeds and the one after it fails, which makes three in total.
    nQEXP200::testing::failNthRangeRequest(2, -200077);
    EXPECT_NE(tRangeFactory::getRangeInstancePtr(kRange, status), nullptr);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(tRangeFactory::getRangeInstancePtr(kRates, status), nullptr);
    EXPECT_EQ(status.code, -200077);
    EXPECT_EQ(nQEXP200::testing::rangeRequestCount(), 3u);

    // Only that one request fails.
    tStatus2 later;
    // Needs its own status, since the first still holds -200077 and would give null whatever the
    // script says.
    EXPECT_NE(tRangeFactory::getRangeInstancePtr(kRates, later), nullptr);
    EXPECT_EQ(later.code, 0);
}

TEST_F(RangeFactory, DiscreteRangesKeepListedValuesAndRefuseOthers) {
    static const int32_t kSigned[] = {-10, 10348, 10349};
    static const tDiscreteRangeFlyweight<int32_t> kSignedRange{kSigned, 3};
    // Deliberately not in ascending order, so a lookup that relies on sorted values would fail
    // here.
    static const double kRates[] = {1e6, 2.5e5};
    static const tDiscreteRangeFlyweight<double> kRateRange{kRates, 2};
    // Needs more than 32 bits: cut down to 32, this value would become 0.
    static const uint64_t kSizes[] = {uint64_t{1} << 33};
    static const tDiscreteRangeFlyweight<uint64_t> kSizeRange{kSizes, 1};
    tStatus2 status;
    auto* signedRange = tRangeFactory::getRangeInstancePtr(kSignedRange, status);
    auto* rateRange = tRangeFactory::getRangeInstancePtr(kRateRange, status);
    auto* sizeRange = tRangeFactory::getRangeInstancePtr(kSizeRange, status);
    // One check covers all three requests, because a request made with an error held leaves that
    // error in place.
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(signedRange->getKind(), tRangeKind::kDiscrete);
    EXPECT_EQ(nQEXP200::testing::asDiscreteRange(signedRange)->getValues(),
              (std::vector<int32_t>{-10, 10348, 10349}));

    const int32_t refused = nQOBJ100::testing::kValueNotInRange;
    // 0 lies between the listed -10 and 10348 and is still refused: only the members count, not
    // the span they cover. 10350 is one past the last member.
    for (auto [value, code] : {std::pair{-10, 0}, {10349, 0}, {0, refused}, {10350, refused}}) {
        int32_t candidate = value;
        EXPECT_EQ(coerce(*signedRange, candidate), code) << value;
        EXPECT_EQ(candidate, value);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 250000.001 is refused, so doubles are matched without a tolerance. NaN equals nothing, not
    // even itself, and so can match no listed rate.
    for (auto [value, code] : {std::pair{2.5e5, 0}, {2.5e5 + 1e-3, refused}, {nan, refused}}) {
        double candidate = value;
        EXPECT_EQ(coerce(*rateRange, candidate), code) << value;
    }
    uint64_t size = uint64_t{1} << 33;
    EXPECT_EQ(coerce(*sizeRange, size), 0);
    size = 1;
    EXPECT_EQ(coerce(*sizeRange, size), refused);
}

TEST_F(RangeFactory, StringRangesGiveTheListedSpelling) {
    static const char16_t* const kNames[] = {u"PFI0", u"RTSI0"};
    static const tDiscreteRangeFlyweight<const char16_t*> kNameRange{kNames, 2};
    tStatus2 status;
    auto* range = tRangeFactory::getRangeInstancePtr(kNameRange, status);
    tText name(u"rtsi0");
    EXPECT_EQ(coerce(*range, name), 0);
    // Looks at the raw text, because tText's own comparison ignores case and would pass even if
    // the spelling had stayed "rtsi0".
    EXPECT_EQ(name.str(), u"RTSI0");
    // Begins with the listed PFI0 but is longer: the whole name has to match, and a refused name
    // keeps its text.
    tText other(u"PFI00");
    EXPECT_EQ(coerce(*range, other), nQOBJ100::testing::kValueNotInRange);
    EXPECT_EQ(other.str(), u"PFI00");
    const auto values = nQEXP200::testing::asDiscreteRange(range)->getValues();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1].str(), u"RTSI0");
}

TEST_F(RangeFactory, ContinuousRangesIncludeTheirBounds) {
    tContinuousRangeFlyweight<double> kLevels{-10.0, 10.0, 0.0};  // completed below
    static const tContinuousRangeFlyweight<uint32_t> kDivisors{2, 16777216, 0};
    tStatus2 status;
    auto* levels = tRangeFactory::getRangeInstancePtr(kLevels, status);
    auto* divisors = tRangeFactory::getRangeInstancePtr(kDivisors, status);
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->getKind(), tRangeKind::kContinuous);
    auto* observed = nQEXP200::testing::asContinuousRange(levels);
    EXPECT_EQ(observed->getMinimum(), -10.0);
    EXPECT_EQ(observed->getMaximum(), 10.0);

    const int32_t refused = nQOBJ100::testing::kValueNotInRange;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both bounds belong to the range. NaN is the case to watch: every ordering comparison with it
    // is false, so a check that refuses only what is below the minimum or above the maximum would
    // let it through.
    for (auto [value, code] :
         {std::pair{-10.0, 0}, {10.0, 0}, {10.000001, refused}, {-11.0, refused}, {nan, refused}}) {
        double candidate = value;
        EXPECT_EQ(coerce(*levels, candidate), code) << value;
    }
    // One step outside each bound: 2 and 16777216 are kept, 1 and 16777217 refused.
    for (auto [value, code] :
         {std::pair{2u, 0}, {16777216u, 0}, {1u, refused}, {16777217u, refused}}) {
        uint32_t candidate = value;
        EXPECT_EQ(coerce(*divisors, candidate), code) << value;
    }

    // The range reads its flyweight: a bound completed later is seen.
    kLevels.maximum = std::numeric_limits<double>::infinity();
    // Far above the former maximum of 10, so it passes only if the instance obtained earlier reads
    // the new bound.
    double huge = 1e300;
    EXPECT_EQ(coerce(*levels, huge), 0);
}

TEST_F(RangeFactory, ScriptsAndRecords) {
    static const tContinuousRangeFlyweight<uint64_t> kCounts{1, 100, 0};
    tStatus2 status;
    auto* range = tRangeFactory::getRangeInstancePtr(kCounts, status);
    auto* observed = nQEXP200::testing::asContinuousRange(range);
    // 3 lies within 1 to 100 and would otherwise be kept, so the 50 read back can only come from
    // the script.
    observed->scriptReplacement(50);
    uint64_t value = 3;
    range->coerce(value, 0x1188, &kCounts, status);
    EXPECT_EQ(value, 50u);
    EXPECT_EQ(observed->lastAttributeID(), 0x1188u);
    EXPECT_EQ(observed->lastDescription(), &kCounts);

    // The scripted error wins over the replacement set before: value stays 3 and does not become
    // 50.
    observed->scriptError(-200077);
    value = 3;
    range->coerce(value, 0x1188, &kCounts, status);
    EXPECT_EQ(status.code, -200077);
    EXPECT_STREQ(status.getComponent(), "qexp");
    EXPECT_EQ(value, 3u);
    // With an error already held nothing is asked.
    range->coerce(value, 0x1188, &kCounts, status);
    // Three calls were made since the range was obtained, but the last, with the error held, is
    // not counted.
    EXPECT_EQ(observed->coerceCount(), 2u);
}

}  // namespace

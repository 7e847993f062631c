// The attribute template: values and states, user changes through ranges, refusal, commit and
// roll-back, retrieval, allocation checks, enumeration casts and the saved user value.
#include "qexp/tAttribute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qexp/iAttributeCommittalStrategy.h"
#include "qexp/iAttributeRetrievalStrategy.h"
#include "qexp/tRangeFactory.h"
#include "qexp/testing.h"
#include "qobj/testing.h"
#include "qstat/reportables.h"
#include "qstat/tStatus2Description.h"
#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"

namespace {

using nQEXP200::iAttribute;
using nQEXP200::tAttribute;
using nQSTAT100::tStatus2;
using tText = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
using tTexts = std::vector<tText>;
using tDoubles = std::vector<double>;

// Checks the attribute template on seven value types: the typed tests run each rule for all of
// them with two sample values, and the plain tests cover what belongs to single types. A user
// change meets the owner's refusal first, then the test for the same value, and only then the
// range; a committal strategy can take over a refused change or make a change roll back. Small
// ranges, strategies and a tape for saved values count calls or fail as a test asks. Forced
// allocation failures show which copy is lost and what is left in the attribute afterwards.
constexpr nQATTR100::tAttributeID kID = 0x1234;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

tStatus2 failedStatus() {
    tStatus2 status;
    status.code = -1;
    return status;
}

// Two different values per instance, and the instance's status-first rules as the instance
// table gives them (the list of doubles' setCoercedValue is not in the table: it follows the
// common rule).
template <class T>
struct tSamples;
// The two flags say whether setDefault and setCoercedValue do nothing when the status already
// holds an error. The two values must differ from each other and from T{}, or the tests could not
// see a setter that does nothing.
template <>
struct tSamples<int32_t> {
    static int32_t a() { return -7; }
    static int32_t b() { return 12; }
    static constexpr bool kDefaultTestsStatus = false, kCoercedTestsStatus = false;
};
template <>
struct tSamples<uint32_t> {
    static uint32_t a() { return 7; }
    static uint32_t b() { return 4000000000u; }
    static constexpr bool kDefaultTestsStatus = false, kCoercedTestsStatus = false;
};
template <>
struct tSamples<uint64_t> {
    static uint64_t a() { return uint64_t{1} << 40; }
    static uint64_t b() { return 5; }
    static constexpr bool kDefaultTestsStatus = false, kCoercedTestsStatus = false;
};
template <>
struct tSamples<double> {
    static double a() { return 0.5; }
    static double b() { return -2.25; }
    static constexpr bool kDefaultTestsStatus = false, kCoercedTestsStatus = true;
};
template <>
struct tSamples<tText> {
    // The two texts differ by more than case, since a change of case alone does not count as a
    // change.
    static tText a() { return u"PFI0"; }
    static tText b() { return u"RTSI3"; }
    static constexpr bool kDefaultTestsStatus = true, kCoercedTestsStatus = false;
};
template <>
struct tSamples<tDoubles> {
    static tDoubles a() { return {1.0, 2.0}; }
    static tDoubles b() { return {3.0}; }
    static constexpr bool kDefaultTestsStatus = true, kCoercedTestsStatus = true;
};
template <>
struct tSamples<tTexts> {
    static tTexts a() { return {u"ai0"}; }
    static tTexts b() { return {u"ai1", u"ai2"}; }
    static constexpr bool kDefaultTestsStatus = false, kCoercedTestsStatus = false;
};

// Exact comparison for the checks: strings by their code units.
bool same(const tText& x, const tText& y) { return x.str() == y.str(); }
bool same(const tTexts& x, const tTexts& y) {
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (!same(x[i], y[i])) return false;
    return true;
}
// Overload resolution takes this one for numbers and lists of doubles; the two functions above win
// for text. A NaN in either value makes it answer false.
template <class T>
bool same(const T& x, const T& y) {
    return x == y;
}

template <class T>
void expectValues(const tAttribute<T>& attribute, const T& user, const T& coerced) {
    EXPECT_TRUE(same(attribute.getUserDesiredValue(), user));
    EXPECT_TRUE(same(attribute.peekCoercedValue(), coerced));
}

// Accepts every candidate and counts the calls.
template <class T>
class tCountingRange : public nQEXP200::iRange<T> {
  public:
    bool contains(const T&) const override { return true; }
    // The candidate is left as it is, so user and coerced value stay equal; the count shows
    // whether a setter got as far as the range.
    void coerce(T&, nQATTR100::tAttributeID, const void*, tStatus2&) override { ++calls; }
    nQEXP200::tRangeKind getKind() const override { return nQEXP200::tRangeKind::kDiscrete; }
    int calls = 0;
};

// A strategy whose outcome the test picks. failWith puts an error in the status; answer is
// returned either way, so a test with failWith set and answer true shows that the error outweighs
// the answer.
class tCommittal : public nQEXP200::iAttributeCommittalStrategy {
  public:
    bool commitAttribute(iAttribute& attribute, tStatus2& status) override {
        ++calls;
        EXPECT_EQ(attribute.getID(), kID);
        if (failWith != 0)
            status._allocateImplementationObject(failWith, "test", "commit", 1, nullptr);
        // Runs after the error is recorded, so a storage failure armed here hits the attribute's
        // roll-back and not the making of the error.
        if (afterFailure) afterFailure();
        return answer;
    }
    int calls = 0;
    bool answer = true;
    int32_t failWith = 0;
    std::function<void()> afterFailure;
};

// The body gets the attribute and the status of the getCoercedValue call, so a test can write the
// coerced value and fail in one retrieval.
class tRetrieval : public nQEXP200::iAttributeRetrievalStrategy {
  public:
    explicit tRetrieval(std::function<void(iAttribute&, tStatus2&)> body)
        : mBody(std::move(body)) {}
    void retrieveAttribute(iAttribute& attribute, tStatus2& status) override {
        ++calls;
        mBody(attribute, status);
    }
    int calls = 0;

  private:
    std::function<void(iAttribute&, tStatus2&)> mBody;
};

template <class T>
class AttributeTemplate : public nQVELRU_TEST::tStandInFixture {
  protected:
    using S = tSamples<T>;
};
using tInstances = ::testing::Types<int32_t, uint32_t, uint64_t, double, tText, tDoubles, tTexts>;
// tSamples is only declared in general, so a type added here needs its own specialization or the
// suite does not compile.
TYPED_TEST_SUITE(AttributeTemplate, tInstances);

TYPED_TEST(AttributeTemplate, StartsUnsetAndDefaultSetsAllThreeValues) {
    using S = tSamples<TypeParam>;
    tStatus2 status;
    tAttribute<TypeParam> attribute(kID, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(attribute.getID(), kID);
    EXPECT_EQ(attribute.getState(), iAttribute::kStateUnset);
    EXPECT_EQ(attribute.getOwner(), nullptr);
    EXPECT_EQ(attribute.getRange(), nullptr);
    EXPECT_TRUE(same(attribute.getDefaultValue(), TypeParam{}));
    EXPECT_EQ(tAttribute<TypeParam>().getID(), 0u);

    attribute.setChangeWord(1);
    attribute.setDefault(S::a(), status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(attribute.getState(), iAttribute::kStateDefault);
    EXPECT_EQ(attribute.getChangeWord(), 0);
    EXPECT_TRUE(same(attribute.getDefaultValue(), S::a()));
    expectValues(attribute, S::a(), S::a());
}

// Under an error the outcome depends on the type. For double, setDefault still stores 0.5 over
// -2.25, but setCoercedValue returns false and leaves -2.25; for text it is the other way round.
TYPED_TEST(AttributeTemplate, WhichSettersTestTheStatusFirst) {
    using S = tSamples<TypeParam>;
    tStatus2 status;
    tAttribute<TypeParam> attribute(kID);
    attribute.setDefault(S::b(), status);

    tStatus2 failed = failedStatus();
    attribute.setDefault(S::a(), failed);
    EXPECT_TRUE(same(attribute.getDefaultValue(), S::kDefaultTestsStatus ? S::b() : S::a()));

    attribute.setDefault(S::b(), status);
    const bool changed = attribute.setCoercedValue(S::a(), failed);
    EXPECT_EQ(changed, !S::kCoercedTestsStatus);
    EXPECT_TRUE(same(attribute.peekCoercedValue(), S::kCoercedTestsStatus ? S::b() : S::a()));
    EXPECT_EQ(failed.code, -1);
}

// The return value tells whether something was stored. Only the coerced value moves: the user
// value and state 0 stay, so this setter does not count as a user change.
TYPED_TEST(AttributeTemplate, CoercedValueIsStoredOnlyWhenItChanges) {
    using S = tSamples<TypeParam>;
    tStatus2 status;
    tAttribute<TypeParam> attribute(kID);
    attribute.setDefault(S::a(), status);
    EXPECT_FALSE(attribute.setCoercedValue(S::a(), status));
    EXPECT_TRUE(attribute.setCoercedValue(S::b(), status));
    EXPECT_TRUE(same(attribute.peekCoercedValue(), S::b()));
    EXPECT_TRUE(same(attribute.getUserDesiredValue(), S::a()));
    EXPECT_EQ(attribute.getState(), iAttribute::kStateDefault);
}

TYPED_TEST(AttributeTemplate, SameValueCountsOnlyInTheUserState) {
    using S = tSamples<TypeParam>;
    tStatus2 status;
    tAttribute<TypeParam> attribute(kID);
    tCountingRange<TypeParam> range;
    attribute.setRange(&range);
    attribute.setDefault(S::a(), status);

    // State 0: the same value goes through and makes the state 2.
    EXPECT_EQ(attribute.setUserDesiredValue(S::a(), status), 1u);
    EXPECT_EQ(attribute.getState(), iAttribute::kStateUserSet);
    EXPECT_EQ(range.calls, 1);

    // State 2: no change, no range call, the change word stays.
    attribute.setChangeWord(1);
    EXPECT_EQ(attribute.setUserDesiredValue(S::a(), status), 0u);
    EXPECT_EQ(range.calls, 1);
    EXPECT_EQ(attribute.getChangeWord(), 1);

    EXPECT_EQ(attribute.setUserDesiredValue(S::b(), status), 1u);
    EXPECT_EQ(range.calls, 2);
    EXPECT_EQ(attribute.getChangeWord(), 0);
    expectValues(attribute, S::b(), S::b());
    EXPECT_EQ(status.code, 0);
}

TYPED_TEST(AttributeTemplate, RefusedChangeLeavesEverythingAsItWas) {
    using S = tSamples<TypeParam>;
    nQEXP200::testing::tTaskFacade owner;
    tStatus2 status;
    tAttribute<TypeParam> attribute(kID);
    attribute.setOwner(&owner);
    attribute.setUserDesiredValue(S::a(), status);
    attribute.setChangeWord(1);
    owner.setChangesRefused(true);

    // Refused also when the value equals the current one.
    for (const TypeParam& value : {S::b(), S::a()}) {
        // b would be a change and a is the current value; both get -200557, so the refusal is
        // tested before the same-value rule, which would return 0 without an error.
        tStatus2 refused;
        EXPECT_EQ(attribute.setUserDesiredValue(value, refused), 0u);
        EXPECT_EQ(refused.code, -200557);
        ASSERT_NE(refused.getDescription(), nullptr);
        const auto* item = dynamic_cast<const nQSTAT100::tPropertyIDReportable*>(
            refused.getDescription()->findReportItem(43));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getID(), kID);
        EXPECT_EQ(attribute.getState(), iAttribute::kStateUserSet);
        EXPECT_EQ(attribute.getChangeWord(), 1);
        expectValues(attribute, S::a(), S::a());
    }
}

// With a committal strategy the owner's refusal does not end the change: the strategy is asked and
// the status stays at 0. A 0 from the setter can then mean that the strategy answered false, not
// that there was an error.
TYPED_TEST(AttributeTemplate, CommittalStrategyTakesARefusedChange) {
    using S = tSamples<TypeParam>;
    nQEXP200::testing::tTaskFacade owner;
    owner.setChangesRefused(true);
    tCommittal committal;
    committal.answer = false;  // handed back as the setter's answer
    tStatus2 status;
    tAttribute<TypeParam> attribute(kID);
    attribute.setOwner(&owner);
    attribute.setCommittalStrategy(&committal);
    attribute.setDefault(S::a(), status);

    EXPECT_EQ(attribute.setUserDesiredValue(S::b(), status), 0u);
    committal.answer = true;
    EXPECT_EQ(attribute.setUserDesiredValue(S::a(), status), 1u);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(committal.calls, 2);
    EXPECT_EQ(attribute.getState(), iAttribute::kStateUserSet);
    expectValues(attribute, S::a(), S::a());
}

// A change that fails in the strategy must leave state, change word and both values as they were.
// The word is the telling one: an accepted change sets it to 0, so finding 1 means that the failed
// one left no trace.
TYPED_TEST(AttributeTemplate, FailedCommitRollsBack) {
    using S = tSamples<TypeParam>;
    tCommittal committal;
    committal.failWith = -12345;
    for (const int32_t startState : {iAttribute::kStateDefault, iAttribute::kStateUserSet}) {
        tStatus2 status;
        tAttribute<TypeParam> attribute(kID);
        attribute.setDefault(S::a(), status);
        if (startState == iAttribute::kStateUserSet) attribute.setUserDesiredValue(S::a(), status);
        // Attached only now, because the user set above would fail in it as well.
        attribute.setCommittalStrategy(&committal);
        attribute.setChangeWord(1);

        EXPECT_EQ(attribute.setUserDesiredValue(S::b(), status), 0u);
        EXPECT_EQ(status.code, -12345);
        EXPECT_EQ(attribute.getState(), startState);
        EXPECT_EQ(attribute.getChangeWord(), 1);
        expectValues(attribute, S::a(), S::a());
    }
}

TYPED_TEST(AttributeTemplate, AnAttributeWithoutOwnerTakesChanges) {
    using S = tSamples<TypeParam>;
    tStatus2 status;
    tAttribute<TypeParam> attribute(kID);
    EXPECT_TRUE(attribute._setUserDesiredValue(S::b(), status));
    EXPECT_EQ(status.code, 0);
    expectValues(attribute, S::b(), S::b());
}

TYPED_TEST(AttributeTemplate, CoercedValueIsReadAfterTheRetrieval) {
    using S = tSamples<TypeParam>;
    tStatus2 status;
    tAttribute<TypeParam> attribute(kID);
    attribute.setDefault(S::a(), status);
    tRetrieval retrieval([&](iAttribute& self, tStatus2& s) {
        EXPECT_EQ(&self, static_cast<iAttribute*>(&attribute));
        // The value has to be written before the error is raised: for double and lists of doubles
        // setCoercedValue does nothing under a failed status.
        attribute.setCoercedValue(S::b(), s);
        s._allocateImplementationObject(-777, "test", "retrieve", 1, nullptr);
    });
    attribute.setRetrievalStrategy(&retrieval);
    EXPECT_TRUE(same(attribute.getCoercedValue(status), S::b()));  // also after a failure
    EXPECT_EQ(status.code, -777);
    EXPECT_EQ(retrieval.calls, 1);
}

// Set through the task facade, the attribute ends in the requested state and not in the user-set
// state that its own setter gives.
TYPED_TEST(AttributeTemplate, TaskLevelSetMarksTheRequestedState) {
    using S = tSamples<TypeParam>;
    nQEXP200::testing::tTaskFacade facade;
    tStatus2 status;
    tAttribute<TypeParam> attribute(kID);
    attribute.setOwner(&facade);
    facade.setAttributeAsUser(attribute, S::b(), status);
    EXPECT_EQ(attribute.getState(), iAttribute::kStateRequested);
    expectValues(attribute, S::b(), S::b());

    facade.setChangesRefused(true);
    // setDefault is not subject to the refusal. It brings the state from requested back to
    // default, so the last check can tell whether the refused set touched it.
    attribute.setDefault(S::a(), status);
    facade.setAttributeAsUser(attribute, S::b(), status);
    EXPECT_EQ(status.code, -200557);
    EXPECT_EQ(attribute.getState(), iAttribute::kStateDefault);
}

// A tape of (kind, value) items; reading past the end or at another width fails as the
// broker's bounded reader does.
class tTape : public nQOBJ100::iObjectWriter, public nQOBJ100::iObjectReader {
  public:
    std::vector<std::pair<char, uint64_t>> items;

    void writeString(const std::string&, int32_t& status) override { status = -1; }
    void writeI16(int16_t v, int32_t&) override { items.emplace_back('h', uint16_t(v)); }
    void writeU16(uint16_t v, int32_t&) override { items.emplace_back('H', v); }
    // Values go through the unsigned type of their own width, so a negative one is not
    // sign-extended to 64 bits: -7 as an int32_t becomes 0xFFFFFFF9. The signed and unsigned
    // 32-bit forms share the kind I; the 16-bit ones have a kind each.
    void writeI32(int32_t v, int32_t&) override { items.emplace_back('I', uint32_t(v)); }
    void writeU32(uint32_t v, int32_t&) override { items.emplace_back('I', v); }
    void writeU64(uint64_t v, int32_t&) override { items.emplace_back('L', v); }

    void readString(std::string&, int32_t& status) override { status = -1; }
    void readI16(int16_t& v, int32_t& s) override { v = int16_t(next('h', s, v)); }
    void readU16(uint16_t& v, int32_t& s) override { v = uint16_t(next('H', s, v)); }
    void readI32(int32_t& v, int32_t& s) override { v = int32_t(next('I', s, uint32_t(v))); }
    void readU32(uint32_t& v, int32_t& s) override { v = uint32_t(next('I', s, v)); }
    void readU64(uint64_t& v, int32_t& s) override { v = next('L', s, v); }

  private:
    // An error already in the status ends further reads, and a failed read neither advances nor
    // changes the caller's variable, so the first cause is the one reported.
    uint64_t next(char kind, int32_t& status, uint64_t unchanged) {
        if (status < 0) return unchanged;
        if (mRead >= items.size()) {
            status = nQOBJ100::testing::kStreamEnded;
            return unchanged;
        }
        if (items[mRead].first != kind) {
            status = nQOBJ100::testing::kStreamWidthMismatch;
            return unchanged;
        }
        return items[mRead++].second;
    }
    std::size_t mRead = 0;
};

TYPED_TEST(AttributeTemplate, SavedUserValueIsReadBackAsRequested) {
    using S = tSamples<TypeParam>;
    tStatus2 status;
    tAttribute<TypeParam> saved(kID);
    saved.setUserDesiredValue(S::b(), status);
    tTape tape;
    saved.exportUserDesiredValue(tape, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(tape.items.front(), std::make_pair('I', uint64_t{kID}));
    // Copied before the tape is read, because the reading position is copied too; both copies
    // start at the first item.
    tTape foreign = tape;
    foreign.items.front().second = kID + 1;
    tTape cut = tape;
    // For the list of strings this drops the 2 of ai2, after ai1 and the start of the next string
    // can be read. None of that may reach the attribute.
    cut.items.pop_back();

    tAttribute<TypeParam> restored(kID);
    restored.setDefault(S::a(), status);
    restored.importUserDesiredValue(tape, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(restored.getState(), iAttribute::kStateRequested);
    expectValues(restored, S::b(), S::b());

    // Another attribute's value, or a stream cut short, changes nothing.
    for (auto [stream, code] :
         {std::make_pair(&foreign, nQOBJ100::testing::kAttributeStreamMismatch),
          std::make_pair(&cut, nQOBJ100::testing::kStreamEnded)}) {
        tStatus2 failed;
        tAttribute<TypeParam> untouched(kID);
        untouched.setDefault(S::a(), failed);
        untouched.importUserDesiredValue(*stream, failed);
        EXPECT_EQ(failed.code, code);
        EXPECT_EQ(untouched.getState(), iAttribute::kStateDefault);
        expectValues(untouched, S::a(), S::a());
    }
}

class AttributeInstances : public nQVELRU_TEST::tStandInFixture {};

// Three attributes write to one tape in turn: each puts its ID first and then its value, and
// strings and lists put their count before the elements. Only defaults were set, so the export
// does not need a user-set state.
TEST_F(AttributeInstances, SavedForms) {
    tStatus2 status;
    tTape tape;
    tAttribute<double> rate(1);
    rate.setDefault(-2.25, status);
    rate.exportUserDesiredValue(tape, status);
    tAttribute<tText> name(2);
    name.setDefault(u"ai1", status);
    name.exportUserDesiredValue(tape, status);
    tAttribute<tDoubles> list(3);
    list.setDefault({0.5}, status);
    list.exportUserDesiredValue(tape, status);
    // -2.25 is -1.125 times 2, giving sign and exponent 0xC00 and a fraction of 0x2 followed by
    // zeros; 0.5 gives exponent 0x3FE and no fraction.
    const std::vector<std::pair<char, uint64_t>> expected{
        {'I', 1},
        {'L', 0xC002000000000000},  // f64 as its bits
        {'I', 2},
        {'I', 3},
        {'H', u'a'},
        {'H', u'i'},
        {'H', u'1'},  // count and units
        {'I', 3},
        {'I', 1},
        {'L', 0x3FE0000000000000}};
    EXPECT_EQ(tape.items, expected);
}

TEST_F(AttributeInstances, ImportNeverTrustsTheCount) {
    tTape tape;
    // The count claims 4294967295 doubles, about 32 GiB, and two follow. The import has to fail at
    // the third read with the stream's own error instead of asking for storage by the count.
    tape.items = {{'I', kID}, {'I', 0xFFFFFFFF}, {'L', 0}, {'L', 0}};
    tStatus2 status;
    tAttribute<tDoubles> attribute(kID);
    attribute.setDefault({1.0}, status);
    attribute.importUserDesiredValue(tape, status);
    EXPECT_EQ(status.code, nQOBJ100::testing::kStreamEnded);
    EXPECT_EQ(attribute.getUserDesiredValue(), tDoubles{1.0});
}

// NaN does not equal itself, so the same-value rule never holds for it and each set counts as a
// change, also when it is one element of a list.
TEST_F(AttributeInstances, NaNIsNeverTheSameValue) {
    tStatus2 status;
    tAttribute<double> single(kID);
    single.setUserDesiredValue(kNaN, status);
    EXPECT_EQ(single.setUserDesiredValue(kNaN, status), 1u);

    tAttribute<tDoubles> list(kID);
    list.setUserDesiredValue({1.0, kNaN}, status);
    EXPECT_EQ(list.getState(), iAttribute::kStateUserSet);
    EXPECT_EQ(list.setUserDesiredValue({1.0, kNaN}, status), 1u);
    EXPECT_TRUE(list.setCoercedValue({1.0, kNaN}, status));
    EXPECT_EQ(status.code, 0);
}

TEST_F(AttributeInstances, StringsDifferingOnlyInCaseAreTheSame) {
    tStatus2 status;
    tAttribute<tText> terminal(kID);
    terminal.setUserDesiredValue(u"PFI0", status);
    // The new spelling is not a change, so the old one stays stored, for the coerced value and the
    // user value alike.
    EXPECT_FALSE(terminal.setCoercedValue(u"pfi0", status));
    EXPECT_EQ(terminal.peekCoercedValue().str(), u"PFI0");
    EXPECT_EQ(terminal.setUserDesiredValue(u"Pfi0", status), 0u);
    EXPECT_EQ(terminal.getUserDesiredValue().str(), u"PFI0");

    tAttribute<tTexts> channels(kID);
    channels.setUserDesiredValue({u"Dev1/ai0", u"Dev1/ai1"}, status);
    EXPECT_EQ(channels.setUserDesiredValue({u"dev1/AI0", u"DEV1/ai1"}, status), 0u);
    EXPECT_TRUE(channels.setCoercedValue({u"dev1/ai0"}, status));
    EXPECT_EQ(status.code, 0);
}

TEST_F(AttributeInstances, UserChangesGoThroughTheRange) {
    static const char16_t* const kTerminals[] = {u"PFI0", u"PFI1"};
    static const nQEXP200::tDiscreteRangeFlyweight<const char16_t*> kTerminalRange{kTerminals, 2};
    tStatus2 status;
    tAttribute<tText> terminal(kID);
    terminal.setRangeDescription(&kTerminalRange);
    // Description and range are set separately: the range does the coercion, and the attribute
    // hands it its own ID and description, which lastAttributeID and lastDescription read back.
    terminal.setRange(nQEXP200::tRangeFactory::getRangeInstancePtr(kTerminalRange, status));
    terminal.setDefault(u"PFI0", status);

    // Coerced to the range's spelling; the request is kept as asked.
    EXPECT_EQ(terminal.setUserDesiredValue(u"pfi1", status), 1u);
    EXPECT_EQ(terminal.getUserDesiredValue().str(), u"pfi1");
    EXPECT_EQ(terminal.peekCoercedValue().str(), u"PFI1");
    auto* range = nQEXP200::testing::asDiscreteRange(terminal.getRange());
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->lastAttributeID(), kID);
    EXPECT_EQ(range->lastDescription(), &kTerminalRange);

    static const nQEXP200::tContinuousRangeFlyweight<double> kLevels{0.0, 10.0, 0.0};
    tAttribute<double> level(kID);
    level.setRange(nQEXP200::tRangeFactory::getRangeInstancePtr(kLevels, status));
    level.setDefault(5.0, status);
    // NaN is neither below 0 nor above 10, so a range test built only on those two comparisons
    // would let it pass.
    for (double refused : {12.0, -0.5, kNaN}) {
        tStatus2 outside;
        EXPECT_EQ(level.setUserDesiredValue(refused, outside), 0u);
        EXPECT_EQ(outside.code, nQOBJ100::testing::kValueNotInRange);
        EXPECT_EQ(level.getState(), iAttribute::kStateDefault);
        EXPECT_EQ(level.getUserDesiredValue(), 5.0);
    }
    EXPECT_EQ(level.setUserDesiredValue(10.0, status), 1u);
    EXPECT_EQ(status.code, 0);
}

TEST_F(AttributeInstances, StorageFailuresReportTheInstanceLine) {
    tText failedText(u"Dev1/ai0");
    // This string already counts as failed, so copying it into the attribute must be reported
    // although the global allocator works.
    nQSTR100::testing::forceAllocationFailed(failedText);
    struct tCase {
        const char* what;
        std::function<void(tStatus2&)> run;
        uint32_t line;
    };
    const std::vector<tCase> cases{
        {"string value", [&](tStatus2& s) { tAttribute<tText>(kID).setDefault(failedText, s); },
         445},
        {"list of doubles",
         [](tStatus2& s) {
             tAttribute<tDoubles> a(kID);
             const tDoubles value{1.0, 2.0};
             // The value and the attribute are built first, so the allocation that fails is the
             // attribute's copy and not one of the test's own.
             nQVELRU_TEST::tFailNthGlobalAllocation failure(1);
             a.setDefault(value, s);
         },
         503},
        {"element of a list of strings",
         [&](tStatus2& s) {
             // Here the list itself gets its storage and one element has failed, which is reported
             // under 513 and not under the list's 515.
             tAttribute<tTexts>(kID).setDefault({u"ai0", failedText}, s);
         },
         513},
        {"list of strings",
         [](tStatus2& s) {
             tAttribute<tTexts> a(kID);
             const tTexts value{u"ai0"};
             nQVELRU_TEST::tFailNthGlobalAllocation failure(1);
             a.setDefault(value, s);
         },
         515},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tStatus2 status;
        c.run(status);
        EXPECT_EQ(status.code, -50352);
        EXPECT_STREQ(status.getComponent(), "qvelru");
        EXPECT_STREQ(status.getSourceFile(), "tAttribute");
        EXPECT_EQ(status.getLine(), c.line);
    }
}

TEST_F(AttributeInstances, OnlyTheFailedListCopyIsMissing) {
    tStatus2 status;
    tAttribute<tDoubles> attribute(kID);
    const tDoubles value{1.0, 2.0};
    {
        nQVELRU_TEST::tFailNthGlobalAllocation failure(1);  // the default's copy
        attribute.setDefault(value, status);
    }
    EXPECT_TRUE(attribute.getDefaultValue().empty());
    expectValues(attribute, tDoubles{1.0, 2.0}, tDoubles{1.0, 2.0});
    tStatus2 again;
    // The lost copy can still be found later: checkAllocation reports it to a fresh status after
    // allocation works again.
    attribute.checkAllocation(again);
    EXPECT_EQ(again.getLine(), 503u);
}

TEST_F(AttributeInstances, FailedRollBackBecomesTheError) {
    tStatus2 status;
    tAttribute<tDoubles> attribute(kID);
    attribute.setDefault({1.0}, status);
    tCommittal committal;
    committal.failWith = -12345;
    // After the commit fails, the first restoring copy cannot get storage.
    std::unique_ptr<nQVELRU_TEST::tFailNthGlobalAllocation> failure;
    // The failure is armed inside the commit and must last until the roll-back is done, so its
    // owner lives outside the hook.
    committal.afterFailure = [&] {
        failure = std::make_unique<nQVELRU_TEST::tFailNthGlobalAllocation>(1);
    };
    attribute.setCommittalStrategy(&committal);
    const tDoubles value{2.0, 3.0};
    EXPECT_EQ(attribute.setUserDesiredValue(value, status), 0u);
    failure.reset();
    // The storage error replaces the strategy's -12345, which tells the caller that the old values
    // did not all come back. State and coerced value are still restored, so one lost copy does not
    // end the roll-back.
    EXPECT_EQ(status.code, -50352);
    EXPECT_STREQ(status.getSourceFile(), "tAttribute");
    EXPECT_EQ(status.getLine(), 503u);
    EXPECT_EQ(attribute.getState(), iAttribute::kStateDefault);
    EXPECT_EQ(attribute.peekCoercedValue(), tDoubles{1.0});
}

TEST_F(AttributeInstances, FailedSaveChangesNothing) {
    tStatus2 status;
    tAttribute<tDoubles> attribute(kID);
    attribute.setDefault({1.0}, status);
    tCommittal committal;
    attribute.setCommittalStrategy(&committal);
    const tDoubles value{2.0};
    {
        nQVELRU_TEST::tFailNthGlobalAllocation failure(1);  // the saved user-desired value
        EXPECT_EQ(attribute.setUserDesiredValue(value, status), 0u);
    }
    EXPECT_EQ(status.code, -50352);
    EXPECT_EQ(status.getLine(), 503u);
    // The old value is saved before the strategy is asked. Without a saved value there would be
    // nothing to roll back to, so the change ends with no call made.
    EXPECT_EQ(committal.calls, 0);
    EXPECT_EQ(attribute.getState(), iAttribute::kStateDefault);
    expectValues(attribute, tDoubles{1.0}, tDoubles{1.0});
}

TEST_F(AttributeInstances, EnumerationAttributesHaveTheirOwnClass) {
    nQEXP200::tAttributeEnum<nQATTR100::tEdge> edge(kID);
    nQOBJ100::tObject* object = &edge;
    // The casts follow the class, not the stored type: tEdge and tSlope attributes both hold an
    // int32_t, but one is not the other. The int32_t attribute and tAttributeBase are bases of
    // both, so they match.
    EXPECT_EQ(nQOBJ100::checkedCast<nQEXP200::tAttributeEnum<nQATTR100::tEdge>>(object), &edge);
    EXPECT_EQ(nQOBJ100::checkedCast<nQEXP200::tAttributeEnum<nQATTR100::tSlope>>(object), nullptr);
    EXPECT_EQ(nQOBJ100::checkedCast<tAttribute<int32_t>>(object), &edge);
    EXPECT_EQ(nQOBJ100::checkedCast<nQEXP200::tAttributeBase>(object), &edge);
    EXPECT_EQ(nQOBJ100::checkedCast<tAttribute<uint32_t>>(object), nullptr);

    // The set holds addresses, so two classes sharing one word would collapse into one element.
    // The 40 expected are the word of the plain int32_t attribute and 39 for the enumerations;
    // adding an enumeration to the macro's list raises the number.
    std::set<const void*> words{&tAttribute<int32_t>::kClassIDWord};
#define QVELRU_ADD_WORD(E) words.insert(&nQEXP200::tAttributeEnum<nQATTR100::E>::kClassIDWord);
    QEXP_FOR_EACH_ATTRIBUTE_ENUMERATION(QVELRU_ADD_WORD)
#undef QVELRU_ADD_WORD
    EXPECT_EQ(words.size(), 40u);

    tStatus2 status;
    edge.setDefault(10171, status);
    EXPECT_EQ(edge.setUserDesiredValue(10280, status), 1u);
    EXPECT_EQ(edge.peekCoercedValue(), 10280);
}

}  // namespace

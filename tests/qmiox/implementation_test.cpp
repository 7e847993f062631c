// The default-setting functions of the per-model and accessory initializers, the range
// initializer factory and the load-time completion of unbounded ranges.
#include "qmiox/implementation.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "qexp/tRangeFactory.h"
#include "qexp/testing.h"
#include "qmiox/newAttributeRangeInitializer.h"
#include "qmiox/unboundedRangeFlyweights.h"
#include "qobj/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"

namespace {

using nQEXP200::iAttribute;
using nQEXP200::tAttribute;
using nQSTAT100::tStatus2;
using tText = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
using tTexts = std::vector<tText>;

// Map-backed provider for the setters. A missing id answers null and leaves the status alone, so a
// test can tell an absent attribute from an error. The overload that also takes a text fails the
// test, because a setter reaching it would be asking for more than the id.
class tProvider : public nQEXP200::iAttributeProvider {
  public:
    iAttribute* getAttributePtr(nQATTR100::tAttributeID id, tStatus2&) override {
        // Counted before the lookup, so a miss counts as well as a hit.
        ++asked;
        auto it = attributes.find(id);
        return it == attributes.end() ? nullptr : it->second;
    }
    iAttribute* getAttributePtr(nQATTR100::tAttributeID, const tText&, tStatus2&) override {
        ADD_FAILURE() << "the setters ask by id only";
        return nullptr;
    }
    // Not owned: the tests store addresses of their own local attributes, which must outlive every
    // call made through the provider.
    std::map<nQATTR100::tAttributeID, iAttribute*> attributes;
    // Lets a test show whether a setter reached the provider or returned before asking.
    int asked = 0;
};

// The ranges pair an array with the number of its values. Adding a value here means raising the 2
// in the range as well; a later test expects exactly these two values back.
const int32_t kSigned[] = {10077, 10078};
const nQEXP200::tDiscreteRangeFlyweight<int32_t> kSignedRange{kSigned, 2};
const uint32_t kUnsigned[] = {2, 4};
const nQEXP200::tDiscreteRangeFlyweight<uint32_t> kUnsignedRange{kUnsigned, 2};
// The members are given minimum first, then maximum: 0.1 to 1e6. The defaults set with it, 1.0 and
// 1e3, both lie inside.
const nQEXP200::tContinuousRangeFlyweight<double> kRateRange{0.1, 1e6, 0.0};

// Every setter that finds its attribute, called with the same provider, id and status.
const std::vector<std::pair<const char*, std::function<iAttribute*(tProvider&, tStatus2&)>>>
    kFinders{
        {"U32",
         [](tProvider& p, tStatus2& s) { return nQVELX100::setU32AttributeDefault(p, 1, 7, s); }},
        {"U64",
         [](tProvider& p, tStatus2& s) { return nQVELX100::setU64AttributeDefault(p, 1, 7, s); }},
        {"Double",
         [](tProvider& p, tStatus2& s) {
             return nQVELX100::setDoubleAttributeDefaultAndRange(p, 1, 1.0, kRateRange, s);
         }},
        {"I32",
         [](tProvider& p, tStatus2& s) {
             return nQVELX100::setI32AttributeDefaultAndRange(p, 1, 10077, kSignedRange, s);
         }},
        {"U32Range",
         [](tProvider& p, tStatus2& s) {
             return nQVELX100::setU32AttributeDefaultAndRange(p, 1, 2, kUnsignedRange, s);
         }},
        {"StringList",
         [](tProvider& p, tStatus2& s) {
             return nQVELX100::setStringListAttributeDefault(p, 1, s);
         }},
        {"Terminal",
         [](tProvider& p, tStatus2& s) { return nQVELX100::setTerminalAttributeDefault(p, 1, s); }},
    };

class DefaultSetters : public nQVELRU_TEST::tStandInFixture {};

// Each setter gets a fresh provider and is called twice: once with a warning, which must not stop
// it, and once with an error, which must. Both calls answer null, so only the count of lookups
// tells the two paths apart.
TEST_F(DefaultSetters, ProviderWithoutTheAttributeOrAnErrorChangesNothing) {
    for (const auto& [name, call] : kFinders) {
        SCOPED_TRACE(name);
        tProvider provider;
        tStatus2 warning;
        // A positive code is a warning. The setter goes on to ask the provider, and must neither
        // clear the 5 nor replace it when nothing is found.
        warning.code = 5;
        EXPECT_EQ(call(provider, warning), nullptr);
        EXPECT_EQ(warning.code, 5);
        EXPECT_EQ(provider.asked, 1);

        tStatus2 failed;
        failed.code = -1;
        EXPECT_EQ(call(provider, failed), nullptr);
        EXPECT_EQ(failed.code, -1);
        // Still 1 from the call with the warning: a failed status makes the setter return before
        // the lookup.
        EXPECT_EQ(provider.asked, 1);
    }
}

// One double attribute is offered to every setter that expects another type. Each must answer
// null, report -89000 and write nothing. The attribute is shared by all the passes, so a write by
// one setter shows at once in its state.
TEST_F(DefaultSetters, AttributeOfAnotherValueTypeIsLeftAlone) {
    tAttribute<double> rate(1);
    for (const auto& [name, call] : kFinders) {
        // The name is a plain character pointer; making it a std::string compares the text and not
        // the addresses. This setter is left out because the attribute has just the type it wants.
        if (std::string(name) == "Double") continue;
        SCOPED_TRACE(name);
        tProvider provider;
        provider.attributes[1] = &rate;
        tStatus2 status;
        EXPECT_EQ(call(provider, status), nullptr);
        EXPECT_EQ(status.code, -89000);
        EXPECT_EQ(rate.getState(), iAttribute::kStateUnset);
    }
}

TEST_F(DefaultSetters, NumericDefaultsReplaceAUserValue) {
    tStatus2 status;
    tAttribute<uint32_t> count(1);
    tAttribute<uint64_t> size(2);
    nQEXP200::tAttributeEnum<nQATTR100::tEdge> edge(3);
    // A user value and a change word are planted first, so the checks below prove that the default
    // replaces both and do not merely find the initial state.
    count.setUserDesiredValue(99, status);
    count.setChangeWord(1);
    tProvider provider;
    provider.attributes = {{1, &count}, {2, &size}, {3, &edge}};

    // 4000000000 fits 32 unsigned bits but exceeds the signed maximum of 2147483647, so a detour
    // through a signed integer that changed the value would be seen.
    EXPECT_EQ(nQVELX100::setU32AttributeDefault(provider, 1, 4000000000u, status), &count);
    EXPECT_EQ(count.getState(), iAttribute::kStateDefault);
    EXPECT_EQ(count.getChangeWord(), 0);
    EXPECT_EQ(count.getDefaultValue(), 4000000000u);
    EXPECT_EQ(count.getUserDesiredValue(), 4000000000u);
    EXPECT_EQ(count.peekCoercedValue(), 4000000000u);

    // An enumeration attribute takes the same 32 bits.
    EXPECT_EQ(nQVELX100::setU32AttributeDefault(provider, 3, 0xFFFFFFFF, status), &edge);
    // All 32 bits set read as a signed two's complement number give -1; the enumeration keeps the
    // bits, not the unsigned value 4294967295.
    EXPECT_EQ(edge.peekCoercedValue(), -1);
    EXPECT_EQ(edge.getState(), iAttribute::kStateDefault);

    // 2 to the 40th has nothing in its low 32 bits, so a cut to 32 bits would store 0.
    EXPECT_EQ(nQVELX100::setU64AttributeDefault(provider, 2, uint64_t{1} << 40, status), &size);
    EXPECT_EQ(size.getUserDesiredValue(), uint64_t{1} << 40);
    // The setter without a range leaves the attribute without one; only the AndRange setters
    // attach a range.
    EXPECT_EQ(size.getRange(), nullptr);
    EXPECT_EQ(status.code, 0);
}

// Three attribute types each get a default together with a range. The attribute must remember the
// very flyweight it was given and use the range object that the factory hands out for it, not a
// private one.
TEST_F(DefaultSetters, DefaultsWithARangeKeepTheFlyweightAndItsSharedRange) {
    tStatus2 status;
    tAttribute<double> rate(1);
    nQEXP200::tAttributeEnum<nQATTR100::tCoupling> coupling(2);
    tAttribute<uint32_t> divisor(3);
    tProvider provider;
    provider.attributes = {{1, &rate}, {2, &coupling}, {3, &divisor}};

    EXPECT_EQ(nQVELX100::setDoubleAttributeDefaultAndRange(provider, 1, 1e3, kRateRange, status),
              &rate);
    EXPECT_EQ(nQVELX100::setI32AttributeDefaultAndRange(provider, 2, 10078, kSignedRange, status),
              &coupling);
    EXPECT_EQ(nQVELX100::setU32AttributeDefaultAndRange(provider, 3, 4, kUnsignedRange, status),
              &divisor);
    ASSERT_EQ(status.code, 0);

    // Addresses are compared, not contents. The attribute refers to the caller's flyweight, so
    // that flyweight has to outlive it; the ones used here are at namespace scope.
    EXPECT_EQ(rate.getRangeDescription(), &kRateRange);
    // The factory is asked again for the same flyweight and must answer the same object, which
    // shows that the range is shared between its users.
    EXPECT_EQ(rate.getRange(), nQEXP200::tRangeFactory::getRangeInstancePtr(kRateRange, status));
    auto* rates = nQEXP200::testing::asContinuousRange(rate.getRange());
    ASSERT_NE(rates, nullptr);
    EXPECT_EQ(rates->getMaximum(), 1e6);
    EXPECT_EQ(rate.peekCoercedValue(), 1e3);

    EXPECT_EQ(coupling.getRangeDescription(), &kSignedRange);
    EXPECT_EQ(nQEXP200::testing::asDiscreteRange(coupling.getRange())->getValues(),
              (std::vector<int32_t>{10077, 10078}));
    EXPECT_EQ(coupling.getState(), iAttribute::kStateDefault);
    EXPECT_EQ(divisor.getRangeDescription(), &kUnsignedRange);
    EXPECT_EQ(nQEXP200::testing::asDiscreteRange(divisor.getRange())->getValues(),
              (std::vector<uint32_t>{2, 4}));

    // The range now guards user changes.
    EXPECT_EQ(divisor.setUserDesiredValue(3, status), 0u);
    EXPECT_EQ(status.code, nQOBJ100::testing::kValueNotInRange);
}

// The state a successful default must leave: the default, the user's value and the coerced value
// all agree, and no change is pending. Checking only one of the values would miss a setter that
// updates the default but keeps an older user value.
template <class T>
void expectAll(const tAttribute<T>& attribute, const T& value) {
    EXPECT_EQ(attribute.getState(), iAttribute::kStateDefault);
    EXPECT_EQ(attribute.getChangeWord(), 0);
    EXPECT_EQ(attribute.getDefaultValue(), value);
    EXPECT_EQ(attribute.getUserDesiredValue(), value);
    EXPECT_EQ(attribute.peekCoercedValue(), value);
}

TEST_F(DefaultSetters, StringDefaults) {
    tStatus2 status;
    tAttribute<tText> name(1);
    name.setUserDesiredValue(u"x", status);
    name.setChangeWord(1);
    nQVELX100::setStringDefault(name, u"Dev1/ai0", status);
    expectAll(name, tText(u"Dev1/ai0"));
    // Comparing the raw string pins the exact spelling, which an equality that ignores case would
    // not.
    EXPECT_EQ(name.getDefaultValue().str(), u"Dev1/ai0");

    tAttribute<tText> terminal(2);
    tAttribute<tTexts> channels(3);
    tProvider provider;
    provider.attributes = {{2, &terminal}, {3, &channels}};
    EXPECT_EQ(nQVELX100::setTerminalAttributeDefault(provider, 2, status), &terminal);
    expectAll(terminal, tText(u"PFI0"));
    EXPECT_EQ(terminal.peekCoercedValue().str(), u"PFI0");
    // One empty name, not an empty list.
    EXPECT_EQ(nQVELX100::setStringListAttributeDefault(provider, 3, status), &channels);
    expectAll(channels, tTexts{tText()});
    EXPECT_EQ(status.code, 0);

    // Both setters without a provider take the failed status too. Neither may write, so the name
    // keeps the text set at the top of this test.
    tStatus2 failed;
    failed.code = -1;
    nQVELX100::setStringDefault(name, u"other", failed);
    nQVELX100::setTerminalDefault(name, failed);
    EXPECT_EQ(name.getDefaultValue().str(), u"Dev1/ai0");
}

// The new value has to be complete before the attribute is touched. If the copy cannot be
// allocated, the setter reports -50352 and the earlier default stays in place.
TEST_F(DefaultSetters, StringDefaultsThatCannotBeBuiltChangeNothing) {
    tStatus2 status;
    tAttribute<tText> name(1);
    // A known earlier default, so that an attribute emptied or half written by the failure would
    // differ from it.
    name.setDefault(u"before", status);
    {
        nQVELRU_TEST::tFailNthGlobalAllocation failure(1);  // the copy of a text too long to inline
        // These 27 characters need a heap block; a short text might be kept inside the string
        // object, and then the injected failure would never be met.
        nQVELX100::setStringDefault(name, u"Dev1/ai0:7 with a long name", status);
    }
    EXPECT_EQ(status.code, -50352);
    // The source position recorded in the status is part of the expectation. Moving the reporting
    // statement in the implementation means updating the number here.
    EXPECT_STREQ(status.getSourceFile(), "implementation");
    EXPECT_EQ(status.getLine(), 59u);
    EXPECT_EQ(name.getDefaultValue().str(), u"before");

    tStatus2 listStatus;
    tAttribute<tTexts> channels(2);
    channels.setDefault({u"ai0"}, listStatus);
    {
        nQVELRU_TEST::tFailNthGlobalAllocation failure(1);  // the list
        nQVELX100::setStringListDefaultToEmpty(channels, listStatus);
    }
    EXPECT_EQ(listStatus.code, -50352);
    EXPECT_STREQ(listStatus.getSourceFile(), "implementation");
    EXPECT_EQ(listStatus.getLine(), 35u);
    // The old one-element list survives whole, with its default state and change word as they
    // were.
    expectAll(channels, tTexts{u"ai0"});
}

// Two brokered classes, one of them a range initializer.
class tInitializer : public nQEXP200::iAttributeRangeInitializer {
  public:
    void initialize(nQEXP200::iAttributeProvider&, tStatus2&) override {}
};
// Can be created like any brokered object but does not implement the initializer interface, so the
// factory finds out only after an instance exists.
class tNotAnInitializer : public nQOBJ100::tObject {};

// Creation callback for the class records below. It makes nothing on a failed status, and answers
// the base pointer because the class deals in objects of any type.
template <class T>
nQOBJ100::tObject* create(int32_t& status) {
    return status < 0 ? nullptr : static_cast<nQOBJ100::tObject*>(new T);
}
// Deletes whatever the status says, so an instance given back on an error path is still released.
void destroy(nQOBJ100::tObject* object, int32_t&) { delete object; }
// Each word holds its own address, which makes the two different from each other without anyone
// having to choose values.
const void* const kInitializerWord = &kInitializerWord;
const void* const kNotAnInitializerWord = &kNotAnInitializerWord;

TEST_F(DefaultSetters, RangeInitializersAreMadeThroughTheirClass) {
    // The class record is a local of the test, so the instance made from it has to be given back
    // before the test ends.
    nQOBJ100::tClassImplementation good("test::tInitializer", &create<tInitializer>, &destroy,
                                        &kInitializerWord,
                                        nQOBJ100::tClassImplementation::kByClassIDOnly);
    nQOBJ100::tClassImplementation other("test::tNotAnInitializer", &create<tNotAnInitializer>,
                                         &destroy, &kNotAnInitializerWord,
                                         nQOBJ100::tClassImplementation::kByClassIDOnly);
    int32_t status = 0;
    nQEXP200::iAttributeRangeInitializer* made =
        nQVELX100::newAttributeRangeInitializer(*good.getClass(), status);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(status, 0);
    // The instance came from the class, so it returns through the class, which calls the matching
    // destroy callback; the count of live instances below relies on it.
    good.getClass()->deleteInstance(made, status);

    // Creation succeeds here and the conversion to the initializer interface fails. The factory
    // must then hand the instance back itself, since the caller gets only null and could not
    // release it.
    EXPECT_EQ(nQVELX100::newAttributeRangeInitializer(*other.getClass(), status), nullptr);
    EXPECT_EQ(status, -89000);
    EXPECT_EQ(nQOBJ100::testing::liveInstances(), 0);  // the stray instance went back

    // Replaces the -89000 left by the call before, so the check below can tell an untouched status
    // from a new error.
    status = -1;
    EXPECT_EQ(nQVELX100::newAttributeRangeInitializer(*good.getClass(), status), nullptr);
    EXPECT_EQ(status, -1);
}

TEST_F(DefaultSetters, UnboundedRangesGetAnInfiniteUpperBound) {
    // One upper bound is 0 and the other 5: both must become infinite, so the old value does not
    // decide whether a range is completed. The lower bound of 1e-7 must stay.
    nQEXP200::tContinuousRangeFlyweight<double> first{1e-7, 0.0, 0.0};
    nQEXP200::tContinuousRangeFlyweight<double> second{1e-7, 5.0, 0.0};
    nQEXP200::tContinuousRangeFlyweight<double>* const list[] = {&first, &second};
    nQVELX100::setUpperBoundsToInfinity(list);
    for (const auto* flyweight : list) {
        EXPECT_EQ(flyweight->minimum, 1e-7);
        EXPECT_EQ(flyweight->maximum, std::numeric_limits<double>::infinity());
    }
    // Those the library completes at load are complete before any test runs.
    for (const auto* flyweight : nQVELX100::unboundedRangeFlyweights())
        EXPECT_EQ(flyweight->maximum, std::numeric_limits<double>::infinity());
}

}  // namespace

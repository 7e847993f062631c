// The walker of the initializer cells, on a synthetic cell with one entry of each value and
// range kind.
#include "qmiox/tAttributeInitializerEntry.h"

#include <gtest/gtest.h>

#include <vector>

#include "qexp/tAttribute.h"
#include "qexp/tRangeFactory.h"
#include "qexp/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/tRecordingAttributeProvider.h"
#include "support/tStandInFixture.h"

namespace {

using nQEXP200::tAttribute;
using nQEXP200::tAttributeEnum;
using nQEXP200::tContinuousRangeFlyweight;
using nQEXP200::tDiscreteRangeFlyweight;
using nQSTAT100::tStatus2;
using nQVELX100::tAttributeInitializerEntry;
using nQVELX100::tEmptyStringList;
using tText = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
using tTextList = std::vector<tText>;

// Runs the initializer walker over a table that pairs attribute IDs with default values and, for
// some, range descriptions, and checks what reaches the attributes. The fixture fills a recording
// provider with unset attributes before each test; the walker looks up an entry's ID there and
// sets the default and the range. The tests then read the attributes back and compare the recorded
// requests to see how far the walk got. A failure of the range factory, of storage or of the
// attribute's class must end the walk at the entry where it occurs.
constexpr uint32_t kU32Values[] = {7, 9};
constexpr tDiscreteRangeFlyweight<uint32_t> kU32Discrete{kU32Values, 2};
constexpr tContinuousRangeFlyweight<uint32_t> kU32Continuous{2, 40, 0};
constexpr int32_t kI32Values[] = {-5, 10280};
constexpr tDiscreteRangeFlyweight<int32_t> kI32Discrete{kI32Values, 2};
// 2 to the 40th does not fit in 32 bits, so a walker that narrowed the value on its way would
// leave 0 and the check on attribute 6 would fail.
constexpr uint64_t kU64Values[] = {uint64_t{1} << 40};
constexpr tDiscreteRangeFlyweight<uint64_t> kU64Discrete{kU64Values, 1};
constexpr tContinuousRangeFlyweight<uint64_t> kU64Continuous{0, 8192, 0};
constexpr tContinuousRangeFlyweight<double> kF64Continuous{0.0, 4294967.295, 0.0};
constexpr double kF64Values[] = {1e7, 2e7};
constexpr tDiscreteRangeFlyweight<double> kF64Discrete{kF64Values, 2};
constexpr const char16_t* kTexts[] = {u"None", u"PXI_Clk10"};
constexpr tDiscreteRangeFlyweight<const char16_t*> kTextDiscrete{kTexts, 2};

// Long enough that the string needs storage of its own.
constexpr const char16_t* kLongText = u"ai/SampleClockTimebase";

constexpr nQATTR100::tAttributeID kAbsentID = 99;

// The type of the literal picks the kind of the entry, hence the spelled-out uint32_t and
// uint64_t; a bare 4 would be an int. The entries with a range hold the address of a descriptor,
// which the tests compare by identity. The absent ID stands in the middle so that the eleven
// entries after it show that the walk goes on.
constexpr tAttributeInitializerEntry kEveryKind[] = {
    {1, uint32_t{4}},
    {2, uint32_t{9}, &kU32Discrete},
    {3, uint32_t{20}, &kU32Continuous},
    {4, -5, &kI32Discrete},
    {kAbsentID, uint32_t{1}},
    {5, uint64_t{3}},
    {6, uint64_t{1} << 40, &kU64Discrete},
    {7, uint64_t{8192}, &kU64Continuous},
    {8, 0.001, &kF64Continuous},
    {9, 1e7, &kF64Discrete},
    {10, u"PFI0"},
    {11, kLongText},
    {12, u"None", &kTextDiscrete},
    {13, tEmptyStringList{}},
    {14, uint32_t{10159}},  // an i32 attribute
    {15, uint32_t{12524}},  // an enumeration attribute
};

// The order must match kEveryKind entry for entry, as the list is compared with the requests as a
// whole. A new entry in the table needs its ID here and an attribute in SetUp.
const std::vector<nQATTR100::tAttributeID> kEveryKindIDs = {1, 2, 3,  4,  kAbsentID, 5,  6,  7,
                                                            8, 9, 10, 11, 12,        13, 14, 15};

// Every test starts from its own provider in which no attribute has been set, so state 3
// afterwards means that the walker did not reach or did not change that attribute.
class AttributeInitializerEntries : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        mProvider.add<tAttribute<uint32_t>>(1);
        mProvider.add<tAttribute<uint32_t>>(2);
        mProvider.add<tAttribute<uint32_t>>(3);
        mProvider.add<tAttributeEnum<nQATTR100::tEdge>>(4);
        mProvider.add<tAttribute<uint64_t>>(5);
        mProvider.add<tAttribute<uint64_t>>(6);
        mProvider.add<tAttribute<uint64_t>>(7);
        mProvider.add<tAttribute<double>>(8);
        mProvider.add<tAttribute<double>>(9);
        mProvider.add<tAttribute<tText>>(10);
        mProvider.add<tAttribute<tText>>(11);
        mProvider.add<tAttribute<tText>>(12);
        mProvider.add<tAttribute<tTextList>>(13);
        // Entry 14 carries a uint32_t while this attribute holds an int32_t; the walker has to
        // accept that pairing for an entry without a range.
        mProvider.add<tAttribute<int32_t>>(14);
        mProvider.add<tAttributeEnum<nQATTR100::tWaitMode>>(15);
    }
    void TearDown() override {
        // The status member outlives TearDown, so it is cleared by hand before the base fixture
        // takes down what it set up.
        mStatus.clear();
        tStandInFixture::TearDown();
    }

    void run() { nQVELX100::initializeAttributes(kEveryKind, mProvider, mStatus); }

    template <class T>
    tAttribute<T>& attribute(nQATTR100::tAttributeID id) {
        // The result is dereferenced untested, so the ID must be one that SetUp added and T must
        // fit its class.
        return *mProvider.find<tAttribute<T>>(id);
    }
    // State 0 with the value in all three.
    template <class T>
    void expectDefault(nQATTR100::tAttributeID id, const T& value) {
        SCOPED_TRACE(id);
        tAttribute<T>& a = attribute<T>(id);
        EXPECT_EQ(a.getState(), 0);
        EXPECT_EQ(a.getChangeWord(), 0);
        EXPECT_EQ(a.getDefaultValue(), value);
        EXPECT_EQ(a.getUserDesiredValue(), value);
        EXPECT_EQ(a.peekCoercedValue(), value);
    }
    // The entry's description and the factory's one range for it.
    template <class T, class tFlyweight>
    void expectRange(nQATTR100::tAttributeID id, const tFlyweight& flyweight) {
        SCOPED_TRACE(id);
        tStatus2 scratch;
        // Compared by address: the attribute has to keep the entry's own descriptor, and the
        // factory has to answer the same instance when asked again for the same descriptor.
        EXPECT_EQ(attribute<T>(id).getRangeDescription(), &flyweight);
        EXPECT_EQ(attribute<T>(id).getRange(),
                  nQEXP200::tRangeFactory::getRangeInstancePtr(flyweight, scratch));
    }
    bool isUnset(nQATTR100::tAttributeID id) {
        return mProvider.find<nQEXP200::tAttributeBase>(id)->getState() == 3;
    }

    nQVELRU_TEST::tRecordingAttributeProvider mProvider;
    tStatus2 mStatus;
};

TEST_F(AttributeInitializerEntries, EveryKindGetsItsDefaultAndRangeAndAnAbsentIDIsSkipped) {
    run();
    EXPECT_EQ(mStatus.code, 0);
    // Equality of the whole list proves one request per entry, in table order, with the absent ID
    // asked for and then passed over without an error.
    EXPECT_EQ(mProvider.requests(), kEveryKindIDs);

    expectDefault<uint32_t>(1, 4);
    EXPECT_EQ(attribute<uint32_t>(1).getRange(), nullptr);
    expectDefault<uint32_t>(2, 9);
    expectRange<uint32_t>(2, kU32Discrete);
    expectDefault<uint32_t>(3, 20);
    expectRange<uint32_t>(3, kU32Continuous);
    expectDefault<int32_t>(4, -5);
    expectRange<int32_t>(4, kI32Discrete);
    expectDefault<uint64_t>(5, 3);
    EXPECT_EQ(attribute<uint64_t>(5).getRange(), nullptr);
    expectDefault<uint64_t>(6, uint64_t{1} << 40);
    expectRange<uint64_t>(6, kU64Discrete);
    expectDefault<uint64_t>(7, 8192);
    expectRange<uint64_t>(7, kU64Continuous);
    expectDefault<double>(8, 0.001);
    expectRange<double>(8, kF64Continuous);
    expectDefault<double>(9, 1e7);
    expectRange<double>(9, kF64Discrete);
    expectDefault<tText>(10, tText(u"PFI0"));
    expectDefault<tText>(11, tText(kLongText));
    EXPECT_EQ(attribute<tText>(11).getRange(), nullptr);
    expectDefault<tText>(12, tText(u"None"));
    expectRange<tText>(12, kTextDiscrete);
    // One empty string, not an empty list.
    expectDefault<tTextList>(13, tTextList{tText()});
    expectDefault<int32_t>(14, 10159);
    expectDefault<int32_t>(15, 12524);
}

TEST_F(AttributeInitializerEntries, AWarningRunsEverythingAndAnErrorTouchesNothing) {
    mStatus.code = 200013;
    run();
    EXPECT_EQ(mStatus.code, 200013);
    for (nQATTR100::tAttributeID id : kEveryKindIDs) {
        if (id == kAbsentID) continue;
        EXPECT_FALSE(isUnset(id)) << id;
    }

    tStatus2 failed;
    failed.code = -200010;
    // This provider has no attributes, but it would still record a request for an unknown ID, so
    // an empty list shows that the walker stopped before its first lookup.
    nQVELRU_TEST::tRecordingAttributeProvider empty;
    nQVELX100::initializeAttributes(kEveryKind, empty, failed);
    EXPECT_EQ(failed.code, -200010);
    EXPECT_TRUE(empty.requests().empty());
}

TEST_F(AttributeInitializerEntries, ASecondRunPutsUserValuesBackToTheirDefaults) {
    run();
    ASSERT_EQ(mStatus.code, 0);
    // Each value must pass the range left by the first run: 7 is the other value of kU32Values and
    // 17.5 lies in 0 to 4294967.295. Attributes 11 and 13 have no range.
    attribute<uint32_t>(2).setUserDesiredValue(7, mStatus);
    attribute<double>(8).setUserDesiredValue(17.5, mStatus);
    attribute<tText>(11).setUserDesiredValue(u"PFI3", mStatus);
    attribute<tTextList>(13).setUserDesiredValue(tTextList{u"PFI1", u"PFI2"}, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    ASSERT_EQ(attribute<double>(8).getState(), 2);

    run();
    EXPECT_EQ(mStatus.code, 0);
    expectDefault<uint32_t>(2, 9);
    expectDefault<double>(8, 0.001);
    expectDefault<tText>(11, tText(kLongText));
    expectDefault<tTextList>(13, tTextList{tText()});
}

TEST_F(AttributeInitializerEntries, AFactoryFailureKeepsTheAnsweredRangeAndStopsTheCell) {
    run();
    ASSERT_EQ(mStatus.code, 0);
    // User values on attributes 3 and 8 tell the two outcomes apart: 3 must go back to its default
    // although its range fails, 8 must keep 17.5.
    attribute<uint32_t>(3).setUserDesiredValue(30, mStatus);
    attribute<double>(8).setUserDesiredValue(17.5, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    mProvider.clearRequests();

    // The second range request is that of entry 3.
    nQEXP200::testing::failNthRangeRequest(2, -200077);
    run();
    EXPECT_EQ(mStatus.code, -200077);
    EXPECT_EQ(mProvider.requests(), (std::vector<nQATTR100::tAttributeID>{1, 2, 3}));
    expectDefault<uint32_t>(3, 20);
    EXPECT_EQ(attribute<uint32_t>(3).getRangeDescription(), &kU32Continuous);
    EXPECT_EQ(attribute<uint32_t>(3).getRange(), nullptr);  // what the factory answered
    // The rest of the cell did not run.
    EXPECT_EQ(attribute<double>(8).getState(), 2);
    EXPECT_EQ(attribute<double>(8).getUserDesiredValue(), 17.5);
}

TEST_F(AttributeInitializerEntries, AFailedStringAllocationStopsTheCellWithAllocationFailed) {
    // The second entry would set attribute 1, so its unset state shows that the walk stopped at
    // the failed one.
    static constexpr tAttributeInitializerEntry kText[] = {{11, kLongText}, {1, uint32_t{4}}};
    static constexpr tAttributeInitializerEntry kList[] = {{13, tEmptyStringList{}},
                                                           {1, uint32_t{4}}};
    const struct {
        const char* name;
        const tAttributeInitializerEntry* entries;
        nQATTR100::tAttributeID id;
        uint32_t line;
    } cases[] = {{"string", kText, 11, 59}, {"string list", kList, 13, 35}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tStatus2 status;
        mProvider.clearRequests();
        {
            // Armed for the call alone, so that the checks after the block can allocate freely.
            nQVELRU_TEST::tFailNthGlobalAllocation failure(1);
            nQVELX100::initializeAttributes(c.entries, 2, mProvider, status);
        }
        EXPECT_EQ(status.code, -50352);
        EXPECT_STREQ(status.getSourceFile(), "implementation");
        EXPECT_EQ(status.getLine(), c.line);
        EXPECT_TRUE(isUnset(c.id));
        EXPECT_TRUE(isUnset(1));
        EXPECT_EQ(mProvider.requests(), (std::vector<nQATTR100::tAttributeID>{c.id}));
        status.clear();
    }
}

TEST_F(AttributeInitializerEntries, AnAttributeOfAnotherKindEndsTheCellWithWrongClass) {
    // The second entry fits attribute 5 and would succeed on its own, so a set attribute 5 could
    // only mean that the walk went on after the mismatch.
    static constexpr tAttributeInitializerEntry kU64OnU32[] = {{1, uint64_t{3}}, {5, uint64_t{3}}};
    // A plain uint32_t entry is accepted by attribute 14, as entry 14 of kEveryKind shows; with a
    // uint32_t range it is not.
    static constexpr tAttributeInitializerEntry kRangedU32OnI32[] = {
        {14, uint32_t{9}, &kU32Discrete}, {5, uint64_t{3}}};
    static constexpr tAttributeInitializerEntry kTextOnList[] = {{13, u"PFI0"}, {5, uint64_t{3}}};
    static constexpr tAttributeInitializerEntry kListOnText[] = {{11, tEmptyStringList{}},
                                                                 {5, uint64_t{3}}};
    static constexpr tAttributeInitializerEntry kF64OnU32[] = {{2, 0.001, &kF64Continuous},
                                                               {5, uint64_t{3}}};
    static constexpr tAttributeInitializerEntry kRangedTextOnList[] = {
        {13, u"None", &kTextDiscrete}, {5, uint64_t{3}}};
    const struct {
        const char* name;
        const tAttributeInitializerEntry* entries;
        nQATTR100::tAttributeID id;
    } cases[] = {
        {"u64 on u32", kU64OnU32, 1},        {"ranged u32 on i32", kRangedU32OnI32, 14},
        {"PFI0 on a list", kTextOnList, 13}, {"list on a string", kListOnText, 11},
        {"f64 on u32", kF64OnU32, 2},        {"ranged string on a list", kRangedTextOnList, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tStatus2 status;
        mProvider.clearRequests();
        nQVELX100::initializeAttributes(c.entries, 2, mProvider, status);
        EXPECT_EQ(status.code, -89000);
        EXPECT_TRUE(isUnset(c.id));
        EXPECT_TRUE(isUnset(5));
        // The ID is asked for before the class is tested, so the mismatched entry is recorded and
        // the next one is not.
        EXPECT_EQ(mProvider.requests(), (std::vector<nQATTR100::tAttributeID>{c.id}));
    }
}

}  // namespace

// The per-model initializer table, and its AI device and AI timing columns run on the experts'
// own providers and on a provider that holds every id.
#include "qmiox/tModelAttributeInitializerTable.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qexp/tAttribute.h"
#include "qexp/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tAIDeviceExpertAttributeHash.h"
#include "qmiox/tMIOAttributeMap.h"
#include "qmiox/tTimingExpert.h"
#include "qmiox/tTimingExpertAttributeProvider.h"
#include "support/globalAllocationFailure.h"
#include "support/tRecordingAttributeProvider.h"
#include "support/tRouteTestFixture.h"
#include "support/tStandInFixture.h"
#include "support/tTimingTestFixture.h"

namespace {

using nQEXP200::iAttribute;
using nQEXP200::tAttribute;
using nQEXP200::tAttributeEnum;
using nQSTAT100::tStatus2;
using nQVELRLP100::kDeviceModelTable;
using nQVELRLP100::tDeviceModelRecord;
using nQVELX100::kModelAttributeInitializerTable;
using tText = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
using tTextList = std::vector<tText>;

// Returning std::string makes later comparisons such as name == "PCI-Z880" compare characters;
// with the record's raw pointer they would compare addresses.
std::string modelName(const tDeviceModelRecord* model) { return model->modelName; }

// Splits the models in two by timing engine: the ZORA tag means older, and whatever other tag a
// record carries counts as newer. The expectations for the timing column branch on this result.
bool isOlder(const tDeviceModelRecord* model) {
    return model->engineTag == nQVELRLP100::kEngineTagZORA;
}

// The attribute's state and its three values.
template <class T>
void expectDefault(iAttribute* found, const T& value) {
    // The cast goes through tObject and gives null when the attribute holds another value type.
    // Enum attributes are checked with T = int32_t, so they must be castable to
    // tAttribute<int32_t>. A failed ASSERT leaves just this helper, and the calling test runs on.
    auto* attribute = nQOBJ100::checkedCast<tAttribute<T>>(static_cast<nQOBJ100::tObject*>(found));
    ASSERT_NE(attribute, nullptr);
    // State 0 is what a finished initializer leaves. The tests below also meet state 2, after a
    // user value was set, and state 3, on attributes that no initializer reached.
    EXPECT_EQ(attribute->getState(), 0);
    EXPECT_EQ(attribute->getDefaultValue(), value);
    EXPECT_EQ(attribute->getUserDesiredValue(), value);
    EXPECT_EQ(attribute->peekCoercedValue(), value);
}

template <class T>
tAttribute<T>& as(iAttribute* found) {
    // The cast result is dereferenced without a check, so callers may ask only for an id that is
    // present and for its exact value type.
    return *nQOBJ100::checkedCast<tAttribute<T>>(static_cast<nQOBJ100::tObject*>(found));
}

template <class T>
std::vector<T> discreteValues(iAttribute* found) {
    // A missing or continuous range comes back as an empty vector, which fails the comparison with
    // a non-empty list instead of crashing. The order of the values counts too, because the
    // vectors are compared element by element.
    auto* range = nQEXP200::testing::asDiscreteRange(as<T>(found).getRange());
    return range != nullptr ? range->getValues() : std::vector<T>{};
}

template <class T>
std::pair<T, T> bounds(iAttribute* found) {
    // The fallback pair is {0, 0}. Each expected pair in these tests has a maximum other than
    // zero, so a missing or discrete range cannot pass as a match.
    auto* range = nQEXP200::testing::asContinuousRange(as<T>(found).getRange());
    return range != nullptr ? std::pair<T, T>{range->getMinimum(), range->getMaximum()}
                            : std::pair<T, T>{};
}

// ---- the table ----------------------------------------------------------------------------

class ModelAttributeInitializerTable : public nQVELRU_TEST::tStandInFixture {};

TEST_F(ModelAttributeInitializerTable, HasOneRowPerDeviceModelInTheSameOrder) {
    // The loop indexes both tables with one row number, so unequal sizes have to stop the test
    // here.
    ASSERT_EQ(std::size(kModelAttributeInitializerTable), std::size(kDeviceModelTable));
    for (std::size_t row = 0; row < std::size(kDeviceModelTable); ++row) {
        const tDeviceModelRecord& record = *kDeviceModelTable[row];
        SCOPED_TRACE(record.modelName);
        EXPECT_EQ(kModelAttributeInitializerTable[row].productId, record.productId);
        // This compares addresses: the lookup must hand back the row's own cell array, and an
        // equal copy would not do.
        EXPECT_EQ(nQVELX100::findModelAttributeInitializers(record),
                  kModelAttributeInitializerTable[row].initializers);
        const auto* cells = kModelAttributeInitializerTable[row].initializers;
        EXPECT_NE(cells[nQVELX100::kAIDevice], nullptr);
        EXPECT_NE(cells[nQVELX100::kAITiming], nullptr);
        // Cells 6, 7 and 8 are null in each row, so code that walks the columns has to test a cell
        // before calling it.
        for (int empty : {6, 7, 8}) EXPECT_EQ(cells[empty], nullptr) << empty;
    }
    // The loop only compares the two tables with each other and would accept the same mistake in
    // both. These fixed rows, ids and function addresses tie the order down.
    EXPECT_EQ(kModelAttributeInitializerTable[9].productId, 0x5a50u);
    EXPECT_EQ(kModelAttributeInitializerTable[17].productId, 0x5c60u);
    EXPECT_EQ(kModelAttributeInitializerTable[0].initializers[nQVELX100::kAIDevice],
              &nQVELX100::initPCIZ820AIDeviceAttributes);
    EXPECT_EQ(kModelAttributeInitializerTable[17].initializers[nQVELX100::kAITiming],
              &nQVELX100::initPXIeZ866AITimingAttributes);
}

TEST_F(ModelAttributeInitializerTable, AProductIDOutsideTheTableHasNoRow) {
    // A copy of a real record with nothing but the product id changed shows that the id alone
    // decides the lookup.
    tDeviceModelRecord unknown = *kDeviceModelTable[0];
    // The values cover both ends of the 32-bit range, a gap between two known ids (0x5a12 follows
    // 0x5a11, and the next is 0x5a20) and the id just past 0x5c60.
    for (uint32_t productId : {0u, 0x5a12u, 0x5c61u, 0xFFFFFFFFu}) {
        unknown.productId = productId;
        EXPECT_EQ(nQVELX100::findModelAttributeInitializers(unknown), nullptr) << productId;
    }
}

// ---- column 0 on the AI device expert's attribute map --------------------------------------

class AIDeviceColumn : public nQVELRU_TEST::tStandInFixture,
                       public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        // The map needs its hash and facade before it can take attributes, so initialize comes
        // ahead of the registrations. The attributes are registered by reference, which lets the
        // tests read the members directly after a cell has worked through the map.
        mMap.initialize(nQVELX100::tAIDeviceExpertAttributeHash::getInstance(), &mFacade, mStatus);
        for (nQEXP200::tAttributeBase* attribute : std::initializer_list<nQEXP200::tAttributeBase*>{
                 &m6252, &m8970, &m8903, &m4625, &m8754, &m8880, &m8985})
            mMap.registerAttribute(*attribute, mStatus);
        ASSERT_EQ(mStatus.code, 0);
    }
    // Looks the cell up afresh from the parameter's record and runs it on the same map and status.
    // A test may call it more than once; the ASSERT ends only this helper.
    void run() {
        const auto* cells = nQVELX100::findModelAttributeInitializers(*GetParam());
        ASSERT_NE(cells, nullptr);
        cells[nQVELX100::kAIDevice](mMap, mStatus);
    }

    // mMap is given the address of mFacade, so mFacade is declared first and destroyed after it.
    nQEXP200::testing::tTaskFacade mFacade;
    nQVELX100::tMIOAttributeMap mMap;
    tStatus2 mStatus;
    tAttribute<uint64_t> m6252{6252};
    tAttribute<uint64_t> m8970{8970};
    tAttribute<uint32_t> m8903{8903};
    tAttributeEnum<nQATTR100::tOverwriteMode> m4625{4625};
    tAttributeEnum<nQATTR100::tWaitMode> m8754{8754};
    tAttribute<double> m8880{8880};
    tAttribute<uint32_t> m8985{8985};
};

TEST_P(AIDeviceColumn, SetsTheHeldAttributesAndSkipsTheOthersCleanly) {
    // The ids the AI device expert does not hold are not in its map.
    for (nQATTR100::tAttributeID id : {10726u, 10727u, 10902u, 10903u, 10904u, 10905u})
        EXPECT_EQ(mMap.getAttributePtr(id, mStatus), nullptr) << id;
    // The misses above went through the same mStatus that is expected to be 0 after this call, so
    // neither a failed lookup nor an id the cell asks for in vain may leave an error behind.
    run();
    EXPECT_EQ(mStatus.code, 0);

    expectDefault<uint64_t>(&m6252, 0);
    // A null range means the cell installs no limits for this id, and 8985 below is the same. The
    // default of 8970 is left to the next test because it differs by model.
    EXPECT_EQ(m6252.getRange(), nullptr);
    expectDefault<uint32_t>(&m8903, 1);
    EXPECT_EQ(discreteValues<uint32_t>(&m8903), (std::vector<uint32_t>{1}));
    expectDefault<int32_t>(&m4625, 10159);
    EXPECT_EQ(discreteValues<int32_t>(&m4625), (std::vector<int32_t>{10252, 10159}));
    expectDefault<int32_t>(&m8754, 12524);
    EXPECT_EQ(discreteValues<int32_t>(&m8754), (std::vector<int32_t>{12523, 12524, 12525, 12547}));
    expectDefault<double>(&m8880, 0.001);
    // The doubles are compared exactly, so the table's upper bound must be the same double as this
    // literal.
    EXPECT_EQ(bounds<double>(&m8880), (std::pair<double, double>{0.0, 4294967.295}));
    expectDefault<uint32_t>(&m8985, 0);
    EXPECT_EQ(m8985.getRange(), nullptr);
}

TEST_P(AIDeviceColumn, TheSampleLimitIsTheModels) {
    // Models are looked up with at(), which throws for a name that is not listed. A model added to
    // the device table therefore fails here until it gets an entry.
    static const std::map<std::string, uint64_t> kLimit = {
        {"PCI-Z820", 8192},     {"PCI-Z822", 8192},     {"PCI-Z840", 33554432},
        {"PCI-Z850", 33554432}, {"PCI-Z862", 16777216}, {"PCI-Z864", 33554432},
        {"PCI-Z872", 16777216}, {"PCI-Z874", 33554432}, {"PCI-Z880", 2040},
        {"PCI-Z890", 8190},     {"PXI-Z840", 33554432}, {"PXI-Z850", 33554432},
        {"PXI-Z862", 16777216}, {"PXI-Z864", 33554432}, {"PXI-Z872", 16777216},
        {"PXI-Z874", 33554432}, {"PXI-Z880", 2040},     {"PXIe-Z866", 16382},
    };
    run();
    ASSERT_EQ(mStatus.code, 0);
    const uint64_t limit = kLimit.at(modelName(GetParam()));
    // One number serves as both the default and the upper bound. For PCI-Z880 the default is 2040
    // and the range runs from 0 to 2040, so the default sits at the top of its range.
    expectDefault<uint64_t>(&m8970, limit);
    EXPECT_EQ(bounds<uint64_t>(&m8970), (std::pair<uint64_t, uint64_t>{0, limit}));
}

TEST_P(AIDeviceColumn, ASecondRunPutsUserValuesBack) {
    run();
    ASSERT_EQ(mStatus.code, 0);
    // Both user values lie inside the ranges set by the first run: 12547 is in the discrete list,
    // and 2.5 is between 0 and 4294967.295.
    m8754.setUserDesiredValue(12547, mStatus);
    m8880.setUserDesiredValue(2.5, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    // State 2 proves that the user value took hold. Without this check the second run might have
    // nothing to undo and the test would still pass.
    ASSERT_EQ(m8880.getState(), 2);
    run();
    EXPECT_EQ(mStatus.code, 0);
    expectDefault<int32_t>(&m8754, 12524);
    expectDefault<double>(&m8880, 0.001);
}

// The parameters are the table's own record pointers, so a new row is tested without a change
// here. boardName has to give each record a distinct name, as the test names are built from it.
INSTANTIATE_TEST_SUITE_P(AllBoards, AIDeviceColumn, ::testing::ValuesIn(kDeviceModelTable),
                         nQVELRU_TEST::boardName);

// ---- column 1 -----------------------------------------------------------------------------

// The attribute types of the AI timing expert and its parts, by id.
template <class E>
using tEnum = tAttributeEnum<E>;
// Fills the provider with the ids of both timing engines, 74 in all. Each cell therefore finds
// whatever it asks for, and the ids it leaves alone stay in state 3, where the tests can see them.
void addAITimingAttributes(nQVELRU_TEST::tRecordingAttributeProvider& provider) {
    for (nQATTR100::tAttributeID id :
         {4931, 4886, 4872, 5127, 5016, 5120, 5172, 5156, 5158, 4985, 4976, 4979, 6226})
        provider.add<tAttribute<tText>>(id);
    for (nQATTR100::tAttributeID id : {5719, 8814, 1412, 1424, 5731})
        provider.add<tAttribute<tTextList>>(id);
    for (nQATTR100::tAttributeID id : {5269, 4885, 4867, 4932, 8904, 6230, 5014, 5013, 5123, 5122,
                                       5154, 5153, 5161, 5160, 4969, 4968, 4982, 4981, 9556})
        provider.add<tAttribute<double>>(id);
    for (nQATTR100::tAttributeID id : {4869, 6379, 8941, 8942, 5189, 10592, 8784})
        provider.add<tAttribute<uint32_t>>(id);
    for (nQATTR100::tAttributeID id : {4880, 8980}) provider.add<tAttribute<uint64_t>>(id);
    for (nQATTR100::tAttributeID id : {5011, 5145, 4966, 10911, 10910})
        provider.add<tAttribute<int32_t>>(id);
    // Enum attributes are added under their own enum types but read back as int32_t by
    // expectDefault and discreteValues.
    for (nQATTR100::tAttributeID id : {6380, 4865, 5124, 5168})
        provider.add<tEnum<nQATTR100::tEdge>>(id);
    for (nQATTR100::tAttributeID id : {8755, 8756, 8757, 6231, 8758, 8759})
        provider.add<tEnum<nQATTR100::tCoupling>>(id);
    for (nQATTR100::tAttributeID id : {5015, 5155}) provider.add<tEnum<nQATTR100::tSlope>>(id);
    for (nQATTR100::tAttributeID id : {5121, 5159})
        provider.add<tEnum<nQATTR100::tWindowTriggerCondition1>>(id);
    provider.add<tEnum<nQATTR100::tWaitMode>>(8943);
    provider.add<tEnum<nQATTR100::tDigitalWidthUnits>>(6344);
    provider.add<tEnum<nQATTR100::tLevel>>(4992);
    provider.add<tEnum<nQATTR100::tActiveLevel>>(4977);
    provider.add<tEnum<nQATTR100::tWindowTriggerCondition2>>(4980);
    provider.add<tEnum<nQATTR100::tAcquisitionType>>(4864);
    provider.add<tEnum<nQATTR100::tSampleTimingType>>(4935);
    provider.add<tEnum<nQATTR100::tExportAction>>(6251);
    provider.add<tEnum<nQATTR100::tSignal>>(8783);
}

// Takes the provider by its interface, so the same cell runs on the recording provider and on the
// adapter around a real timing expert. When a model has no row, the ASSERT returns early and
// status keeps the value it came with.
void runAITimingCell(const tDeviceModelRecord* model, nQEXP200::iAttributeProvider& provider,
                     tStatus2& status) {
    const auto* cells = nQVELX100::findModelAttributeInitializers(*model);
    ASSERT_NE(cells, nullptr);
    cells[nQVELX100::kAITiming](provider, status);
}

class AITimingColumn : public nQVELRU_TEST::tStandInFixture,
                       public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        // The attributes must be in place before the cell runs, since it looks them up by id. Each
        // test then starts from a new provider after exactly one run.
        addAITimingAttributes(mProvider);
        runAITimingCell(GetParam(), mProvider, mStatus);
    }
    iAttribute* at(nQATTR100::tAttributeID id) { return mProvider.find<iAttribute>(id); }

    nQVELRU_TEST::tRecordingAttributeProvider mProvider;
    tStatus2 mStatus;
};

TEST_P(AITimingColumn, EveryEntryFindsAnAttributeOfItsKind) {
    EXPECT_EQ(mStatus.code, 0);
    const auto& requests = mProvider.requests();
    // Of the 74 held ids, four belong to the older head (4931, 5269, 4869, 5719) and three to the
    // newer one (4886, 4885, 8814). The other 67 are shared, which gives 67 + 4 = 71 and 67 + 3 =
    // 70.
    ASSERT_EQ(requests.size(), isOlder(GetParam()) ? 71u : 70u);
    for (nQATTR100::tAttributeID id : requests) {
        SCOPED_TRACE(id);
        // An id that was never added comes back null, so this check has to stop the test before
        // the next line reads its state.
        ASSERT_NE(at(id), nullptr);
        EXPECT_EQ(mProvider.find<nQEXP200::tAttributeBase>(id)->getState(), 0);
    }
    // Every attribute of the timing expert is named once.
    EXPECT_EQ(std::set<nQATTR100::tAttributeID>(requests.begin(), requests.end()).size(),
              requests.size());
}

TEST_P(AITimingColumn, TheHeadFollowsTheTimingEngine) {
    // Requests are kept in the order the cell made them, so comparing the first few pins down the
    // order of the entries as well as their ids.
    const auto& requests = mProvider.requests();
    if (isOlder(GetParam())) {
        ASSERT_EQ(std::vector<nQATTR100::tAttributeID>(requests.begin(), requests.begin() + 5),
                  (std::vector<nQATTR100::tAttributeID>{4931, 5269, 4869, 5719, 6379}));
        expectDefault<tText>(at(4931), tText(u"20MHzTimebase"));
        expectDefault<double>(at(5269), 2e7);
        EXPECT_EQ(bounds<double>(at(5269)), (std::pair<double, double>{0.0, 2e7}));
        expectDefault<uint32_t>(at(4869), 1);
        EXPECT_EQ(discreteValues<uint32_t>(at(4869)), (std::vector<uint32_t>{1, 200}));
        // The expected value is a list with one default-built text in it, which is not equal to an
        // empty list.
        expectDefault<tTextList>(at(5719), tTextList{tText()});
        // 8814 opens the newer head's text list and is held by the provider, so state 3 shows that
        // the older cell passed it over. The other branch checks 4931 in the same way.
        EXPECT_EQ(as<tTextList>(at(8814)).getState(), 3);
    } else {
        ASSERT_EQ(std::vector<nQATTR100::tAttributeID>(requests.begin(), requests.begin() + 4),
                  (std::vector<nQATTR100::tAttributeID>{4886, 4885, 8814, 6379}));
        expectDefault<tText>(at(4886), tText(u"None"));
        expectDefault<double>(at(4885), 1e7);
        EXPECT_EQ(discreteValues<double>(at(4885)), (std::vector<double>{1e7, 2e7}));
        expectDefault<tTextList>(at(8814), tTextList{tText()});
        EXPECT_EQ(as<tText>(at(4931)).getState(), 3);
    }
    // Both heads lead into the same tail, which ends with 8980.
    EXPECT_EQ(requests.back(), 8980u);
}

TEST_P(AITimingColumn, PerModelRanges) {
    using tIDs = std::vector<int32_t>;
    const std::string name = modelName(GetParam());
    const bool older = isOlder(GetParam());
    // The limits are 2 to the power 24 for the older engine and the largest 32-bit value, 2 to the
    // power 32 less 1, for the newer one. Both divisors start at 2.
    const uint32_t divisorLimit = older ? 16777216 : 4294967295;
    for (nQATTR100::tAttributeID id : {6379u, 5189u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(bounds<uint32_t>(at(id)), (std::pair<uint32_t, uint32_t>{2, divisorLimit}));
    }
    expectDefault<tText>(at(4872), tText(older ? u"MasterTimebase" : u"20MHzTimebase"));

    // These three models have the short trigger list, but only the two Z880 boards have the short
    // pause list. PCI-Z890 is left out of that second test.
    const bool z880OrZ890 = name == "PCI-Z880" || name == "PXI-Z880" || name == "PCI-Z890";
    const tIDs triggers = z880OrZ890 ? tIDs{10150, 10230} : tIDs{10099, 10103, 10150, 10230};
    EXPECT_EQ(discreteValues<int32_t>(at(5011)), triggers);
    EXPECT_EQ(discreteValues<int32_t>(at(5145)), triggers);
    tIDs pause = {10101, 10103, 10152, 10230};
    if (name == "PCI-Z880" || name == "PXI-Z880") pause = {10152, 10230};
    // Comes last so that a newer model ends with the single value, whichever pause list was chosen
    // before.
    if (!older) pause = {10230};
    EXPECT_EQ(discreteValues<int32_t>(at(4966)), pause);

    const uint32_t generation = GetParam()->generationTag;
    // Two generations offer a second coupling, 10045. The default is 10050 on each model, so only
    // the range tells them apart.
    const bool couplingChoice =
        generation == nQVELRLP100::makeTag(" yld") || generation == nQVELRLP100::makeTag(" ylp");
    for (nQATTR100::tAttributeID id : {8755u, 8756u, 8757u, 6231u, 8758u, 8759u}) {
        SCOPED_TRACE(id);
        expectDefault<int32_t>(at(id), 10050);
        const tIDs couplings = couplingChoice ? tIDs{10045, 10050} : tIDs{10050};
        EXPECT_EQ(discreteValues<int32_t>(at(id)), couplings);
    }

    static const std::map<std::string, uint32_t> k10592 = {
        {"PCI-Z820", 3}, {"PCI-Z822", 3}, {"PCI-Z840", 2}, {"PXI-Z840", 2}};
    // A name missing from this map is expected to give 0, unlike the sample limits above, where a
    // missing name is an error.
    expectDefault<uint32_t>(at(10592), k10592.count(name) ? k10592.at(name) : 0);
}

TEST_P(AITimingColumn, TheSharedEntriesAreTheSameOnEveryModel) {
    expectDefault<double>(at(4867), 2e7);
    // DBL_MIN is the smallest positive normal double, so the range leaves out zero and negative
    // values.
    EXPECT_EQ(bounds<double>(at(4867)), (std::pair<double, double>{DBL_MIN, 2e7}));
    expectDefault<double>(at(4932), 1000);
    EXPECT_EQ(bounds<double>(at(4932)), (std::pair<double, double>{DBL_MIN, 1e7}));
    // The lower bound is -DBL_MAX because DBL_MIN is a tiny positive number and would cut off the
    // whole negative side.
    EXPECT_EQ(bounds<double>(at(6230)), (std::pair<double, double>{-DBL_MAX, DBL_MAX}));
    expectDefault<double>(at(6230), 2);
    expectDefault<int32_t>(at(6344), 10304);
    EXPECT_EQ(discreteValues<int32_t>(at(6344)), (std::vector<int32_t>{10286, 10364, 10304}));
    expectDefault<tText>(at(5127), tText(u"PFI0"));
    expectDefault<tText>(at(5172), tText(u"PFI1"));
    expectDefault<tText>(at(4985), tText(u"PFI1"));
    expectDefault<int32_t>(at(4992), 10192);
    expectDefault<int32_t>(at(4980), 10199);
    EXPECT_EQ(discreteValues<int32_t>(at(4980)), (std::vector<int32_t>{10199, 10251}));
    expectDefault<int32_t>(at(4864), 10123);
    EXPECT_EQ(discreteValues<int32_t>(at(4864)), (std::vector<int32_t>{10178, 10123, 12522}));
    expectDefault<uint64_t>(at(4880), 1000);
    expectDefault<tText>(at(6226), tText(u"ai/SampleClockTimebase"));
    EXPECT_EQ(discreteValues<int32_t>(at(6251)), (std::vector<int32_t>{10265}));
    expectDefault<tTextList>(at(1412), tTextList{tText()});
    // The default is the largest uint32_t, and no range is set beside it.
    expectDefault<uint32_t>(at(8784), 4294967295u);
    EXPECT_EQ(as<uint32_t>(at(8784)).getRange(), nullptr);
    expectDefault<int32_t>(at(8783), 12530);
    EXPECT_EQ(bounds<double>(at(9556)), (std::pair<double, double>{0.0, 1e6}));
    expectDefault<uint64_t>(at(8980), 0);
}

INSTANTIATE_TEST_SUITE_P(AllBoards, AITimingColumn, ::testing::ValuesIn(kDeviceModelTable),
                         nQVELRU_TEST::boardName);

// Each allocation of a run made to fail in turn: the cell ends with -50352 and nothing escapes,
// until the run that needs no more allocations succeeds.
TEST_F(ModelAttributeInitializerTable, AFailedAllocationEndsAnAITimingCellWithAllocationFailed) {
    for (const tDeviceModelRecord* model : {kDeviceModelTable[0], kDeviceModelTable[9]}) {
        SCOPED_TRACE(model->modelName);
        // The nth allocation fails in round n. A cell that makes 3 allocations fails for n = 1, 2
        // and 3, then succeeds for n = 4 and ends the loop. The bound of 1000 stops a cell that
        // never succeeds from looping for ever.
        for (uint64_t n = 1;; ++n) {
            ASSERT_LT(n, 1000u);
            nQVELRU_TEST::tRecordingAttributeProvider provider;
            addAITimingAttributes(provider);
            tStatus2 status;
            {
                // The provider is filled before this object exists, so its own allocations are not
                // counted. The inner scope ends the injection before the checks below, which
                // allocate memory themselves.
                nQVELRU_TEST::tFailNthGlobalAllocation failure(n);
                runAITimingCell(model, provider, status);
            }
            if (status.code == 0) break;
            ASSERT_EQ(status.code, -50352) << n;
            // The check below relies on the list of requests being complete, so a provider that
            // lost one would make it meaningless.
            ASSERT_FALSE(provider.requestsLost());
            // The entries after the one that failed were not reached.
            const std::set<nQATTR100::tAttributeID> asked(provider.requests().begin(),
                                                          provider.requests().end());
            for (nQATTR100::tAttributeID id : {8980u, 9556u, 4931u, 4886u, 6226u}) {
                // An id that was asked for may already be initialized or may be the one that
                // failed, so its state is not fixed. Only ids that were never asked for must still
                // be in state 3.
                if (asked.count(id) != 0) continue;
                EXPECT_EQ(provider.find<nQEXP200::tAttributeBase>(id)->getState(), 3) << id;
            }
            status.clear();
        }
    }
}

// Column 1 through the timing adapter on the timing expert base of each board: every attribute
// that the base and its parts hold ends in state 0 with the model's value and range.
class AITimingColumnOnTimingExpert
    : public nQVELRU_TEST::tRouteTestFixture,
      public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    void TearDown() override {
        // The expert was given the addresses of the fixture's facade and utilities, so it has to
        // be destroyed before the base class tears them down.
        mExpert.reset();
        mStatus.clear();
        tRouteTestFixture::TearDown();
    }
    std::unique_ptr<nQVELX100::tTimingExpert> mExpert;
};

TEST_P(AITimingColumnOnTimingExpert, EveryAttributeOfTheBaseGetsItsDefault) {
    mExpert = std::make_unique<nQVELX100::tTimingExpert>();
    mExpert->initialize(&mFacade, &mUtilities, nQVELRU_TEST::kDev1, GetParam(), mStatus);
    ASSERT_EQ(mStatus.code, 0);
    nQVELX100::tTimingExpertAttributeProvider provider(*mExpert);
    // The expert does hold 4932, as the check further down shows. The null therefore comes from
    // the channel name: the adapter answers no lookup that carries one, and must leave the status
    // at 0.
    EXPECT_EQ(provider.getAttributePtr(4932, u"Dev1/ai0", mStatus), nullptr);
    runAITimingCell(GetParam(), provider, mStatus);
    EXPECT_EQ(mStatus.code, 0);

    const bool older = isOlder(GetParam());
    // Asks the expert directly and not the adapter, which proves that the cell changed the
    // expert's own attributes.
    auto held = [&](nQATTR100::tAttributeID id) {
        iAttribute* found = mExpert->queryTimingAttributePtr(id, mStatus);
        EXPECT_NE(found, nullptr) << id;
        return found;
    };
    const uint32_t divisorLimit = older ? 16777216 : 4294967295;
    // 20000 equals 2e7 divided by 1000, the defaults of 4867 and 4932 checked next, so the three
    // values agree with each other.
    expectDefault<uint32_t>(held(6379), 20000);
    EXPECT_EQ(bounds<uint32_t>(held(6379)), (std::pair<uint32_t, uint32_t>{2, divisorLimit}));
    expectDefault<double>(held(4932), 1000);
    expectDefault<double>(held(4867), 2e7);
    expectDefault<tText>(held(4872), tText(older ? u"MasterTimebase" : u"20MHzTimebase"));
    expectDefault<int32_t>(held(6380), 10280);
    expectDefault<int32_t>(held(4865), 10280);
    EXPECT_EQ(discreteValues<int32_t>(held(4865)), (std::vector<int32_t>{10280, 10171}));
    expectDefault<tText>(held(6226), tText(u"ai/SampleClockTimebase"));
    // Only the ids of the board's own engine are asked for, because held reports a failure for an
    // id that the expert does not have.
    if (older) {
        expectDefault<tText>(held(4931), tText(u"20MHzTimebase"));
        expectDefault<double>(held(5269), 2e7);
        expectDefault<uint32_t>(held(4869), 1);
        expectDefault<tTextList>(held(5719), tTextList{tText()});
    } else {
        expectDefault<tText>(held(4886), tText(u"None"));
        expectDefault<double>(held(4885), 1e7);
        EXPECT_EQ(discreteValues<double>(held(4885)), (std::vector<double>{1e7, 2e7}));
        expectDefault<tTextList>(held(8814), tTextList{tText()});
    }
}

INSTANTIATE_TEST_SUITE_P(AllBoards, AITimingColumnOnTimingExpert,
                         ::testing::ValuesIn(kDeviceModelTable), nQVELRU_TEST::boardName);

}  // namespace

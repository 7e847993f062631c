// The dummy AO retriever: the identity coefficients, the values the channel wrote, and its
// registered classes.
#include "qmiox/ao/tDummyAOCalibrationDataRetriever.h"

#include <gtest/gtest.h>

#include <vector>

#include "cfgdb/testing.h"
#include "qobj/tClass.h"
#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"

namespace {

using nQVELX100::iAOCalibrationDataRetriever;
using nQVELX100::tDummyAOCalibrationDataRetriever;

class DummyAORetriever : public nQVELRU_TEST::tStandInFixture {};

// Follows one retriever through initialize, the coefficients and the two fields, then lets an
// allocation fail.
TEST_F(DummyAORetriever, AppendsTheIdentityAndAnswersWhatTheChannelWrote) {
    tDummyAOCalibrationDataRetriever retriever;
    nQSTAT100::tStatus2 status;
    const auto device = nCFGDB::testing::addDevice(u"", nQOBJ100::tGUID(), u"Dev1");
    retriever.initialize(nCFGDB::IcfgdbObjectEZPtr(nCFGDB::testing::objectFor(device)), nullptr,
                         status);
    // The retriever was given the device's object but must not keep a reference to it after
    // initialize.
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 0);
    std::vector<double> coefficients{7.0};
    retriever.getCoefficients(coefficients, 0, 1, status);
    // The call appends and does not replace: the 7.0 stays in front, and 0.0 and 1.0, the identity
    // 0 + 1 * x, follow it.
    EXPECT_EQ(coefficients, (std::vector<double>{7.0, 0.0, 1.0}));
    retriever.gain = 3276.8;
    retriever.offset = 2.5;
    EXPECT_EQ(retriever.getGain(status), 3276.8);
    EXPECT_EQ(retriever.getOffset(status), 2.5);
    EXPECT_EQ(status.code, 0);

    // A list that cannot grow is left as it was.
    std::vector<double> full{1.0};
    {
        // Makes the first allocation in this scope fail. The scope ends before the checks, so that
        // allocations made by the EXPECT macros are not affected.
        nQVELRU_TEST::tFailNthGlobalAllocation failure(1);
        retriever.getCoefficients(full, 0, 0, status);
    }
    // The failed allocation comes back as a status code and not as an exception.
    EXPECT_EQ(status.code, -50352);
    EXPECT_EQ(full, std::vector<double>{1.0});
}

TEST_F(DummyAORetriever, CastsToItselfAndItsInterfaceAndTheInterfaceIsAbstract) {
    int32_t status = 0;
    nQOBJ100::tClass* cls =
        nQOBJ100::tClass::forName(tDummyAOCalibrationDataRetriever::kClassName, status);
    ASSERT_NE(cls, nullptr);
    nQOBJ100::tObject* object = cls->newInstance(status);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(nQOBJ100::checkedCast<tDummyAOCalibrationDataRetriever>(object), nullptr);
    EXPECT_NE(nQOBJ100::checkedCast<iAOCalibrationDataRetriever>(object), nullptr);
    // The object is given back through the class that made it.
    cls->deleteInstance(object, status);
    nQOBJ100::tClass* abstract =
        nQOBJ100::tClass::forName(iAOCalibrationDataRetriever::kClassName, status);
    ASSERT_NE(abstract, nullptr);
    // The interface can be found by name like the dummy, but making an instance of it gives null
    // and an error code.
    EXPECT_EQ(abstract->newInstance(status), nullptr);
    EXPECT_EQ(status, -88306);
}

}  // namespace

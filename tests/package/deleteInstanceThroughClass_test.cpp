/*
 * Checks that an object can be deleted through the class it belongs to, using the deleted count
 * kept under the class name and the total of live instances. Both are read before anything is
 * created and compared as differences. The status passed in must come out unchanged whether it
 * holds zero or an error, and a null object is accepted.
 */
#include "package/deleteInstanceThroughClass.h"

#include <gtest/gtest.h>

#include "package/tStaticObjects.h"
#include "qmiox/tRouteExpert.h"
#include "qobj/tClass.h"
#include "qobj/testing.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {
namespace {

class DeleteInstanceThroughClass : public tStandInFixture {};

TEST_F(DeleteInstanceThroughClass, DeletesThroughTheObjectsOwnClassEvenOverAnError) {
    nQVELR100::staticObjects();
    constexpr const char* kName = "nQVELX100::tOutputRouteExpert";
    int32_t code = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(kName, code);
    ASSERT_NE(cls, nullptr);
    const uint64_t deletedBefore = nQOBJ100::testing::deletedCount(kName);
    const int64_t liveBefore = nQOBJ100::testing::liveInstances();

    nQOBJ100::tObject* first = cls->newInstance(code);
    nQOBJ100::tObject* second = cls->newInstance(code);
    ASSERT_EQ(code, 0);
    nQSTAT100::tStatus2 status;
    nQVELR100::deleteInstanceThroughClass(first, status);
    EXPECT_EQ(status.code, 0);
    // An error already held does not keep the object alive, and stays as it was.
    status.code = -50352;
    // The deletion has to go ahead although status already holds -50352; skipping it would leave
    // one object alive and fail both counts below.
    nQVELR100::deleteInstanceThroughClass(second, status);
    EXPECT_EQ(status.code, -50352);
    EXPECT_EQ(nQOBJ100::testing::deletedCount(kName), deletedBefore + 2);
    EXPECT_EQ(nQOBJ100::testing::liveInstances(), liveBefore);
}

TEST_F(DeleteInstanceThroughClass, IgnoresNull) {
    nQSTAT100::tStatus2 status;
    nQVELR100::deleteInstanceThroughClass(nullptr, status);
    EXPECT_EQ(status.code, 0);
}

}  // namespace
}  // namespace nQVELRU_TEST

#include "qhost/tQFWGUID.h"

#include <gtest/gtest.h>

#include "qhost/testing.h"
#include "support/tStandInFixture.h"

namespace {

class GUIDGeneration : public nQVELRU_TEST::tStandInFixture {};

TEST_F(GUIDGeneration, GUIDsCountFromOneAndCanBeMadeToFail) {
    uint8_t first[16] = {}, second[16] = {};
    ASSERT_TRUE(tQFWGUID::generateGUID(first));
    ASSERT_TRUE(tQFWGUID::generateGUID(second));
    EXPECT_EQ(first[15], 1);
    EXPECT_EQ(second[15], 2);
    EXPECT_EQ(first[0], 0xC0);
    EXPECT_EQ(nQHOST::testing::generatedGUIDs(), 2u);
    nQHOST::testing::failGUIDGeneration(true);
    // Only element 0 is 7 and the rest are zero, so a write at either end would show.
    uint8_t untouched[16] = {7};
    EXPECT_FALSE(tQFWGUID::generateGUID(untouched));
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(untouched[15], 0);
    // A reset starts the count again and ends the failure.
    nQHOST::testing::reset();
    uint8_t again[16] = {};
    EXPECT_TRUE(tQFWGUID::generateGUID(again));
    EXPECT_EQ(again[15], 1);
}

}  // namespace

// Resets every stand-in before a test and checks afterwards that nothing brokered or allocated
// through the platform allocator is left.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

namespace nQVELRU_TEST {

class tStandInFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    uint64_t mLiveAllocationsAtStart = 0;
};

}  // namespace nQVELRU_TEST

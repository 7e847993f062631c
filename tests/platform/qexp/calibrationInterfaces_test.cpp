// The session tokens and the calibration context of the framework stand-in.
#include <gtest/gtest.h>

#include "qexp/iCalibrationDataCollector.h"
#include "qexp/iCalibrationStorage.h"
#include "qexp/tCalibrationContext.h"
#include "qexp/tTokenManager.h"
#include "qexp/tValue.h"
#include "qexp/testing.h"
#include "support/tStandInFixture.h"

namespace {

class CalibrationStandIn : public nQVELRU_TEST::tStandInFixture {};

TEST_F(CalibrationStandIn, TokensAreNeverZeroAndNameTheirObjectUntilDeleted) {
    int first = 0, second = 0;
    const uint32_t a = nQMAI100::tTokenManager::addPointer(&first);
    const uint32_t b = nQMAI100::tTokenManager::addPointer(&second);
    // The exact numbers rest on numbering that starts at 1 for this test, so another addPointer
    // above these two calls would shift both.
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(nQEXP200::testing::liveTokens().at(b), &second);
    nQMAI100::tTokenManager::deleteToken(a);
    nQMAI100::tTokenManager::deleteToken(99);  // unknown: ignored
    // One entry left proves two things: a was removed, and deleting the unknown 99 neither threw
    // out b nor added anything.
    EXPECT_EQ(nQEXP200::testing::liveTokens().size(), 1u);
    nQMAI100::tTokenManager::deleteToken(b);
    EXPECT_TRUE(nQEXP200::testing::liveTokens().empty());
}

TEST_F(CalibrationStandIn, TheContextFindsWhatWasSetAndNothingElse) {
    nQCAL110::tCalibrationContext context;
    nQVAL100::tValue<double> reference(9.998);
    EXPECT_TRUE(context.set(4711, &reference));
    // Fatal on null, because the pointer is dereferenced below.
    ASSERT_NE(context.find(4711), nullptr);
    nQVAL100::tValue<double> read;  // as a collector reads it
    nQSTAT100::tStatus2 status;
    read.assign(*context.find(4711), status);
    EXPECT_EQ(status.code, 0);
    // Exact comparison of doubles is right here: the number is only carried from one value to the
    // other, with no arithmetic that could round it.
    EXPECT_EQ(read.getValue(), 9.998);
    EXPECT_EQ(context.find(4712), nullptr);
}

TEST_F(CalibrationStandIn, InterfacesAreKnownByTheirOwnClasses) {
    // Compares the characters, not the pointers, and expects the namespace as part of the name.
    EXPECT_STREQ(nQCAL110::iCalibrationStorage::getInterfaceClass().getName(),
                 "nQCAL110::iCalibrationStorage");
    EXPECT_FALSE(nQCAL110::iCalibrationStorage::getInterfaceClass().isSameClass(
        nQCAL110::iCalibrationDataCollector::getInterfaceClass()));
}

}  // namespace

/*
 * Checks the calibration manager used for simulated boards, which accepts the calibration calls
 * but sends nothing to the board. The fixture makes it by class name, as the broker does, and
 * initializes it for a registered product; its answers then follow the model's calibration record.
 * Sessions are the state it keeps: one token at a time, handed out by openSession and given back
 * by closeSession or by destroying the manager. A status that already holds an error is left
 * unchanged, and the calls tested that way answer neutral values.
 */
#include "qmior/cal/managers/tSimulatedCalibrationManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qexp/tValue.h"
#include "qexp/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/tClass.h"
#include "qobj/testing.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/allocationFailureSweep.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using S = tSimulatedCalibrationManager;
using nQSTAT100::tStatus2;
using tString = nQCAL100::iCalibrationManager::tString;

constexpr uint32_t kPXIeZ866 = 0x5C60;
// Given to the altered record and to the board registered with it, so that the lookup by product
// finds that record.
constexpr uint32_t kOfferingNothing = 0x7778;

// A board model whose calibration record offers neither calibration.
struct tModelOfferingNothing {
    // Starts from a real record, clears both support flags and links the copies. The pointers lead
    // to this object's own members, so a copied instance would still point into the original.
    tModelOfferingNothing() {
        int32_t code = 0;
        model = *nQVELRLP100::findDeviceModelRecord(kPXIeZ866, code);
        calibration = *model.calibration;
        calibration.externalCalibrationSupported = 0;
        calibration.selfCalibrationSupported = 0;
        model.productId = kOfferingNothing;
        model.calibration = &calibration;
        records[0] = &model;
    }
    nQVELRLP100::tDeviceModelRecord model;
    nQVELRLP100::tModelCalibrationRecord calibration;
    const nQVELRLP100::tDeviceModelRecord* records[1];
};

class SimulatedCalibrationManager : public nQVELRU_TEST::tStandInFixture {
  protected:
    void TearDown() override {
        // The manager is released first, while the model records it was initialized with are still
        // registered; then the override is removed so that later tests see the regular table.
        mObject.reset();
        nQVELRLP100::setDeviceModelRecordsForTests(nullptr, 0);
        tStandInFixture::TearDown();
    }

    // The manager as the broker makes it, initialized for a simulated board of the product.
    void create(uint32_t product = kPXIeZ866) {
        nQVELRU_TEST::addEEPROMBoard(product, 1);
        int32_t code = 0;
        nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(S::kClassName, code);
        ASSERT_NE(cls, nullptr);
        // The owning pointer keeps the class with the object, so the object is deleted through the
        // class that created it.
        mObject = nQVELX100::adoptBrokered(cls->newInstance(code), *cls);
        mManager = nQOBJ100::checkedCast<S>(mObject.get());
        ASSERT_NE(mManager, nullptr);
        // Initialized through the framework's interface, the way a caller that does not know the
        // concrete type would do it.
        nQCAL110::iCalibrationManager& framework = *mManager;
        tStatus2 status;
        framework.initialize(mHandle, status);
        ASSERT_EQ(status.code, 0);
        // Both journals are emptied after initialize, so a test that expects them empty judges
        // just the calls it makes itself.
        R::clearRuntimeCalls();
        nQVELRK::testing::clearControls();
    }

    nQRTL120::tDriverProxy mHandle{nQVELRU_TEST::eepromBoardGUID()};
    nQVELX100::tBrokeredPtr<nQOBJ100::tObject> mObject;
    S* mManager = nullptr;
};

TEST_F(SimulatedCalibrationManager, KeepsTheDeviceAndTouchesNothingOfTheBoard) {
    create();
    EXPECT_EQ(mManager->getDeviceGUID(), nQVELRU_TEST::eepromBoardGUID());
    EXPECT_EQ(mManager->getHostName(), "");
    // One status runs through the whole sequence; a failure anywhere in it would still be there at
    // the single check at the end.
    tStatus2 status;
    uint32_t token = 0;
    mManager->openSession(u"", token, status);
    mManager->selfCalibrate(status);
    mManager->restoreCalibration(status);
    mManager->setInfoString(u"abcdefgh", status);
    mManager->changePassword(u"x", u"abcde", status);
    mManager->closeSession(1, token, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(R::runtimeCalls().empty());
    EXPECT_TRUE(nQVELRK::testing::controls().empty());
}

TEST_F(SimulatedCalibrationManager, AnswersNeutralValuesAndTheRecordValue) {
    create();
    tStatus2 clean;
    const auto date = mManager->getCalibrationDate(1, clean);
    EXPECT_EQ(clean.code, 0);
    EXPECT_EQ(date.fraction, 0u);
    EXPECT_EQ(date.secondsSince1904, 0);
    // The temperature, the info string and the date are the same with and without an error. The
    // other three drop from 5, true and 12 to 0, false and 0.
    struct tAnswers {
        double temperature;
        bool infoEmpty;
        uint32_t maxLength;
        bool selfSupported;
        uint32_t recordValue;
    };
    // Clean: the answers; with an error held: the same neutral values, zero and false.
    for (const auto& [held, expected] : {std::pair{0, tAnswers{0.0, true, 5, true, 12}},
                                         std::pair{-1, tAnswers{0.0, true, 0, false, 0}}}) {
        tStatus2 status;
        status.code = held;
        EXPECT_EQ(mManager->getCalibrationTemperature(0, status), expected.temperature);
        EXPECT_EQ(mManager->getInfoString(status).empty(), expected.infoEmpty);
        EXPECT_EQ(mManager->getInfoStringMaxLength(status), expected.maxLength);
        EXPECT_EQ(mManager->isSelfCalibrationSupported(status), expected.selfSupported);
        EXPECT_EQ(mManager->getCalibrationRecordValue(status), expected.recordValue);
        const auto heldDate = mManager->getCalibrationDate(0, status);
        EXPECT_EQ(heldDate.secondsSince1904, 0);
        // Neither round may change the status: clean stays 0 and the held -1 is not replaced.
        EXPECT_EQ(status.code, held);
    }
}

TEST_F(SimulatedCalibrationManager, AnyPasswordOpensOneSessionAtATime) {
    create();
    uint32_t first = 0;
    tStatus2 status;
    mManager->openSession(u"anything", first, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(nQEXP200::testing::liveTokens().count(first), 1u);
    uint32_t second = 0;
    // Refused while the first session is open, even though any password is accepted. The caller's
    // token stays 0 and the first session is untouched.
    mManager->openSession(u"", second, status);
    EXPECT_EQ(status.code, -224628);
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(mManager->getSessionToken(), first);
    tStatus2 wrong;
    // Differs from the open token by construction, so closing with it must fail and leave the
    // session open.
    uint32_t other = first + 1;
    mManager->closeSession(0, other, wrong);
    EXPECT_EQ(wrong.code, -200112);
    EXPECT_EQ(mManager->getSessionToken(), first);
    tStatus2 closing;
    mManager->closeSession(7, first, closing);  // any action
    EXPECT_EQ(closing.code, 0);
    // Closing also clears the caller's variable, so the ended token is not presented again by
    // accident.
    EXPECT_EQ(first, 0u);
    EXPECT_TRUE(nQEXP200::testing::liveTokens().empty());
    // Zero is not a valid token: with no session open, closing with it is refused and does not
    // count as a match.
    uint32_t none = 0;
    mManager->closeSession(0, none, closing);
    EXPECT_EQ(closing.code, -200112);
    // An open session's token goes with the manager.
    uint32_t left = 0;
    tStatus2 reopened;
    mManager->openSession(u"", left, reopened);
    EXPECT_EQ(nQEXP200::testing::liveTokens().size(), 1u);
    mObject.reset();
    EXPECT_TRUE(nQEXP200::testing::liveTokens().empty());
}

TEST_F(SimulatedCalibrationManager, ANewPasswordOfSixCharactersIsTooLong) {
    create();
    // The limit lies between the two: five characters are accepted and six give -200109. The old
    // password is not checked.
    for (const auto& [next, code] : {std::pair{u"abcde", 0}, std::pair{u"abcdef", -200109}}) {
        tStatus2 status;
        mManager->changePassword(u"whatever", next, status);
        EXPECT_EQ(status.code, code);
    }
}

TEST_F(SimulatedCalibrationManager, CollectReachesAnAdjustmentThatTakesAnyReference) {
    create();
    // The context is given the addresses of these values, so they are declared before it and
    // outlive it.
    nQVAL100::tValue<int32_t> kind(15856), step(14830);
    nQVAL100::tValue<double> reference(-100.0);
    nQCAL110::tCalibrationContext context;
    context.set(8962, &kind);
    context.set(10757, &step);
    context.set(8960, &reference);
    tStatus2 status;
    mManager->collect(context, status);
    EXPECT_EQ(status.code, 0);
}

TEST_F(SimulatedCalibrationManager, WhatTheModelDoesNotOfferIsRefused) {
    tModelOfferingNothing nothing;
    // Registered before create, because initialize looks up the record of the board's product.
    nQVELRLP100::setDeviceModelRecordsForTests(nothing.records, 1);
    create(kOfferingNothing);
    const struct {
        const char* what;
        std::function<void(tStatus2&)> call;
    } kCases[] = {
        {"openSession",
         [&](tStatus2& s) {
             uint32_t token = 0;
             mManager->openSession(u"", token, s);
         }},
        {"selfCalibrate", [&](tStatus2& s) { mManager->selfCalibrate(s); }},
        {"restoreCalibration", [&](tStatus2& s) { mManager->restoreCalibration(s); }},
        {"adjustToReference", [&](tStatus2& s) { mManager->adjustToReference(7.0, s); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        tStatus2 status;
        c.call(status);
        EXPECT_EQ(status.code, -200445);
        EXPECT_EQ(status.getLine(), S::kNotOfferedLine);
        tStatus2 held;
        // The refusal must not overwrite an earlier error: -3 stays, not -200445.
        held.code = -3;
        c.call(held);
        EXPECT_EQ(held.code, -3);
    }
    tStatus2 status;
    EXPECT_FALSE(mManager->isSelfCalibrationSupported(status));
    // openSession was among the refused calls, so no token may have been created and left behind.
    EXPECT_TRUE(nQEXP200::testing::liveTokens().empty());
}

TEST_F(SimulatedCalibrationManager, HoldsUpUnderAllocationFailure) {
    nQVELRU_TEST::addEEPROMBoard(kPXIeZ866, 1);
    nQVELRU_TEST::sweepAllocationFailures(S::kClassName, [&] {
        tStatus2 status;
        int32_t code = 0;
        nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(S::kClassName, code);
        auto object = nQVELX100::adoptBrokered(cls->newInstance(code), *cls);
        // Creation itself may fail under the sweep; its code is then the result. Both returns need
        // the same type, since the lambda's return type is deduced.
        if (object == nullptr) return code;
        auto* manager = nQOBJ100::checkedCast<S>(object.get());
        manager->initialize(mHandle, status);
        uint32_t token = 0;
        manager->openSession(u"", token, status);
        // The session is left open on purpose of the run's end: the owning pointer destroys the
        // manager, and its token goes with it.
        return status.code;
    });
}

}  // namespace
}  // namespace nQVELR100

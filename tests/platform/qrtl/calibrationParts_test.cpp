// The simulated calibration PWM and reference-voltage controller parts: what they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qmior/cal/tCalPWMSettings.h"
#include "qmior/eeprom/tRefVoltageControllerSettings.h"
#include "qrtl/iRuntime.h"
#include "qrtl/testing.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"

namespace {

namespace R = nQRTL100::testing;
using nQRTL100::tFixedSizeControlParameterBlock;
using nQSTAT100::tStatus2;
using nQVELRU_TEST::words;
using tBytes = std::vector<uint8_t>;

// Each test lets add() build a runtime holding one part and then sends it codes through control().
// The fixture keeps one runtime and one change list, so a test may call add() only once; a second
// call would overwrite the pointers and lose the first pair.
class CalibrationParts : public nQVELRU_TEST::tStandInFixture {
  protected:
    void TearDown() override {
        tStatus2 status;
        // The change list goes before the runtime it was applied to, and both go before the base
        // fixture is torn down.
        nQRTL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(mList, status);
        nQRTL110::tRuntimeFactory::destroyRuntime(mRuntime, status);
        tStandInFixture::TearDown();
    }

    // A part under the supervisor for the board, identified by the type name; the status of
    // applying it.
    int32_t add(nQRTL100::tPrimitiveSettings& settings, nQRTL100::tGeneralIdentifier& identifier,
                const char* supervisor, const char* type, uint32_t& id) {
        // One status runs through all the steps, so a refusal reaches the caller whether it comes
        // from creating, identifying or applying the part.
        tStatus2 status;
        mRuntime = nQRTL110::tRuntimeFactory::createRuntime("", status);
        mList = nQRTL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
        // The identifier is a member of the settings passed in, so it has to be filled before the
        // settings are added to the list. The type name in it also decides which controller the
        // part becomes.
        identifier = nQRTL100::tGeneralIdentifier(nQVELRU_TEST::eepromBoardGUID(), type, 0, status);
        // The same ID goes into the settings and back to the caller, who needs it to address the
        // part in control().
        id = mRuntime->allocatePrimitiveID(status);
        settings.setRuntimePrimitiveID(id, status);
        mList->addPrimitive(settings, supervisor, nQRTL100::tEnvironmentID(2, 0, status), status);
        mRuntime->applyChanges(*mList, status);
        return status.code;
    }

    int32_t control(uint32_t id, uint32_t code, const tBytes& in) {
        // The block is sized to exactly the bytes given, so a test can make it too short. Empty
        // input is passed as a null block.
        tFixedSizeControlParameterBlock input(static_cast<uint32_t>(in.size()));
        tStatus2 status;
        for (uint8_t byte : in) input.writeU8(byte, status);
        mRuntime->control({id, code}, in.empty() ? nullptr : &input, nullptr, status);
        return status.code;
    }

    // Created in add() and destroyed in TearDown().
    nQRTL110::iRuntime* mRuntime = nullptr;
    nQRTL100::iRuntimeSpecificationChangeList* mList = nullptr;
};

TEST_F(CalibrationParts, ThePWMTakesOnlyAValueOf256) {
    nQVELRU_TEST::addEEPROMBoard(0x5A10);
    nQVELR100::tCalPWMSettings settings;
    uint32_t id = 0;
    ASSERT_EQ(
        add(settings, settings.identifier, "nQVELR100::tCalPWMSupervisor", "CalibrationPWM", id),
        0);
    EXPECT_EQ(control(id, 256, words({33})), 0);
    // Two bytes cannot hold the 32-bit value that code 256 takes.
    EXPECT_EQ(control(id, 256, tBytes{1, 2}), R::kBadPrimitiveControl);
    EXPECT_EQ(control(id, 257, words({1})), R::kBadPrimitiveControl);
    // Only the accepted 33 is recorded; neither refused control leaves a trace.
    EXPECT_EQ(R::calPWMValues(nQVELRU_TEST::eepromBoardGUID()), (std::vector<uint32_t>{33}));
}

TEST_F(CalibrationParts, AControllerKnowsItsSideAndRefusesMalformedBlocks) {
    nQVELRU_TEST::addEEPROMBoard(0x5A10);
    nQVELR100::tRefVoltageControllerSettings settings;
    uint32_t id = 0;
    ASSERT_EQ(add(settings, settings.identifier, "nQVELR100::tRefVoltageControllerSupervisor",
                  "AORefVoltageController", id),
              0);
    EXPECT_EQ(control(id, 354, words({7, 2, 128, 0})), 0);
    // The same block without its fourth word, so the length alone makes the difference.
    EXPECT_EQ(control(id, 354, words({7, 2, 128})), R::kBadPrimitiveControl);
    EXPECT_EQ(control(id, 350, words({0})), R::kBadPrimitiveControl);
    EXPECT_EQ(control(id, 351, {}), R::kBadPrimitiveControl);
    const auto received = R::refVoltageControls(nQVELRU_TEST::eepromBoardGUID());
    // Of the four controls sent, only the accepted one is recorded.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].controller, R::tRefVoltageController::kAO);
    uint32_t code = 0;
    // The first two words of the accepted block, 7 and 2, select the entry, and the third, 128, is
    // the code stored there.
    EXPECT_TRUE(
        R::caldacCode(nQVELRU_TEST::eepromBoardGUID(), R::tRefVoltageController::kAO, 7, 2, code));
    EXPECT_EQ(code, 128u);
}

TEST_F(CalibrationParts, APartForABoardThatIsNotThereIsRefused) {
    nQVELR100::tRefVoltageControllerSettings settings;
    uint32_t id = 0;
    // No board was added, so the part is already refused in add() and no control is sent.
    EXPECT_EQ(add(settings, settings.identifier, "nQVELR100::tRefVoltageControllerSupervisor",
                  "AIRefVoltageController", id),
              R::kBadPrimitiveControl);
}

TEST_F(CalibrationParts, AControllerOfNeitherSideIsRefused) {
    nQVELRU_TEST::addEEPROMBoard(0x5A10);
    nQVELR100::tRefVoltageControllerSettings settings;
    uint32_t id = 0;
    // The board exists this time, but the type name starts with neither AI nor AO.
    EXPECT_EQ(add(settings, settings.identifier, "nQVELR100::tRefVoltageControllerSupervisor",
                  "RefVoltageController", id),
              R::kBadPrimitiveControl);
}

}  // namespace

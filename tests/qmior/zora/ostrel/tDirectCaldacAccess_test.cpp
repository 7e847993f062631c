#include "qmior/zora/ostrel/tDirectCaldacAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "qhwc/testing.h"
#include "qmior/eeprom/manufacturingEEPROMAccess.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/allocationFailureSweep.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace D = nDirectCaldacAccess;
namespace R = nQRTL100::testing;
using A = tDirectCaldacAccess;
using nQSTAT100::tStatus2;
using tCall = R::tRuntimeCall;
using tSide = R::tRefVoltageController;

constexpr uint32_t kPCIZ820 = 0x5A10;
constexpr uint32_t kPXIeZ866 = 0x5C60;
constexpr uint32_t kSyntheticProduct = 0x7777;
constexpr uint32_t kProductNumberProperty = 0x58C00010;

// ownControls() looks up the controls under this GUID.
const nQOBJ100::tGUID& board() { return nQVELRU_TEST::eepromBoardGUID(); }

class DirectCaldacAccess : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        nameBoard(u"Dev1", kPCIZ820);
    }

    // A board known to the store and to the driver by the name.
    static void nameBoard(const std::u16string& name, uint32_t product) {
        // The same GUID goes to the store and to the driver, which is what ties the two entries to
        // one board. The product number is also stored as a property of the device.
        const auto& guid = nQVELRU_TEST::addEEPROMBoard(product);
        const auto device = nCFGDB::testing::addDevice(u"", guid, name);
        nCFGDB::testing::setU32Property(device, kProductNumberProperty, product);
        nQHWC100::testing::setDeviceIdentifier(guid, name);
    }

    // The controls the board's controllers received after their start, before their stop.
    static std::vector<R::tRefVoltageControl> ownControls() {
        std::vector<R::tRefVoltageControl> own;
        for (const auto& control : R::refVoltageControls(board()))
            if (control.code != 1 && control.code != 4) own.push_back(control);
        return own;
    }
};

TEST_F(DirectCaldacAccess, WritesTheCaldacThatKindAndNumberSelect) {
    const struct {
        uint32_t kind;
        uint32_t caldac;
        tSide side;
        uint32_t address;
    } kCases[] = {
        {0, 0, tSide::kAI, 0}, {0, 1, tSide::kAI, 1}, {0, 2, tSide::kAI, 6},
        {0, 3, tSide::kAI, 7}, {1, 0, tSide::kAO, 0}, {1, 3, tSide::kAO, 7},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.caldac));
        // Without the reset the count of one control, and the first runtime call checked below,
        // would include earlier cases.
        R::resetRuntimes();
        // The arguments after the name are kind, bank, caldac and value, so bank 2 and value 128
        // must appear unchanged in the control.
        EXPECT_EQ(writeCaldac("Dev1", c.kind, 2, c.caldac, 128), 0);
        const auto own = ownControls();
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own[0].code, 354u);
        EXPECT_EQ(own[0].controller, c.side);
        EXPECT_EQ(own[0].address, c.address);
        EXPECT_EQ(own[0].bank, 2u);
        EXPECT_EQ(own[0].value, 128u);
        EXPECT_EQ(own[0].trailing, 0u);
        // Opened on this machine, started, stopped and closed again.
        EXPECT_EQ(R::runtimeCalls(tCall::kCreateRuntime).at(0).host, "");
        EXPECT_EQ(R::refVoltageControls(board()).front().code, 1u);
        EXPECT_EQ(R::refVoltageControls(board()).back().code, 4u);
        EXPECT_EQ(R::liveRuntimes(), 0);
    }
}

TEST_F(DirectCaldacAccess, AnUnknownKindOrCaldacWritesNothingAfterOpening) {
    const struct {
        uint32_t kind;
        uint32_t caldac;
        uint32_t line;
    } kCases[] = {
        {2, 0, A::kUnknownKindLine}, {0, 4, A::kUnknownCaldacLine}, {7, 9, A::kUnknownKindLine}};
    for (const auto& c : kCases) {
        R::resetRuntimes();
        tStatus2 status;
        // This form fills a status with source details, which lets the test tell the two failures
        // apart. The plain form at the end returns just the code.
        D::writeCaldac("Dev1", c.kind, 0, c.caldac, 1, status);
        EXPECT_EQ(status.code, -50003);
        EXPECT_EQ(status.getLine(), c.line);
        EXPECT_STREQ(status.getSourceFile(), A::kSourceFile);
        EXPECT_TRUE(ownControls().empty());
        // The arguments are checked after the runtime has been committed, so a refused write must
        // still destroy it exactly once.
        EXPECT_EQ(R::runtimeCalls(tCall::kCommit).size(), 1u);
        EXPECT_EQ(R::runtimeCalls(tCall::kDestroyRuntime).size(), 1u);
    }
    EXPECT_EQ(writeCaldac("Dev1", 2, 0, 0, 1), -50003);
}

TEST_F(DirectCaldacAccess, DisablesOnTheAIControllerOnlyAndEnablesBoth) {
    EXPECT_EQ(disableCaldacLoading("Dev1"), 0);
    EXPECT_TRUE(R::caldacLoadingDisabled(board(), tSide::kAI));
    EXPECT_FALSE(R::caldacLoadingDisabled(board(), tSide::kAO));
    // The lower-case name finds the same board, so the lookup ignores case.
    EXPECT_EQ(enableCaldacLoading("dev1"), 0);
    EXPECT_FALSE(R::caldacLoadingDisabled(board(), tSide::kAI));
    std::vector<std::pair<tSide, uint32_t>> sent;
    for (const auto& control : ownControls()) sent.emplace_back(control.controller, control.code);
    // There is no reset between the two calls, so the list shows both in order: 350 to AI for
    // disabling, then 352 to AI and to AO for enabling.
    EXPECT_EQ(sent, (std::vector<std::pair<tSide, uint32_t>>{
                        {tSide::kAI, 350}, {tSide::kAI, 352}, {tSide::kAO, 352}}));
}

TEST_F(DirectCaldacAccess, ANewerBoardHasNoControllerToSwitchOrWrite) {
    nameBoard(u"Dev2", kPXIeZ866);
    EXPECT_EQ(disableCaldacLoading("Dev2"), 0);
    EXPECT_EQ(enableCaldacLoading("Dev2"), 0);
    // Switching the loading succeeds with nothing to do, but a write that has no controller to go
    // to is an error.
    EXPECT_EQ(writeCaldac("Dev2", 0, 0, 0, 1), -50150);
    EXPECT_TRUE(R::runtimeCalls(tCall::kControl).empty());
    // Each of the three calls still opens a runtime, and each one is closed again.
    EXPECT_EQ(R::runtimeCalls(tCall::kCreateRuntime).size(), 3u);
    EXPECT_EQ(R::liveRuntimes(), 0);
}

TEST_F(DirectCaldacAccess, AFailedCloseReachesWritesAndDisablingButNotEnabling) {
    // The unary plus turns each lambda into a plain function pointer. Without it the three tuples
    // would have different types and could not share one list.
    for (const auto& [name, call, returned] :
         {std::tuple{"writeCaldac", +[] { return writeCaldac("Dev1", 1, 0, 1, 5); }, -88708},
          std::tuple{"disableCaldacLoading", +[] { return disableCaldacLoading("Dev1"); }, -88708},
          std::tuple{"enableCaldacLoading", +[] { return enableCaldacLoading("Dev1"); }, 0}}) {
        SCOPED_TRACE(name);
        R::resetRuntimes();
        // The first destroy call reports -88708 although the work before it succeeded. Writing and
        // disabling return that code, while enabling still returns 0.
        R::failRuntimeCall(tCall::kDestroyRuntime, 1, -88708);
        EXPECT_EQ(call(), returned);
        EXPECT_EQ(R::liveRuntimes(), 0);
    }
}

TEST_F(DirectCaldacAccess, AnUnknownDeviceOrProductMakesNoRuntime) {
    const int32_t unknownName = writeCaldac("Dev9", 0, 0, 0, 1);
    EXPECT_LT(unknownName, 0);
    // Keeps the two failures apart: an unknown name must not answer with the code used for a known
    // device whose product is not supported.
    EXPECT_NE(unknownName, -223747);
    nameBoard(u"Dev3", kSyntheticProduct);
    EXPECT_EQ(enableCaldacLoading("Dev3"), -223747);
    EXPECT_EQ(disableCaldacLoading(nullptr), -50004);
    // All three calls fail before the runtime library is called at all, so there is nothing to
    // close.
    EXPECT_TRUE(R::runtimeCalls().empty());
}

TEST_F(DirectCaldacAccess, HoldsUpUnderAllocationFailure) {
    // The shared configuration is made anew in every run, so its creation is swept too.
    nQVELRU_TEST::sweepAllocationFailures("writeCaldac", [] {
        // The code is taken before the release, so that the sweep receives the result of the
        // write.
        const int32_t code = writeCaldac("Dev1", 0, 1, 2, 3);
        releaseSharedHardwareConfigurationForTests();
        return code;
    });
}

}  // namespace
}  // namespace nQVELR100

// The buffer library stand-in: its stream settings read back through the runtime, and the DMA
// input expert's journal and markers.
#include <gtest/gtest.h>

#include "qbuf/tBufferInputStreamKernelModeSettings.h"
#include "qbuf/testing.h"
#include "qexp/testing.h"
#include "qrtl/tEnvironmentID.h"
#include "support/tRouteTestFixture.h"

namespace {

class BufferLibrary : public nQVELRU_TEST::tStandInFixture {};

TEST_F(BufferLibrary, KernelModeStreamSettingsReadBackThroughTheRuntime) {
    nQRTX220::testing::tRecordingSettingsManager runtime;
    nQSTAT100::tStatus2 status;
    nQBUFR100::tBufferInputStreamKernelModeSettings settings;
    // The id must be in the settings before they are added, because the removal below finds them
    // by it.
    settings.setRuntimePrimitiveID(runtime.reservePrimitiveID(status), status);
    settings.setAccessorDeployment(3);
    settings.setDispatcherName("dispatcher");
    const nQRTL100::tEnvironmentID kernel(2, 0, status);
    runtime.addSettings(settings, settings.getSupervisorClassName(), kernel, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(runtime.addedSettings().size(), 1u);
    runtime.removeSettings(settings.getRuntimePrimitiveID(status), kernel, status);
    runtime.releasePrimitiveID(settings.getRuntimePrimitiveID(status), status);
    EXPECT_EQ(status.code, 0);
}

TEST_F(BufferLibrary, TheInputExpertJournalsAndMarksItsLists) {
    nQSTAT100::tStatus2 status;
    nQBUFX100::testing::failNthInputExpert(1, -7200);
    // The scripted failure hits the first creation only: it returns null with -7200, and the next
    // creation succeeds.
    EXPECT_EQ(nQBUFX100::tDMAExpertFactory::createInputExpert(0, status), nullptr);
    EXPECT_EQ(status.code, -7200);
    // The old status still holds -7200, which would stay in the way of the calls that follow.
    status = nQSTAT100::tStatus2();
    auto* expert = nQBUFX100::tDMAExpertFactory::createInputExpert(5, status);
    ASSERT_NE(expert, nullptr);
    auto* record = nQBUFX100::testing::recordOf(expert);
    record->transferPrimitiveID1 = 42;
    nQEXP200::testing::tTaskFacade facade;
    expert->setUp(facade, status);
    EXPECT_EQ(expert->getTransferPrimitiveID1(status), 42u);
    nQVELRU_TEST::tRecordingAdder adder;
    expert->addStopOperations(adder, status);
    ASSERT_EQ(adder.items.size(), 1u);
    EXPECT_EQ(adder.items[0].primitiveID, 0xFFFFFFE2u);
    // The failed creation leaves no trace here; the record belongs to the second expert alone.
    EXPECT_EQ(record->calls,
              (std::vector<std::string>{"setUp", "getTransferPrimitiveID1", "addStopOperations"}));
    EXPECT_EQ(record->allocationFlags, 5u);
    EXPECT_EQ(record->facade, &facade);
    nQBUFX100::tDMAExpertFactory::destroyInputExpert(expert, status);
    EXPECT_EQ(nQBUFX100::testing::liveInputExperts(), 0);
}

TEST_F(BufferLibrary, AFacadeWithoutARuntimeRefusesControls) {
    nQEXP200::testing::tTaskFacade facade;
    nQSTAT100::tStatus2 status;
    facade.executeControl({1, 4103}, nullptr, nullptr, status);
    EXPECT_EQ(status.code, nQEXP200::testing::kNoTaskRuntime);
}

}  // namespace

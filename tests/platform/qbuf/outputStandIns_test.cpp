// The buffer library's output stand-ins: the stream settings read back as written, and the DMA
// output expert journals by slot and answers its scripted ids.
#include <gtest/gtest.h>

#include <vector>

#include "qbuf/tBufferOutputStreamSettings.h"
#include "qbuf/testing.h"
#include "qexp/testing.h"
#include "qobj/tBytesObjectReader.h"
#include "qobj/tRecordingObjectWriter.h"
#include "support/tStandInFixture.h"

namespace {

class OutputStandIns : public nQVELRU_TEST::tStandInFixture {};

TEST_F(OutputStandIns, StreamSettingsReadBackFieldByField) {
    nQBUFR100::tBufferOutputStreamUserModeSettings user;
    user.setKernelPrimitiveID(9);
    user.setSleepTime(5);
    // The setters leave the settings marked as changed until acceptChanges clears the mark.
    EXPECT_EQ(user.requiresModifiedLinks(), 1u);
    user.acceptChanges();
    EXPECT_EQ(user.requiresModifiedLinks(), 0u);
    nQOBJ100::tRecordingObjectWriter writer;
    int32_t status = 0;
    user.writeExternal(writer, status);
    nQOBJ100::tBytesObjectReader reader(writer.bytes());
    nQBUFR100::tBufferOutputStreamUserModeSettings back;
    back.readExternal(reader, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(back.get(back.kKernelPrimitiveID), 9u);
    EXPECT_EQ(back.get(back.kSleepTime), 5u);
    EXPECT_STREQ(back.getSupervisorClassName(), "nQBUFR100::tBufferOutputStreamUserModeSupervisor");
}

TEST_F(OutputStandIns, TheDMAOutputExpertJournalsBySlotAndTheFactoryTakesItBack) {
    nQSTAT100::tStatus2 status;
    auto* expert = nQBUFX100::tDMAExpertFactory::createOutputExpert(status);
    ASSERT_NE(expert, nullptr);
    auto* record = nQBUFX100::testing::recordOf(expert);
    record->transferPrimitiveID0 = 42;
    nQEXP200::testing::tTaskFacade facade;
    expert->setUp(facade, status);
    expert->setBufferSize(1000, status);
    EXPECT_EQ(expert->getTransferPrimitiveID0(status), 42u);
    // One slot for each call in order: setUp, setBufferSize, getTransferPrimitiveID0. The last 42
    // is the getter's slot, not the id scripted above.
    EXPECT_EQ(record->slots(), (std::vector<uint32_t>{44, 17, 42}));
    EXPECT_EQ(record->calls[1].value, 1000u);
    EXPECT_EQ(nQBUFX100::testing::liveOutputExperts(), 1);
    nQBUFX100::tDMAExpertFactory::destroyOutputExpert(expert, status);
    EXPECT_EQ(nQBUFX100::testing::liveOutputExperts(), 0);
    // Destroying lowers the live count only; the created count still includes the expert.
    EXPECT_EQ(nQBUFX100::testing::createdOutputExperts(), 1u);
}

}  // namespace

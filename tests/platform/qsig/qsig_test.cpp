// The signal-conditioning stand-in: the accessory sequence's markers and failing constructions.
#include <gtest/gtest.h>

#include "qsig/testing.h"
#include "support/tRouteTestFixture.h"

namespace {

class SignalConditioning : public nQVELRU_TEST::tStandInFixture {};

TEST_F(SignalConditioning, TheSequenceMarksEachCallInOrder) {
    nQSTAT100::tStatus2 status;
    nQSIG100::tAccessoryControlOperationSequence sequence(status);
    nQVELRU_TEST::tRecordingAdder adder;
    sequence.addScanningStartOperations(adder, status);
    sequence.addTriggerRoutingCommitOperations(adder, status);
    // The items already handed to the adder survive this call and it adds none of its own, so the
    // uncommit marker below lands at index 2.
    sequence.clear(status);
    sequence.addTriggerRoutingUncommitOperations(adder, status);
    ASSERT_EQ(adder.items.size(), 3u);
    EXPECT_EQ(adder.items[0].primitiveID, 0xFFFFFFF3u);
    EXPECT_EQ(adder.items[0].code, 1u);
    EXPECT_EQ(adder.items[1].primitiveID, 0xFFFFFFF0u);
    EXPECT_EQ(adder.items[1].code, 2u);
    EXPECT_EQ(adder.items[2].primitiveID, 0xFFFFFFF7u);
    EXPECT_EQ(adder.items[2].code, 1u);
    // The sequence is still in scope here and is the one object counted.
    EXPECT_EQ(nQSIG100::testing::liveObjects(), 1);
}

TEST_F(SignalConditioning, AConstructionCanBeMadeToFail) {
    // Counting starts here: `first` is construction one and succeeds, `second` is construction two
    // and takes -7100.
    nQSIG100::testing::failNthConstruction(2, -7100);
    nQSTAT100::tStatus2 status;
    nQSIG100::tTrackHoldProtocol first(status);
    EXPECT_EQ(status.code, 0);
    nQSIG100::tSynchronousScanningProtocol second(status);
    EXPECT_EQ(status.code, -7100);
    nQSIG100::tSynchronousScanningMaster master;
    master.setCommunicationModePins(3, u"a", u"b", u"c", status);  // ignored over the error
    // The held -7100 keeps the call above from answering, so the same arguments go in again with a
    // clean status to show their own error.
    nQSTAT100::tStatus2 fresh;
    master.setCommunicationModePins(3, u"a", u"b", u"c", fresh);
    EXPECT_EQ(fresh.code, -50150);
}

}  // namespace

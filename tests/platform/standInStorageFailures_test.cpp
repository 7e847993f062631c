// No stand-in lets an exception out of an interface call: storage that cannot be had is the
// call's error status, or a journal entry lost. Each call runs under the allocation-failure
// sweep of the global allocation functions.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "qbuf/tBufferInputStreamUserModeSettings.h"
#include "qexp/testing.h"
#include "qmior/cal/managers/tAIRuntimeManager.h"
#include "qmior/cal/managers/tCalPWMRuntimeManager.h"
#include "qobj/tClass.h"
#include "qobj/testing.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/tEnvironmentID.h"
#include "qrtl/testing.h"
#include "qrtx2/testing.h"
#include "qstat/reportables.h"
#include "qstat/tStatus2Description.h"
#include "support/allocationFailureSweep.h"
#include "support/globalAllocationFailure.h"
#include "support/modelNamed.h"
#include "support/tDravikBoardModel.h"
#include "support/tEEPROMBoard.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {
namespace {

class StandInStorageFailures : public tStandInFixture {};

TEST_F(StandInStorageFailures, ClassLookupByANameOfAnyLengthNeverAllocates) {
    // Longer than any short-string buffer: a lookup that copied the name would allocate.
    const std::string unknown(200, 'x');
    // The work answers 0 only if the lookup gave null together with the unknown-name status;
    // another outcome becomes -1.
    const tSweepReport report = sweepAllocationFailures("forName", [&] {
        int32_t status = 0;
        nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(unknown.c_str(), status);
        return cls == nullptr && status == nQOBJ100::testing::kUnknownClassName ? 0 : -1;
    });
    // A count of zero means that no allocation was there to be failed, which is the proof that the
    // lookup makes none.
    EXPECT_EQ(report.globalFailures, 0u) << "the lookup allocated";
}

TEST_F(StandInStorageFailures, TheTasksRuntimeAnswersEveryCallWithoutThrowing) {
    nQBUFR100::tBufferInputStreamUserModeSettings settings;
    nQRTX220::testing::tRecordingSettingsManager runtime;
    std::string observed;
    // The sweep gets three callables: the calls under test, a text of the state they leave behind,
    // and a cleanup that gives back what is still reserved.
    const tSweepReport report = sweepAllocationFailures(
        "tRecordingSettingsManager",
        tSweepWork{[&] {
                       // One status runs through the whole chain, so the code returned at the end
                       // also covers a failure in an earlier call. It is created afresh on each
                       // run, so that an error from one run cannot leak into the next.
                       nQSTAT100::tStatus2 status;
                       const nQRTL100::tEnvironmentID environment;
                       const uint32_t id = runtime.reservePrimitiveID(status);
                       settings.setRuntimePrimitiveID(id, status);
                       runtime.addSettings(settings, "nQBUFR100::tSupervisor", environment, status);
                       runtime.updateSettings(settings, environment, 0, status);
                       std::u16string host;
                       runtime.getRuntimeHostName(host, status);
                       // Only a run without an error gives its id back here. After a failure the
                       // status would still hold the error, so the cleanup callable does it with a
                       // status of its own.
                       if (status.code >= 0) {
                           runtime.removeSettings(id, environment, status);
                           runtime.releasePrimitiveID(id, status);
                       }
                       return status.code;
                   },
                   [&] {
                       // A failed call changed nothing: whatever it reserved or added went
                       // again (the ids themselves move on).
                       std::string text = std::to_string(runtime.addedSettings().size());
                       // The count is taken before the journal of calls is emptied; the ids are
                       // left out of the text because they differ from run to run.
                       runtime.clearCalls();
                       return text;
                   },
                   [&] {
                       nQSTAT100::tStatus2 status;
                       // The loop walks a copy of the ids, since releasing one changes the
                       // reserved ids while the loop is running.
                       for (uint32_t id : std::set<uint32_t>(runtime.reservedIDs())) {
                           runtime.removeSettings(id, nQRTL100::tEnvironmentID(), status);
                           // A run may have failed between reserving an id and adding its
                           // settings. Clearing here keeps an error of the removal from holding
                           // back the release of the same id.
                           status.clear();
                           runtime.releasePrimitiveID(id, status);
                           status.clear();
                       }
                   }});
    // Guards against an empty pass: at least one allocation was really made to fail.
    EXPECT_GT(report.globalFailures, 0u);
}

TEST_F(StandInStorageFailures, ReportablesAndDescriptionsCloneOrAnswerNull) {
    const nQSTAT100::tPropertyIDReportable id(4932);
    const nQSTAT100::tGUIDReportable guid(nQOBJ100::tGUID(1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}));
    nQSTAT100::tStatus2Description description;
    // The item gives the description something to copy, so its clone has more to carry than an
    // empty object.
    description.addReportItem(43, id);
    const tSweepReport report = sweepAllocationFailures("reportables", [&] {
        int32_t status = 0;
        // The casts give the two different reportable classes one common pointer type, which the
        // braced list needs.
        for (const nQSTAT100::iVariantReportable* value :
             {static_cast<const nQSTAT100::iVariantReportable*>(&id),
              static_cast<const nQSTAT100::iVariantReportable*>(&guid)}) {
            nQOBJ100::iCloneable* copy = value->clone(status);
            // A null copy must come with an error. Null beside a status of 0 or more is turned
            // into -1, so it cannot pass for success.
            if (copy == nullptr) return status < 0 ? status : -1;
            // Deleted at once, so a failure on the second reportable leaves no first copy behind.
            delete copy;
        }
        nQSTAT100::tStatus2Description* copy = description.cloneDescription();
        // cloneDescription takes no status, so null is its only sign of failure; the test
        // translates it into -50352, the code that the failed read further down also ends with.
        if (copy == nullptr) return -50352;
        delete copy;
        return status;
    });
    EXPECT_GT(report.globalFailures, 0u);
}

TEST_F(StandInStorageFailures, ABufferSettingsCloneIsTheClasssOwnInstance) {
    int32_t status = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(
        nQBUFR100::tBufferInputStreamUserModeSettings::kClassName, status);
    ASSERT_NE(cls, nullptr);
    auto* original = nQOBJ100::checkedCast<nQBUFR100::tBufferInputStreamUserModeSettings>(
        cls->newInstance(status));
    ASSERT_NE(original, nullptr);
    // Set before cloning, so that finding the same name in the copy shows that the settings'
    // contents were carried over.
    original->setBufferUpdaterDispatcherName("dispatcher");
    nQOBJ100::iCloneable* clone = original->clone(status);
    ASSERT_EQ(status, 0);
    // The clone arrives as the general interface; the cast confirms that its concrete class is the
    // original's.
    auto* copy = dynamic_cast<nQBUFR100::tBufferInputStreamUserModeSettings*>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getBufferUpdaterDispatcherName(), "dispatcher");
    // Both are counted by the broker, and both go back through the class.
    EXPECT_EQ(nQOBJ100::testing::liveInstances(), 2);
    cls->deleteInstance(copy, status);
    cls->deleteInstance(original, status);
    EXPECT_EQ(status, 0);
}

TEST_F(StandInStorageFailures, TheAIStreamsReadAnswersAFailedSignalModelAsItsStatus) {
    const nQVELRLP100::tDeviceModelRecord& model = modelNamed("PCI-Z890");
    const nQOBJ100::tGUID& device = addEEPROMBoard(model.productId);
    nQSTAT100::tStatus2 status;
    // The PWM's journal holds a value, so that the board model's duty copies it.
    nQVELR100::tCalPWMRuntimeManager pwm("", device, &model, status);
    pwm.setValue(0x00300010, status);
    ASSERT_EQ(status.code, 0);
    ASSERT_FALSE(nQRTL100::testing::calPWMValues(device).empty());
    tDravikBoardModel board;
    board.device = device;
    // The signal model below captures this by reference, so setting it to false later turns the
    // failures off without installing a new model.
    bool failing = true;
    nQEXP200::testing::setAISignalModel([&](const nQEXP200::testing::tAISampleRequest& request) {
        // The next allocation is the duty's copy of the PWM journal.
        if (failing) failNthGlobalAllocation(1);
        // The failure is armed just before the sample and disarmed right after it, so allocations
        // made by the reading code around the model are not hit.
        const int64_t code = board.sample(request);
        failNthGlobalAllocation(0);
        return code;
    });

    nQRTL120::tDriverProxy handle(device);
    nQVELR100::tAIRuntimeManager ai(&handle, &model, status);
    ai.setDataWidth(2, status);
    // Each end is a value, a power of ten and a unit: -10 to 10 with exponent 0.
    const nQVELR100::tScaledRange range = {{-10, 0, 1}, {10, 0, 1}};
    constexpr uint32_t kPWMSource = 272;
    ai.readSample(kPWMSource, 0, &range, 0, 20, 4, status, 0, 0, 0);
    ASSERT_EQ(status.code, 0);
    // Four scans of one channel at a data width of 2 bytes take 8 bytes.
    std::vector<uint8_t> samples(8);
    // No scan is reported as read, and the model's failure arrives as the status of the acquire
    // call. The read is journaled once, with the same code.
    EXPECT_EQ(ai.acquire(samples.data(), status), 0u);
    EXPECT_EQ(status.code, -50352);
    ASSERT_EQ(nQEXP200::testing::aiReads().size(), 1u);
    EXPECT_EQ(nQEXP200::testing::aiReads()[0].code, -50352);

    // Nothing of the failed read is left: the next one reads every scan.
    failing = false;
    // `status` still holds -50352, so the second attempt needs a clean one.
    nQSTAT100::tStatus2 again;
    EXPECT_EQ(ai.acquire(samples.data(), again), 4u);
    EXPECT_EQ(again.code, 0);
    ai.close(again);
    pwm.close(again);
    EXPECT_EQ(again.code, 0);
    // The model refers to the local `board` and `failing`, so it must be taken out before they go
    // out of scope.
    nQEXP200::testing::setAISignalModel(nullptr);
}

}  // namespace
}  // namespace nQVELRU_TEST

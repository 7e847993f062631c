#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"
#include "qobj/testing.h"
#include "qrtl/iControlParameterBlock.h"
#include "qrtl/tPrimitiveSettings.h"
#include "qrtx2/testing.h"
#include "support/tStandInFixture.h"

namespace nQRTX220::testing {
namespace {

using V = nQOBJ100::tStreamValue;

// Settings of the test's own; a switch makes reading drop the value, so that a read-back
// differs from what was written.
class tProbeSettings : public nQRTL100::tPrimitiveSettings {
    QOBJ_CLASS_FRAME()
  public:
    // Static because the object that is read back is made by the class registry, where a test
    // cannot reach it to set a member.
    static bool sReadDropsValue;
    // Copying is not supported; a caller gets null.
    nQOBJ100::iCloneable* clone(int32_t&) const override { return nullptr; }
    // The value goes first, then what the base class writes, here the primitive id. Value 9 with
    // id 1 gives the bytes 9, 0, 0, 0, 1, 0, 0, 0, which the tests compare, so the order must stay
    // and match readExternal.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override {
        writer.writeU32(value, status);
        nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
    }
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override {
        uint32_t read = 0;
        reader.readU32(read, status);
        // The word is consumed either way, so the base class still reads from the right place;
        // only the value is lost.
        if (!sReadDropsValue) value = read;
        nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    }
    uint32_t value = 0;
};
bool tProbeSettings::sReadDropsValue = false;
QOBJ_DEFINE_CLASS_FRAME(tProbeSettings, nQRTL100::tPrimitiveSettings)

nQOBJ100::tObject* createProbe(int32_t& status) {
    // Makes nothing when there is already an error on entry.
    return status < 0 ? nullptr : new tProbeSettings;
}
void destroyProbe(nQOBJ100::tObject* object, int32_t& status) {
    if (status >= 0) delete object;
}

class tRecordingSettingsManagerTest : public nQVELRU_TEST::tStandInFixture {
  protected:
    // Both switches are global state, so they are put back here even if a test stopped halfway;
    // otherwise later tests would run with them.
    void TearDown() override {
        tProbeSettings::sReadDropsValue = false;
        setBookkeeping(true);
        tStandInFixture::TearDown();
    }
    // Ties the class name to the functions that create and destroy a probe, so that a read-back
    // can make one by name. It lasts as long as the fixture.
    nQOBJ100::tClassImplementation mRegistration{"test::tProbeSettings", &createProbe,
                                                 &destroyProbe, &tProbeSettings::kClassIDWord};
    tRecordingSettingsManager mRuntime;
    nQSTAT100::tStatus2 mStatus;
    // Built with mStatus, so it must stay declared after it: members are initialized in the order
    // of declaration.
    nQRTL100::tEnvironmentID mKernel{2, 0, mStatus};
};

TEST_F(tRecordingSettingsManagerTest, ReservesIdsFromOneAndPolicesThem) {
    EXPECT_EQ(mRuntime.reservePrimitiveID(mStatus), 1u);
    EXPECT_EQ(mRuntime.reservePrimitiveID(mStatus), 2u);
    mRuntime.releasePrimitiveID(1, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    // Only the released id is gone; 2 is still reserved.
    EXPECT_EQ(mRuntime.reservedIDs(), (std::set<uint32_t>{2}));
    mRuntime.releasePrimitiveID(1, mStatus);
    EXPECT_EQ(mStatus.code, kBadPrimitiveID);
    EXPECT_STREQ(mStatus.getComponent(), "qrtx2");

    // With an error on entry: no id, but the call is journalled.
    EXPECT_EQ(mRuntime.reservePrimitiveID(mStatus), 0xFFFFFFFFu);
    EXPECT_EQ(mRuntime.reservedIDs(), (std::set<uint32_t>{2}));
    // Refused calls are journalled as well: two reserves, two releases of which the second failed,
    // and the reserve made with an error on entry.
    EXPECT_EQ(mRuntime.callKinds(),
              (std::vector<tCall>{tCall::kReserve, tCall::kReserve, tCall::kRelease,
                                  tCall::kRelease, tCall::kReserve}));
    EXPECT_EQ(mRuntime.calls().back().statusOnEntry, kBadPrimitiveID);
    EXPECT_LT(mRuntime.calls()[0].stamp, mRuntime.calls()[1].stamp);
}

TEST_F(tRecordingSettingsManagerTest, AddUpdateRemoveKeepCheckedSnapshots) {
    tProbeSettings settings;
    settings.value = 9;
    // This is the first reservation, so the settings carry id 1, under which they are looked up
    // below.
    settings.setRuntimePrimitiveID(mRuntime.reservePrimitiveID(mStatus), mStatus);
    mKernel.setHostname("rack-7", mStatus);
    mRuntime.addSettings(settings, "test::tProbeSupervisor", mKernel, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    const auto& added = mRuntime.addedSettings().at(1);
    EXPECT_EQ(added.supervisor, "test::tProbeSupervisor");
    EXPECT_EQ(added.environment, (tEnvironment{2, 0, "rack-7"}));
    EXPECT_EQ(added.snapshot.className, "test::tProbeSettings");
    EXPECT_EQ(added.snapshot.primitiveID, 1u);
    // The tape has one typed entry for each value written: the 9, then the id. The bytes below are
    // the same two values in little-endian order.
    EXPECT_EQ(added.snapshot.tape, (nQOBJ100::tTape{V::u32(9), V::u32(1)}));
    EXPECT_EQ(added.snapshot.bytes, (std::vector<uint8_t>{9, 0, 0, 0, 1, 0, 0, 0}));

    // The id alone decides; a different supervisor name does not make this a new addition.
    mRuntime.addSettings(settings, "again", mKernel, mStatus);
    EXPECT_EQ(mStatus.code, kBadPrimitiveID) << "an id already added";
    mStatus.clear();

    settings.value = 10;
    // The 1 is passed on as it is and shows up in the journal as linksModified.
    mRuntime.updateSettings(settings, mKernel, 1, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(mRuntime.calls().back().linksModified, 1u);
    EXPECT_EQ(mRuntime.addedSettings().at(1).snapshot.tape[0], V::u32(10));

    mRuntime.removeSettings(1, mKernel, mStatus);
    EXPECT_TRUE(mRuntime.addedSettings().empty());
    mRuntime.removeSettings(1, mKernel, mStatus);
    EXPECT_EQ(mStatus.code, kBadPrimitiveID) << "an id not added";
    mStatus.clear();
    // Removing the settings did not release id 1, but an update needs settings that are currently
    // added, not just a reserved id.
    mRuntime.updateSettings(settings, mKernel, 0, mStatus);
    EXPECT_EQ(mStatus.code, kBadPrimitiveID);
    mStatus.clear();

    tProbeSettings unreserved;
    unreserved.setRuntimePrimitiveID(77, mStatus);
    mRuntime.addSettings(unreserved, "x", mKernel, mStatus);
    EXPECT_EQ(mStatus.code, kBadPrimitiveID) << "an id never reserved";
    // Every probe made for a read-back was deleted again, after refused calls as well.
    EXPECT_EQ(nQOBJ100::testing::createdCount("test::tProbeSettings"),
              nQOBJ100::testing::deletedCount("test::tProbeSettings"));
}

TEST_F(tRecordingSettingsManagerTest, AReadBackThatDiffersIsRefused) {
    tProbeSettings settings;
    settings.value = 3;
    settings.setRuntimePrimitiveID(mRuntime.reservePrimitiveID(mStatus), mStatus);
    // Writing gives 3, but the object read back keeps its initial 0, so the two do not match.
    tProbeSettings::sReadDropsValue = true;
    mRuntime.addSettings(settings, "x", mKernel, mStatus);
    EXPECT_EQ(mStatus.code, nQOBJ100::testing::kReadBackMismatch);
    EXPECT_TRUE(mRuntime.addedSettings().empty());
}

TEST_F(tRecordingSettingsManagerTest, InjectedFailuresChangeNothing) {
    tProbeSettings settings;
    settings.setRuntimePrimitiveID(mRuntime.reservePrimitiveID(mStatus), mStatus);
    mRuntime.failCall(tCall::kAdd, 1, -1234);
    mRuntime.addSettings(settings, "x", mKernel, mStatus);
    EXPECT_EQ(mStatus.code, -1234);
    EXPECT_TRUE(mRuntime.addedSettings().empty());
    mStatus.clear();
    // The same settings and id go through now, which shows that the failed add left no trace of
    // them.
    mRuntime.addSettings(settings, "x", mKernel, mStatus);
    EXPECT_EQ(mStatus.code, 0) << "only the first add fails";

    mRuntime.failEveryCall(tCall::kReserve, -55);
    EXPECT_EQ(mRuntime.reservePrimitiveID(mStatus), 0xFFFFFFFFu);
    EXPECT_EQ(mStatus.code, -55);
    // The failed reserve used up no id; only the one from the start of the test is held.
    EXPECT_EQ(mRuntime.reservedIDs(), (std::set<uint32_t>{1}));
}

TEST_F(tRecordingSettingsManagerTest, ControlsAreJournalledWithTheirBlocks) {
    nQRTL100::tFixedSizeControlParameterBlock input(4);
    nQRTL100::tFixedSizeControlParameterBlock output(2);
    input.writeU32(0x0A0B0C0D, mStatus);
    // Scripts three bytes for code 256 of primitive 5, one more than the output block can take.
    mRuntime.setControlOutput(5, 256, {7, 8, 9});
    // Id 5 was never reserved: unlike adding settings, a control is not checked against the ids.
    mRuntime.control({5, 256}, &input, &output, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    const auto& record = mRuntime.calls().back();
    EXPECT_EQ(record.primitiveID, 5u);
    EXPECT_EQ(record.controlCode, 256u);
    // The input bytes are recorded as they lie in the block, lowest byte first.
    EXPECT_EQ(record.input, (std::vector<uint8_t>{0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(record.outputCapacity, 2u);
    EXPECT_EQ(output.getBufferPtr()[0], 7);
    EXPECT_EQ(output.getBufferPtr()[1], 8) << "copied up to the capacity";

    EXPECT_EQ(mRuntime.isRemoteRuntime(mStatus), 0u);
    // Preset to show that a runtime that is not remote does write an empty host name.
    std::u16string host = u"unchanged";
    mRuntime.getRuntimeHostName(host, mStatus);
    EXPECT_EQ(host, u"");
    mRuntime.setRemote(1, u"rack-7");
    EXPECT_EQ(mRuntime.isRemoteRuntime(mStatus), 1u);
    mRuntime.getRuntimeHostName(host, mStatus);
    EXPECT_EQ(host, u"rack-7");
}

// A benchmark sets the bookkeeping aside: the runtime still keeps what it was given and counts
// its bytes, but journals nothing and checks no read-back (a read-back that differs goes
// unnoticed); the terminal utilities journal nothing either.
TEST_F(tRecordingSettingsManagerTest, WithoutBookkeepingOnlyTheStateIsKept) {
    setBookkeeping(false);
    EXPECT_FALSE(bookkeeping());
    tProbeSettings settings;
    settings.value = 9;
    settings.setRuntimePrimitiveID(mRuntime.reservePrimitiveID(mStatus), mStatus);
    // A read-back would now differ and be refused, so the add below succeeds only because none is
    // made.
    tProbeSettings::sReadDropsValue = true;
    mRuntime.addSettings(settings, "x", mKernel, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(mRuntime.addedSettings().at(1).snapshot.bytes,
              (std::vector<uint8_t>{9, 0, 0, 0, 1, 0, 0, 0}));
    settings.value = 10;
    mRuntime.updateSettings(settings, mKernel, 0, mStatus);
    EXPECT_EQ(mRuntime.addedSettings().at(1).snapshot.bytes,
              (std::vector<uint8_t>{10, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_TRUE(mRuntime.addedSettings().at(1).snapshot.tape.empty()) << "no tape is kept";
    mRuntime.addSettings(settings, "again", mKernel, mStatus);
    EXPECT_EQ(mStatus.code, kBadPrimitiveID) << "the ids are still policed";
    // Two writes of 8 bytes each, one from the add and one from the update.
    EXPECT_EQ(mRuntime.settingsBytesWritten(), 16u) << "the refused add wrote nothing";
    EXPECT_TRUE(mRuntime.calls().empty());
    EXPECT_EQ(nQOBJ100::testing::createdCount("test::tProbeSettings"), 0u) << "no read-back";

    mStatus.clear();
    tScriptedTerminalUtilities utilities;
    std::u16string qualified;
    // The device is an empty GUID, but the name already carries its own device and is passed
    // through unchanged.
    utilities.qualifyTerminalName(u"/Dev1/PFI0", nQOBJ100::tGUID(), qualified, mStatus);
    EXPECT_EQ(qualified, u"/Dev1/PFI0");
    EXPECT_TRUE(terminalCalls().empty());

    setBookkeeping(true);
    // Has to be off again before the update, as the read-back is checked from here on.
    tProbeSettings::sReadDropsValue = false;
    mRuntime.updateSettings(settings, mKernel, 0, mStatus);
    // Only the update is counted; the calls made without bookkeeping are not added afterwards.
    EXPECT_EQ(mRuntime.calls().size(), 1u);
    EXPECT_EQ(nQOBJ100::testing::createdCount("test::tProbeSettings"), 1u) << "read back again";
}

// Widens the digits one by one, which is enough because a number's text is plain ASCII.
std::u16string wide(std::size_t number) {
    const std::string text = std::to_string(number);
    return std::u16string(text.begin(), text.end());
}

// A long-running host's journals stay bounded and keep the latest calls in order: past its
// limit the runtime's journal drops its oldest eighth, the library's others their oldest entry.
TEST_F(tRecordingSettingsManagerTest, JournalsKeepTheirLatestCallsWithinTheirLimits) {
    for (std::size_t i = 0; i < kRuntimeJournalLimit + 10; ++i)
        mRuntime.reservePrimitiveID(mStatus);
    EXPECT_LE(mRuntime.calls().size(), kRuntimeJournalLimit);
    // Right after the oldest eighth is dropped about seven eighths are left, so the size lies
    // between that and the limit.
    EXPECT_GT(mRuntime.calls().size(), kRuntimeJournalLimit * 7 / 8 - 1);
    // Ids count from 1 and none is released, so the last call holds the id limit + 10.
    EXPECT_EQ(mRuntime.calls().back().primitiveID, kRuntimeJournalLimit + 10);

    tScriptedTerminalUtilities utilities;
    std::u16string qualified;
    for (std::size_t i = 0; i < kJournalLimit + 10; ++i)
        utilities.qualifyTerminalName(u"/Dev1/PFI" + wide(i), nQOBJ100::tGUID(), qualified,
                                      mStatus);
    const auto calls = terminalCalls();
    EXPECT_LE(calls.size(), kJournalLimit);
    EXPECT_EQ(calls.size(), kJournalLimit);
    // Names run from PFI0 to PFI(limit + 9), ten more than fit. PFI0 to PFI9 were dropped one at a
    // time, leaving PFI10 as the oldest.
    EXPECT_EQ(calls.front().name, u"/Dev1/PFI" + wide(10));
    EXPECT_EQ(calls.back().name, u"/Dev1/PFI" + wide(kJournalLimit + 9));
}

}  // namespace
}  // namespace nQRTX220::testing

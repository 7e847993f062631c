/*
 * Drives a settings manager against a runtime that records each call, and compares the order and
 * content of those calls. Initializing reserves an id and writes it into the settings, the first
 * commit adds, later ones update, a remove makes the next commit add again, and the destructor
 * gives the id back. A failed status passed to commit or remove suppresses the call, so the tests
 * keep failed statuses apart from the good one. The links-modified value of an update comes from
 * the caller, from a fixed trait or from the settings themselves, depending on the settings type.
 */
#include "qmiox/tSettingsManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "package/tClassFrame.h"
#include "qbuf/tBufferInputStreamUserModeSettings.h"
#include "qmior/eeprom/tEEPROMSettings.h"
#include "qmior/tSettingsFrame.h"
#include "qobj/testing.h"
#include "qrtx2/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"

namespace nQVELRU_TEST {

// Settings of the test's own whose manager passes a fixed links-modified value.
class tFixedLinkSettings : public nQVELR100::tSettingsFrame<tFixedLinkSettings> {
    QVELRU_CLASS_FRAME()
  public:
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override {
        nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
    }
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override {
        nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    }
};
QVELRU_DEFINE_CLASS_FRAME(tFixedLinkSettings, nQRTL100::tPrimitiveSettings)

}  // namespace nQVELRU_TEST

// An explicit specialization must be declared before the first use that would instantiate the
// template, and in a namespace that encloses it. That is why the test's namespace is closed here
// and reopened below.
template <>
struct nQVELX100::tSettingsManagerTraits<nQVELRU_TEST::tFixedLinkSettings>
    : nQVELX100::tFixedLinksModified<1> {};

namespace nQVELRU_TEST {
namespace {

using nQRTX220::testing::tCall;
using nQVELX100::tSettingsManager;
using V = nQOBJ100::tStreamValue;

const nQOBJ100::tGUID kDevice(0x01020304, 0x0506, 0x0708, {1, 1, 2, 2, 3, 3, 4, 4});
constexpr const char* kSupervisor = "nQVELR100::tZORAEEPROMSupervisor";

class tSettingsManagerTest : public tStandInFixture {
  protected:
    std::vector<tCall> calls() const { return mRuntime.callKinds(); }

    // Ties the class name to the functions that create and destroy the test's own settings. As the
    // first member it is built before the runtime and destroyed after it.
    nQOBJ100::tClassImplementation mRegistration{
        "test::tFixedLinkSettings", &nQVELR100::createInstance<tFixedLinkSettings>,
        &nQVELR100::destroyInstance, &tFixedLinkSettings::kClassIDWord};
    nQRTX220::testing::tRecordingSettingsManager mRuntime;
    // Must stay ahead of mKernel and mIdentifier: members are built in the order of declaration,
    // and both take this status in their initializers.
    nQSTAT100::tStatus2 mStatus;
    nQRTL100::tEnvironmentID mKernel{2, 0, mStatus};
    nQRTL100::tGeneralIdentifier mIdentifier{kDevice, "tEEPROM", 0, mStatus};
};

TEST_F(tSettingsManagerTest, AnUnboundManagerCallsNothing) {
    {
        tSettingsManager<nQVELR100::tEEPROMSettings> manager;
        // 0xFFFFFFFF marks a manager that holds no id. The destructor then has nothing to release,
        // which the check after the block confirms.
        EXPECT_EQ(manager.primitiveID, 0xFFFFFFFFu);
        EXPECT_EQ(manager.committed, 0u);
        EXPECT_EQ(manager.primitiveSettingsManager, nullptr);
        manager.remove(mStatus);
        EXPECT_EQ(mStatus.code, 0);
    }
    EXPECT_TRUE(calls().empty());
}

TEST_F(tSettingsManagerTest, CommitAddsThenUpdatesRemoveThenAddsAgain) {
    {
        tSettingsManager<nQVELR100::tEEPROMSettings> manager;
        manager.initialize(mRuntime, mKernel, mIdentifier, kSupervisor, mStatus);
        ASSERT_EQ(mStatus.code, 0);
        EXPECT_EQ(manager.primitiveID, 1u);
        // The id is kept twice, in the manager and in the settings, and the two must agree because
        // the settings carry it to the runtime when they are written.
        EXPECT_EQ(manager.settings.getRuntimePrimitiveID(mStatus), 1u);
        EXPECT_TRUE(manager.settings.identifier == mIdentifier);
        EXPECT_EQ(manager.committed, 0u);

        manager.commit(mStatus, 0);
        EXPECT_EQ(manager.committed, 1u);
        // This refers to the latest call, so it is read completely before the next commit records
        // another.
        const auto& add = mRuntime.calls().back();
        EXPECT_EQ(add.call, tCall::kAdd);
        EXPECT_EQ(add.supervisor, kSupervisor);
        EXPECT_EQ(add.environment, (nQRTX220::testing::tEnvironment{2, 0, ""}));
        EXPECT_EQ(add.settings.className, "nQVELR100::tEEPROMSettings");
        EXPECT_EQ(add.settings.tape[4], V::string("tEEPROM"));
        EXPECT_EQ(add.settings.tape.back(), V::u32(1)) << "the base part carries the id";

        manager.commit(mStatus, 1);
        EXPECT_EQ(mRuntime.calls().back().call, tCall::kUpdate);
        EXPECT_EQ(mRuntime.calls().back().linksModified, 1u);
        // Removing clears the committed flag but keeps the id, so the commit that follows is an
        // add again under the same id.
        manager.remove(mStatus);
        EXPECT_EQ(manager.committed, 0u);
        manager.commit(mStatus, 0);
        EXPECT_EQ(mStatus.code, 0);
        EXPECT_EQ(manager.committed, 1u);
    }
    // The destructor gives the id back and removes nothing.
    EXPECT_EQ(calls(), (std::vector<tCall>{tCall::kReserve, tCall::kAdd, tCall::kUpdate,
                                           tCall::kRemove, tCall::kAdd, tCall::kRelease}));
    EXPECT_EQ(mRuntime.calls().back().primitiveID, 1u);
    EXPECT_TRUE(mRuntime.reservedIDs().empty());
}

TEST_F(tSettingsManagerTest, AFixedInstantiationPassesItsOwnValue) {
    tSettingsManager<tFixedLinkSettings> manager;
    manager.initialize(mRuntime, mKernel, "test::tFixedLinkSupervisor", mStatus);
    manager.commit(mStatus);
    // The first commit is an add; only the second is an update, whose links-modified value can be
    // compared. No argument is given, so the 1 comes from the traits above.
    manager.commit(mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(mRuntime.calls().back().call, tCall::kUpdate);
    EXPECT_EQ(mRuntime.calls().back().linksModified, 1u);
}

TEST_F(tSettingsManagerTest, AnErrorMakesNoCallAndKeepsTheFlag) {
    tSettingsManager<nQVELR100::tEEPROMSettings> manager;
    manager.initialize(mRuntime, mKernel, mIdentifier, kSupervisor, mStatus);
    manager.remove(mStatus);  // never committed: no call
    nQSTAT100::tStatus2 failed;
    failed.code = -1;
    // With an error already in the status the commit returns without an add and leaves the flag at
    // 0, so a later commit still adds.
    manager.commit(failed, 0);
    EXPECT_EQ(manager.committed, 0u);
    manager.commit(mStatus, 0);
    manager.remove(failed);
    // The refused remove leaves the flag set, since the runtime still holds the settings.
    EXPECT_EQ(manager.committed, 1u);
    EXPECT_EQ(failed.code, -1);
    // The manager is still alive at this point, so no release has been recorded yet.
    EXPECT_EQ(calls(), (std::vector<tCall>{tCall::kReserve, tCall::kAdd}));
}

TEST_F(tSettingsManagerTest, AFailedAddStillMarksCommitted) {
    tSettingsManager<nQVELR100::tEEPROMSettings> manager;
    manager.initialize(mRuntime, mKernel, mIdentifier, kSupervisor, mStatus);
    // Makes the first add fail with -4711. The flag is set all the same, so the manager does not
    // try a second add.
    mRuntime.failCall(tCall::kAdd, 1, -4711);
    manager.commit(mStatus, 0);
    EXPECT_EQ(mStatus.code, -4711);
    EXPECT_EQ(manager.committed, 1u);
    // Without this the old error would suppress the next commit.
    mStatus.clear();
    manager.commit(mStatus, 0);
    EXPECT_EQ(mRuntime.calls().back().call, tCall::kUpdate) << "the next commit updates";
}

TEST_F(tSettingsManagerTest, InitializeWithAnErrorKeepsNoId) {
    {
        tSettingsManager<nQVELR100::tEEPROMSettings> manager;
        nQSTAT100::tStatus2 failed;
        failed.code = -1;
        // The runtime is still asked for an id, but with the failed status none is kept and the
        // settings get no identifier.
        manager.initialize(mRuntime, mKernel, mIdentifier, kSupervisor, failed);
        EXPECT_EQ(manager.primitiveID, 0xFFFFFFFFu);
        EXPECT_EQ(manager.supervisorClassName, kSupervisor) << "the steps still run";
        EXPECT_EQ(manager.primitiveSettingsManager, &mRuntime);
        EXPECT_EQ(manager.settings.identifier.getNumber(), -1) << "no identifier copy";
        // Without an id there is nothing to commit under: refused, and the runtime is not
        // asked.
        manager.commit(mStatus, 0);
        EXPECT_EQ(mStatus.code, -50004);
        mStatus.clear();
        // Nothing was committed, so this makes no call and needs no id.
        manager.remove(mStatus);
        EXPECT_EQ(manager.committed, 0u);
    }
    EXPECT_EQ(calls(), (std::vector<tCall>{tCall::kReserve})) << "nothing released";
}

TEST_F(tSettingsManagerTest, ASupervisorNameThatCannotBeStored) {
    struct {
        bool withIdentifier;
        uint32_t line;
    } forms[] = {{true, 157}, {false, 59}};
    for (const auto& form : forms) {
        tSettingsManager<nQVELR100::tEEPROMSettings> manager;
        nQSTAT100::tStatus2 status;
        {
            // The braces confine the forced failure to the initialize call, so the checks below
            // can allocate again. The name has 32 characters, too long for the inline buffers of
            // common string classes, so copying it has to allocate.
            tFailNthGlobalAllocation failNameCopy(1);
            if (form.withIdentifier)
                manager.initialize(mRuntime, mKernel, mIdentifier, kSupervisor, status);
            else
                manager.initialize(mRuntime, mKernel, kSupervisor, status);
        }
        EXPECT_EQ(status.code, -50352);
        EXPECT_STREQ(status.getComponent(), "qvelru");
        EXPECT_STREQ(status.getSourceFile(), "qmiox/tSettingsManager");
        EXPECT_EQ(status.getLine(), form.line);
        EXPECT_EQ(manager.primitiveID, 0xFFFFFFFFu);
    }
    // Neither form may leave an id reserved, as the manager holds none that its destructor could
    // give back.
    EXPECT_TRUE(mRuntime.reservedIDs().empty());
}

TEST_F(tSettingsManagerTest, ACloneOfTheSettingsCarriesTheReservedId) {
    tSettingsManager<nQVELR100::tEEPROMSettings> manager;
    manager.initialize(mRuntime, mKernel, mIdentifier, kSupervisor, mStatus);
    manager.initialize(mRuntime, mKernel, mIdentifier, kSupervisor, mStatus);
    EXPECT_EQ(manager.primitiveID, 2u) << "a second initialize reserves anew";
    int32_t code = 0;
    auto* clone = dynamic_cast<nQVELR100::tEEPROMSettings*>(manager.settings.clone(code));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getRuntimePrimitiveID(mStatus), 2u);
    EXPECT_TRUE(clone->identifier == mIdentifier);
    // The clone belongs to the caller and is destroyed through its own class, the counterpart of
    // how such objects are created, not with a plain delete.
    clone->getClass(code)->deleteInstance(clone, code);
    // The first id stays reserved; give it back so nothing is left.
    mRuntime.releasePrimitiveID(1, mStatus);
    EXPECT_EQ(mStatus.code, 0);
}

TEST_F(tSettingsManagerTest, BufferStreamSettings) {
    tSettingsManager<nQBUFR100::tBufferInputStreamUserModeSettings> manager;
    nQSTAT100::tStatus2 failed;
    failed.code = -1;
    // This differs from the EEPROM settings, where a failed status still lets the name and the
    // runtime be stored and a reserve be made.
    manager.initialize(mRuntime, mKernel, "nQBUFR100::tSupervisor", failed);
    EXPECT_TRUE(calls().empty()) << "nothing at all with a failed status";
    EXPECT_TRUE(manager.supervisorClassName.empty());
    EXPECT_EQ(manager.primitiveSettingsManager, nullptr);

    manager.initialize(mRuntime, mKernel, manager.settings.getSupervisorClassName(), mStatus);
    // Changes the settings after they are bound, so that they have a modification to answer for.
    manager.settings.setKernelPrimitiveID(8);
    manager.commit(mStatus);
    manager.commit(mStatus);
    // The add before did not reset the answer: it stays 1 until acceptChanges() is called, and the
    // next update then passes 0.
    EXPECT_EQ(mRuntime.calls().back().linksModified, 1u) << "the settings' own answer";
    manager.settings.acceptChanges();
    manager.commit(mStatus);
    EXPECT_EQ(mRuntime.calls().back().linksModified, 0u);
    EXPECT_EQ(mStatus.code, 0);
    // Only one add was made, so the 1 is the reserved id and not a position. The supervisor name
    // is the one the settings gave to initialize.
    EXPECT_EQ(mRuntime.addedSettings().at(1).supervisor,
              "nQBUFR100::tBufferInputStreamUserModeSupervisor");
}

}  // namespace
}  // namespace nQVELRU_TEST

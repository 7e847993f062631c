#include "qmior/tRemoteChildDeviceDisablerSupervisor.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "qmior/ai/tAIADCSettings.h"
#include "qmior/tRemoteChildDeviceDisablerSettings.h"
#include "qobj/testing.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/settingsStreams.h"
#include "support/tChildDriverClients.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace K = nQVELRK::testing;
namespace Q = nQRTL100::testing;
using namespace nQVELRU_TEST;
using nQOBJ100::tGUID;
using nQSTAT100::tStatus2;
using S = tRemoteChildDeviceDisablerSupervisor;
using tSettings = tRemoteChildDeviceDisablerSettings;

const tGUID kParent(0x11111111, 1, 1, {1, 0, 0, 0, 0, 0, 0, 3});
const tGUID kChild(0xAAAAAAAA, 2, 2, {2, 0, 0, 0, 0, 0, 0, 3});

class RemoteChildDeviceDisablerSupervisorTest : public tStandInFixture {
  protected:
    // The board with its child and the child's client must exist before a test reserves or
    // controls. The settings already name the parent, but they are not applied here, so a test can
    // begin with a supervisor that has no proxy.
    void SetUp() override {
        tStandInFixture::SetUp();
        mSettingsObject.emplace(tSettings::kClassName);
        mSupervisorObject.emplace(S::kClassName);
        K::tBoard parent;
        parent.children = {kChild};
        K::addBoard(kParent, parent);
        tChildDriverClients::addChild(kChild, kOlderChildClient);
        settings().device = kParent;
    }
    void TearDown() override {
        // Child clients must be gone while the supervisor still lives, since they belong to a
        // single control call. Driver handles may last as long as the supervisor and are counted
        // only after it is destroyed.
        EXPECT_EQ(Q::liveDriverClients(), 0);
        mSupervisorObject.reset();
        mSettingsObject.reset();
        EXPECT_EQ(Q::liveDriverHandles(), 0) << "the supervisor's proxy and disabler went with it";
        tStandInFixture::TearDown();
    }
    tSettings& settings() { return as<tSettings>(*mSettingsObject->object); }
    nQRTL100::iPrimitiveSettings* settingsPart() { return mSettingsObject->settings; }
    S& supervisor() { return as<S>(*mSupervisorObject->object); }
    // The line is compared as well as the code, because a missing proxy and a missing disabler
    // both give kErrNullPointer and differ only there.
    static void expectStatus(const tStatus2& status, int32_t code, uint32_t line) {
        EXPECT_EQ(status.code, code);
        EXPECT_STREQ(status.getSourceFile(), S::kSourceFile);
        EXPECT_EQ(status.getLine(), line);
    }

    tChildDriverClients mClients;
    std::optional<tByName> mSettingsObject;
    std::optional<tByName> mSupervisorObject;
};

TEST_F(RemoteChildDeviceDisablerSupervisorTest, SettingsStreamTheDeviceThenTheBasePart) {
    tByName fresh(tSettings::kClassName);
    expectStatusRulesOfWrite(*fresh.settings, concat({u32s({0, 0, 0, 0}), kDefaultBase}));

    tStatus2 status;
    settings().setRuntimePrimitiveID(7, status);
    // The GUID takes four words: the first field, the two 16-bit fields packed into one, then the
    // eight bytes as two little-endian words. The final byte 3 thus lands at the top of
    // 0x03000000. The base part's primitive ID, 7, comes last.
    const nQOBJ100::tTape expected = u32s({0x11111111, 0x00010001, 0x00000001, 0x03000000, 7});
    EXPECT_EQ(tapeOf(*settingsPart()), expected);
    expectReadBack(*settingsPart(), *fresh.settings);
    EXPECT_EQ(as<tSettings>(*fresh.object).device, kParent);
    expectTruncatedStreamsFail(tSettings::kClassName, *settingsPart());

    int32_t code = 0;
    nQOBJ100::iCloneable* clone = settingsPart()->clone(code);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(code, 0);
    auto* copy = dynamic_cast<tSettings*>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->device, kParent);
    EXPECT_EQ(copy->getRuntimePrimitiveID(status), 7u);
    EXPECT_EQ(tapeOf(*copy), expected);
    deleteClone(clone);
}

TEST_F(RemoteChildDeviceDisablerSupervisorTest,
       ControlsTheLocalDisablerOnlyBetweenReserveAndUnreserve) {
    tStatus2 status;
    supervisor().control(430, nullptr, nullptr, status);
    expectStatus(status, kErrNullPointer, S::kNoDisablerLine);

    // No settings applied: nothing is built on a missing proxy.
    tStatus2 unset;
    supervisor().reserve(unset);
    expectStatus(unset, kErrNullPointer, S::kNoProxyLine);
    EXPECT_FALSE(supervisor().holdsDisabler());

    tStatus2 good;
    supervisor().initialize(settingsPart(), nullptr, good);
    EXPECT_TRUE(supervisor().holdsDriverProxy());
    EXPECT_EQ(Q::liveDriverHandles(), 1);
    // The second reserve must keep the disabler it finds; a new one in addition would raise the
    // handle count to 3.
    for (int round = 0; round < 2; ++round) supervisor().reserve(good);
    EXPECT_EQ(Q::liveDriverHandles(), 2) << "the proxy and one disabler's clone";

    // An unknown code is refused even while a disabler is held, and nothing reaches the driver.
    // The status now carries that error, so the next controls use a new one.
    supervisor().control(432, nullptr, nullptr, good);
    expectStatus(good, kErrNotSupportedByProxy, S::kUnknownControlLine);
    EXPECT_TRUE(K::controls().empty());

    tStatus2 disabling;
    supervisor().control(430, nullptr, nullptr, disabling);
    supervisor().control(431, nullptr, nullptr, disabling);
    EXPECT_EQ(disabling.code, 0);
    EXPECT_EQ(tChildDriverClients::events(),
              (std::vector<tChildEvent>{{kChild, tChildAction::kDisable},
                                        {kChild, tChildAction::kEnable}}));

    // The steps without a task of their own change nothing.
    supervisor().prepare(nullptr, disabling);
    supervisor().commit(disabling);
    supervisor().uncommit(disabling);
    // Even finalize leaves the disabler in place; unreserve is the step that drops it.
    supervisor().finalize(disabling);
    supervisor().reservedOperation9(disabling);
    supervisor().reservedOperation10(disabling);
    EXPECT_EQ(disabling.code, 0);
    EXPECT_TRUE(supervisor().holdsDisabler());

    supervisor().unreserve(disabling);
    EXPECT_FALSE(supervisor().holdsDisabler());
    EXPECT_EQ(Q::liveDriverHandles(), 1);
    tStatus2 after;
    supervisor().control(431, nullptr, nullptr, after);
    expectStatus(after, kErrNullPointer, S::kNoDisablerLine);
}

TEST_F(RemoteChildDeviceDisablerSupervisorTest, RefusesSettingsOfAnotherClass) {
    tByName other(tAIADCSettings::kClassName);
    // A null pointer and settings of a foreign class get the same answer, and neither may create a
    // proxy.
    for (nQRTL100::iPrimitiveSettings* wrong :
         {other.settings, static_cast<nQRTL100::iPrimitiveSettings*>(nullptr)}) {
        tStatus2 status;
        supervisor().applySettings(wrong, status);
        expectStatus(status, kErrWrongClass, S::kWrongSettingsLine);
        EXPECT_FALSE(supervisor().holdsDriverProxy());
    }
    // New settings replace the proxy.
    tStatus2 status;
    supervisor().applySettings(settingsPart(), status);
    supervisor().applySettings(settingsPart(), status);
    EXPECT_EQ(status.code, 0);
    // Two applications leave one handle, so the first proxy was released when the second took its
    // place.
    EXPECT_EQ(Q::liveDriverHandles(), 1);
}

}  // namespace
}  // namespace nQVELR100

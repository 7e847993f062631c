// Loading and unloading the plug-in the way the framework's host does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "qhost/testing.h"
#include "qobj/tClass.h"
#include "qobj/testing.h"
#include "win/testing.h"

namespace {

using tForcePhase = void (*)(int32_t, int32_t);

// Copies the event numbers from index from to the end of the log, so a whole start and stop order
// can be compared as one vector. Passing 0 takes the complete log, and an index at or past the end
// gives an empty vector.
std::vector<uint32_t> eventsSince(std::size_t from) {
    std::vector<uint32_t> events;
    const auto& log = nQHOST::testing::packageEvents();
    for (std::size_t i = from; i < log.size(); ++i) events.push_back(log[i].event);
    return events;
}

bool isRegistered(const char* name) {
    int32_t status = 0;
    return nQOBJ100::tClass::forName(name, status) != nullptr;
}

// Builds the callback that load takes, which looks up the plug-in's own hook and sets the result
// one phase will answer. It has to take effect before the entry point runs, since the tests force
// phases 0 and 2 during the load itself. The values are captured by copy because the callback is
// used after this function has returned.
auto forcePhase(int32_t phase, int32_t result) {
    return [=](nHOST::tModule& module) {
        auto force = reinterpret_cast<tForcePhase>(module.lookup("qvelruForcePhaseResultForTests"));
        // ASSERT_NE needs a function returning void, which this lambda is. On a missing hook it
        // leaves only the lambda, not the test that called load.
        ASSERT_NE(force, nullptr);
        force(phase, result);
    };
}

class ModuleEntry : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests count events from index 0, so the log has to be empty before each of them
        // loads the module.
        nQHOST::testing::reset();
        nWIN::testing::reset();
    }
    // Clears scripted state such as failModuleFileName(true), which would otherwise stay set after
    // the test that asked for it.
    void TearDown() override { nWIN::testing::reset(); }
};

TEST_F(ModuleEntry, LoadAnnouncesZeroThenTwoAndUnloadRunsThreeThenOne) {
    nHOST::tModule module;
    ASSERT_TRUE(module.load(QVELRU_PLUGIN_PATH)) << module.getError();
    EXPECT_EQ(eventsSince(0), (std::vector<uint32_t>{0, 2}));
    for (const auto& event : nQHOST::testing::packageEvents()) {
        EXPECT_EQ(event.module, "qvelru.dll");
        EXPECT_EQ(event.phaseName, "qfwMain");
        EXPECT_NE(event.phase, nullptr);
        EXPECT_FALSE(event.banner.empty());
    }
    // The phase function handed to the log is the module's own.
    EXPECT_EQ(reinterpret_cast<void*>(nQHOST::testing::packageEvents()[0].phase),
              module.lookup("qfwMain"));
    EXPECT_TRUE(isRegistered("nQVELR100::tNetworkVersion"));

    ASSERT_TRUE(module.unload());
    // Unloading does not clear the log, so the two load events still stand before the stop phases
    // 3 and 1.
    EXPECT_EQ(eventsSince(0), (std::vector<uint32_t>{0, 2, 3, 1}));
    EXPECT_TRUE(nQHOST::testing::loggedEvents().empty());
}

TEST_F(ModuleEntry, UnloadLeavesNoRegisteredName) {
    {
        // There is no explicit unload here: leaving the scope destroys the module, and that alone
        // must remove the registered names.
        nHOST::tModule module;
        ASSERT_TRUE(module.load(QVELRU_PLUGIN_PATH)) << module.getError();
        EXPECT_FALSE(nQOBJ100::testing::registeredNames().empty());
    }
    EXPECT_TRUE(nQOBJ100::testing::registeredNames().empty());
    EXPECT_FALSE(isRegistered("nQVELR100::tNetworkVersion"));
}

TEST_F(ModuleEntry, FailedPhaseTwoRefusesTheLoadAndRunsOnlyPhaseOne) {
    nHOST::tModule module;
    EXPECT_FALSE(module.load(QVELRU_PLUGIN_PATH, forcePhase(2, -12345)));
    EXPECT_FALSE(module.isLoaded());
    // Phase 0 succeeded and is undone by phase 1. Phase 2 failed, so its counterpart, phase 3, is
    // not run.
    EXPECT_EQ(eventsSince(0), (std::vector<uint32_t>{0, 2, 1}));
    ASSERT_EQ(module.getEntryAnswers().size(), 2u);
    // Each answer pairs the reason given to DllMain with its result. Reason 1, process attach, is
    // answered 0 to refuse the load; the host then calls with reason 0, process detach, which is
    // answered 1.
    EXPECT_EQ(module.getEntryAnswers()[0], (std::pair<uint32_t, int32_t>{1, 0}));
    EXPECT_EQ(module.getEntryAnswers()[1], (std::pair<uint32_t, int32_t>{0, 1}));

    const auto& logged = nQHOST::testing::loggedEvents();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].component, "qfwpkg32u");
    EXPECT_EQ(logged[0].prefix, ".\\source\\package\\windows\\tmplW32:84 - ");
    EXPECT_EQ(logged[0].level, 10);
    EXPECT_EQ(logged[0].text, "");
    // The message must hold the same path that was given to load, the status as a signed decimal
    // and a closing newline.
    const std::string path = QVELRU_PLUGIN_PATH;
    EXPECT_EQ(logged[0].message,
              "DllMain(DLL_PROCESS_ATTACH) of " + path + " failed with status -12345\n");
    EXPECT_TRUE(nQOBJ100::testing::registeredNames().empty());
}

TEST_F(ModuleEntry, FailedPhaseZeroSkipsPhaseTwoAndRunsNoStopPhase) {
    nHOST::tModule module;
    EXPECT_FALSE(module.load(QVELRU_PLUGIN_PATH, forcePhase(0, -1)));
    // The event for phase 0 is recorded although the phase fails. Nothing was started, so phase 1
    // has nothing to undo and does not appear.
    EXPECT_EQ(eventsSince(0), (std::vector<uint32_t>{0}));
    ASSERT_EQ(nQHOST::testing::loggedEvents().size(), 1u);
}

TEST_F(ModuleEntry, UnreadableModulePathIsLoggedAsUnknown) {
    // Set before the load because the path is asked for while the failure message is being built.
    // The status must still be reported when the path is not available.
    nWIN::testing::failModuleFileName(true);
    nHOST::tModule module;
    EXPECT_FALSE(module.load(QVELRU_PLUGIN_PATH, forcePhase(2, -7)));
    ASSERT_EQ(nQHOST::testing::loggedEvents().size(), 1u);
    EXPECT_EQ(nQHOST::testing::loggedEvents()[0].message,
              "DllMain(DLL_PROCESS_ATTACH) of Unknown failed with status -7\n");
}

TEST_F(ModuleEntry, ThreadsRunPhasesFourAndFiveWithoutEvents) {
    nHOST::tModule module;
    ASSERT_TRUE(module.load(QVELRU_PLUGIN_PATH)) << module.getError();
    // Taken after the load, so that its own events are left out of the comparison.
    const std::size_t before = nQHOST::testing::packageEvents().size();
    EXPECT_TRUE(module.attachThread());
    EXPECT_TRUE(module.detachThread());
    EXPECT_EQ(nQHOST::testing::packageEvents().size(), before);

    // A failing phase 4 refuses the thread and is logged; a failing phase 5 is ignored.
    auto force = reinterpret_cast<tForcePhase>(module.lookup("qvelruForcePhaseResultForTests"));
    ASSERT_NE(force, nullptr);
    // The hook is called directly on the loaded module, since phases 4 and 5 run for threads and
    // not during the load.
    force(4, -3);
    force(5, -4);
    EXPECT_FALSE(module.attachThread());
    EXPECT_TRUE(module.detachThread());
    // Two failures were forced but one entry is expected: -3 from phase 4 is logged, -4 from phase
    // 5 is not.
    ASSERT_EQ(nQHOST::testing::loggedEvents().size(), 1u);
    const auto& logged = nQHOST::testing::loggedEvents()[0];
    EXPECT_EQ(logged.prefix, ".\\source\\package\\windows\\tmplW32:94 - ");
    EXPECT_EQ(logged.message, "DllMain(DLL_THREAD_ATTACH) of " + std::string(QVELRU_PLUGIN_PATH) +
                                  " failed with status -3\n");
    EXPECT_EQ(nQHOST::testing::packageEvents().size(), before);
}

TEST_F(ModuleEntry, UnknownReasonIsAnsweredTrue) {
    nHOST::tModule module;
    ASSERT_TRUE(module.load(QVELRU_PLUGIN_PATH)) << module.getError();
    using tEntry = int32_t (*)(void*, uint32_t, void*);
    auto entry = reinterpret_cast<tEntry>(module.lookup("DllMain"));
    const std::size_t before = nQHOST::testing::packageEvents().size();
    // Calls the exported entry point directly, past the host. Windows defines the reasons 0 to 3,
    // so 77 matches none of them and must give 1 without running a logged phase.
    EXPECT_EQ(entry(nullptr, 77, nullptr), 1);
    EXPECT_EQ(nQHOST::testing::packageEvents().size(), before);
}

TEST_F(ModuleEntry, MissingLibraryGivesAClearError) {
    nHOST::tModule module;
    EXPECT_FALSE(module.load("/nonexistent/libqvelru.so"));
    // The error has to name the path that was tried, so that a wrong plug-in path can be
    // recognised from the test output.
    EXPECT_NE(module.getError().find("/nonexistent/libqvelru.so"), std::string::npos);
    EXPECT_TRUE(nQHOST::testing::packageEvents().empty());
}

}  // namespace

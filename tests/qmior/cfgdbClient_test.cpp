#include "qmior/cfgdbClient.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "support/tStandInFixture.h"
#include "win/library.h"
#include "win/registry.h"
#include "win/testing.h"

namespace {

using nWIN::testing::tRegistryView;

// All values the tests set lie under this one key, and only the registry view and the value name
// tell them apart.
constexpr const char16_t* kExplorerKey = u"Software\\Kestrava\\Halden Explorer";

// Widens one char at a time, so the text has to be ASCII.
std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Resets the client's lasting state on both sides of a test, so that neither a path nor a failed
// load carries over into the next one.
class CfgdbClient : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        nQVELR100::resetCfgdbClientForTests();
        // The client puts the library name directly behind the stored path, as the load test
        // shows, so this folder has to end in its separator.
        mStoreFolder = wide(nCFGDB::testing::libraryFolder());
        ASSERT_FALSE(mStoreFolder.empty());
    }
    void TearDown() override {
        nQVELR100::resetCfgdbClientForTests();
        tStandInFixture::TearDown();
    }
    static void set(tRegistryView view, const char16_t* name, const std::u16string& path) {
        nWIN::testing::setRegistryString(view, kExplorerKey, name, path);
    }
    std::u16string mStoreFolder;
};

// Each row leaves out or spoils the values that would win before the expected one. The order that
// comes out is the store's self-registered path, its current path, then the explorer's
// self-registered path in both views and its current path in both views.
TEST_F(CfgdbClient, FindsTheStorePathInItsFallbackOrder) {
    constexpr auto N = tRegistryView::kNative;
    constexpr auto W = tRegistryView::k32Bit;
    struct tValue {
        tRegistryView view;
        const char16_t* name;
        std::u16string path;
    };
    struct tCase {
        const char* what;
        std::vector<tValue> values;
        std::u16string expected;
    };
    // These two lengths lie on either side of the limit: a 260-character buffer holds 259
    // characters and the terminator.
    const std::u16string full(260, u'x');
    const std::u16string longest(259, u'y');
    const std::vector<tCase> cases = {
        {"self-registered first",
         {{N, u"SelfRegisteredCfgdbPath", u"/a/"},
          {N, u"CurrentCfgdbPath", u"/b/"},
          {N, u"SelfRegisteredPath", u"/c/"}},
         u"/a/"},
        {"then the current one",
         {{N, u"CurrentCfgdbPath", u"/b/"}, {N, u"SelfRegisteredPath", u"/c/"}},
         u"/b/"},
        {"an empty self-registered path takes the explorer's, not the current one",
         {{N, u"SelfRegisteredCfgdbPath", u""},
          {N, u"CurrentCfgdbPath", u"/b/"},
          {N, u"SelfRegisteredPath", u"/c/"}},
         u"/c/"},
        {"the explorer's native view first",
         {{N, u"SelfRegisteredPath", u"/c/"}, {W, u"SelfRegisteredPath", u"/d/"}},
         u"/c/"},
        {"its self-registered path in the 32-bit view before its current path",
         {{W, u"SelfRegisteredPath", u"/d/"}, {N, u"CurrentPath", u"/e/"}},
         u"/d/"},
        {"the explorer's current path, native first",
         {{N, u"CurrentPath", u"/e/"}, {W, u"CurrentPath", u"/f/"}},
         u"/e/"},
        {"the explorer's current path in the 32-bit view",
         {{N, u"Other", u""}, {W, u"CurrentPath", u"/f/"}},
         u"/f/"},
        {"the store's own values only from the native key",
         {{N, u"Other", u""},
          {W, u"SelfRegisteredCfgdbPath", u"/g/"},
          {W, u"CurrentCfgdbPath", u"/h/"}},
         u""},
        {"nothing without the native key",
         {{W, u"SelfRegisteredPath", u"/d/"}, {W, u"CurrentPath", u"/f/"}},
         u""},
        {"a value filling the buffer without a terminator counts as missing",
         {{N, u"SelfRegisteredCfgdbPath", full}, {N, u"CurrentCfgdbPath", u"/b/"}},
         u"/b/"},
        {"259 characters and the terminator fit",
         {{N, u"SelfRegisteredCfgdbPath", longest}},
         longest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both resets are needed for each row: the first clears the values of the row before, the
        // second makes the client read the registry again.
        nWIN::testing::reset();
        nQVELR100::resetCfgdbClientForTests();
        for (const auto& v : c.values) {
            if (v.path.size() == 260)  // exactly the buffer, no terminator
                nWIN::testing::setRegistryString(v.view, kExplorerKey, v.name, v.path, 0);
            else
                set(v.view, v.name, v.path);
        }
        nQVELR100::cfgdbClientReadInstallInfo();
        EXPECT_EQ(std::u16string(nQVELR100::cfgdbClientStorePathForTests()), c.expected);
        // The key must be closed on every way out, including the rows that find nothing.
        EXPECT_EQ(nWIN::testing::openRegistryKeys(), 0u);
    }
}

TEST_F(CfgdbClient, InitializesTheStoreOnceAndCountsLaterCalls) {
    set(tRegistryView::kNative, u"SelfRegisteredCfgdbPath", mStoreFolder);
    // Only the first call reaches the store and returns its 5. The second answers 0 by itself,
    // which is why the store has recorded a single call with argument 0.
    nCFGDB::testing::scriptInitializeResult(5);
    EXPECT_EQ(nQVELR100::cfgdbClientInitialize(), 5);
    EXPECT_EQ(nQVELR100::cfgdbClientInitialize(), 0);
    EXPECT_EQ(nCFGDB::testing::initializeCalls(), std::vector<int32_t>{0});
    EXPECT_EQ(nQVELR100::cfgdbClientInitializeCountForTests(), 2u);
    // Together with the two calls above this makes 1000007, but the count stops at 1000000.
    for (int i = 0; i < 1000005; ++i) nQVELR100::cfgdbClientInitialize();
    EXPECT_EQ(nQVELR100::cfgdbClientInitializeCountForTests(), 1000000u);

    const auto loads = nWIN::testing::libraryLoads();
    ASSERT_EQ(loads.size(), 2u);
    // The order matters: the main library is loaded before the utilities, each by its full path.
    EXPECT_EQ(loads[0].path, mStoreFolder + u"libcfgdb.so");
    EXPECT_EQ(loads[1].path, mStoreFolder + u"libcfgdbutils.so");
    for (const auto& load : loads) {
        EXPECT_TRUE(load.loaded);
        EXPECT_EQ(load.flags, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    // Lookups that found nothing are left out, so the list shows just the entry points the client
    // got hold of, in the order it asked for them.
    std::vector<std::string> resolved;
    for (const auto& lookup : nWIN::testing::entryLookups())
        if (lookup.found) resolved.push_back(lookup.name);
    EXPECT_EQ(resolved,
              (std::vector<std::string>{"cfgdbGetConfiguration", "cfgdbGetConfigurationEx",
                                        "cfgdbInitialize", "cfgdbFinalize", "cfgdbU32ToString",
                                        "cfgdbGuidFromString", "cfgdbGuidToString", "cfgdbFree"}));
    EXPECT_EQ(nCFGDB::testing::finalizeCalls(), 0u);
}

TEST_F(CfgdbClient, GetsTheConfigurationOfAHost) {
    set(tRegistryView::kNative, u"CurrentCfgdbPath", mStoreFolder);
    // Starts at a value other than S_OK, so the check below proves that the client wrote the
    // result.
    HRESULT result = 1;
    nCFGDB::IcfgdbConfiguration* local =
        nQVELR100::cfgdbClientGetConfiguration(64, nullptr, &result);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(local, nCFGDB::testing::configurationFor(u""));
    // The result pointer is optional, and a null one must not stop the call.
    nCFGDB::IcfgdbConfiguration* remote =
        nQVELR100::cfgdbClientGetConfiguration(64, u"rack2", nullptr);
    EXPECT_EQ(remote, nCFGDB::testing::configurationFor(u"rack2"));
    const auto calls = nCFGDB::testing::getConfigurationCalls();
    ASSERT_EQ(calls.size(), 2u);
    // A null host reaches the store as no host at all, not as an empty string.
    EXPECT_FALSE(calls[0].hostGiven);
    EXPECT_EQ(calls[0].kind, 64u);
    EXPECT_TRUE(calls[1].hostGiven);
    EXPECT_EQ(calls[1].host, u"rack2");
    // Each returned object carries one reference that belongs to the caller, hence the two Release
    // calls.
    EXPECT_EQ(nCFGDB::testing::heldReferences(), 2);
    local->Release();
    remote->Release();
}

TEST_F(CfgdbClient, PassesTheStoresAnswersOnAndFailsSuccessWithoutAnObject) {
    set(tRegistryView::kNative, u"SelfRegisteredCfgdbPath", mStoreFolder);
    HRESULT result = 0;
    // The store reports success here but hands out no object. The client turns that into E_FAIL,
    // so a caller who sees success can rely on the pointer.
    nCFGDB::testing::scriptGetConfiguration(S_OK, false);
    EXPECT_EQ(nQVELR100::cfgdbClientGetConfiguration(64, nullptr, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    // A failure code of the store passes through as it is and is not replaced by E_FAIL.
    constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80040309u);
    nCFGDB::testing::scriptGetConfiguration(kNotFound, false);
    EXPECT_EQ(nQVELR100::cfgdbClientGetConfiguration(64, nullptr, &result), nullptr);
    EXPECT_EQ(result, kNotFound);
    // A positive HRESULT counts as success. With an object present it must reach the caller
    // unchanged instead of being flattened to S_OK.
    constexpr HRESULT kWarning = 1;
    nCFGDB::testing::scriptGetConfiguration(kWarning, true);
    nCFGDB::IcfgdbConfiguration* object =
        nQVELR100::cfgdbClientGetConfiguration(64, nullptr, &result);
    EXPECT_NE(object, nullptr);
    EXPECT_EQ(result, kWarning);
    if (object != nullptr) object->Release();
}

TEST_F(CfgdbClient, WithoutTheStoreInitializeAnswersZeroAndGetFails) {
    struct tCase {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the store folder comes
        // in as an argument.
        void (*arrange)(const std::u16string& folder);
        // Counts attempts, not successes. Without a path nothing is tried, while with a path both
        // libraries are tried even if the first one fails.
        std::size_t loads;
    };
    const std::vector<tCase> cases = {
        {"no registry key", [](const std::u16string&) {}, 0},
        {"an empty path",
         [](const std::u16string&) {
             set(tRegistryView::kNative, u"SelfRegisteredCfgdbPath", u"");
         },
         0},
        {"a folder without the libraries",
         [](const std::u16string&) {
             set(tRegistryView::kNative, u"CurrentCfgdbPath", u"/nonexistent/");
         },
         2},
        {"the utilities missing",
         [](const std::u16string& folder) {
             set(tRegistryView::kNative, u"CurrentCfgdbPath", folder);
             nWIN::testing::failLibraryLoad(folder + u"libcfgdbutils.so");
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nWIN::testing::reset();
        nQVELR100::resetCfgdbClientForTests();
        c.arrange(mStoreFolder);
        HRESULT result = 0;
        EXPECT_EQ(nQVELR100::cfgdbClientGetConfiguration(64, nullptr, &result), nullptr);
        EXPECT_EQ(result, E_FAIL);
        // Unlike the getter, initialize reports 0 when there is no store, so its answer alone does
        // not tell whether a store was found.
        EXPECT_EQ(nQVELR100::cfgdbClientInitialize(), 0);
        EXPECT_EQ(nWIN::testing::libraryLoads().size(), c.loads);
        // One missing library is enough to keep the client from looking up entry points in the
        // other.
        EXPECT_TRUE(nWIN::testing::entryLookups().empty());  // nothing resolved
        EXPECT_TRUE(nCFGDB::testing::initializeCalls().empty());
        EXPECT_TRUE(nCFGDB::testing::getConfigurationCalls().empty());
    }
}

// The first call fails because the registry is empty. The path is set only afterwards, and the
// second call still fails without a single load, since the client remembers the outcome until it
// is reset.
TEST_F(CfgdbClient, AFailedLoadIsNotRetried) {
    HRESULT result = 0;
    EXPECT_EQ(nQVELR100::cfgdbClientGetConfiguration(64, nullptr, &result), nullptr);
    set(tRegistryView::kNative, u"SelfRegisteredCfgdbPath", mStoreFolder);
    EXPECT_EQ(nQVELR100::cfgdbClientGetConfiguration(64, nullptr, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(nQVELR100::cfgdbClientInitialize(), 0);
    EXPECT_TRUE(nWIN::testing::libraryLoads().empty());
}

int32_t gVirtualInitializeCalls = 0;
// Answers -7 the first time and 3 after that, so an unwanted second call would show in the result
// as well as in the counter.
int32_t virtualInitialize(int32_t) { return ++gVirtualInitializeCalls == 1 ? -7 : 3; }
int32_t throwingInitialize(int32_t) { throw std::runtime_error("store broke"); }

TEST_F(CfgdbClient, AMissingEntryPointFailsOnlyItsOwnCall) {
    set(tRegistryView::kNative, u"SelfRegisteredCfgdbPath", u"/virtual/");
    nWIN::testing::registerVirtualLibrary(
        u"/virtual/libcfgdb.so",
        {{"cfgdbInitialize", reinterpret_cast<void*>(&virtualInitialize)}});
    // The client resolves nothing unless both libraries load, so the second one must exist even
    // though it offers no entry points.
    nWIN::testing::registerVirtualLibrary(u"/virtual/libcfgdbutils.so", {});
    gVirtualInitializeCalls = 0;
    // The one entry point that exists is still called, and its negative answer comes back
    // unchanged.
    EXPECT_EQ(nQVELR100::cfgdbClientInitialize(), -7);
    HRESULT result = 0;
    EXPECT_EQ(nQVELR100::cfgdbClientGetConfiguration(64, nullptr, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(gVirtualInitializeCalls, 1);
}

// The exception must not leave the client: it becomes E_FAIL, the critical section is released and
// the call is not counted. An initialize that merely returns an error code, such as the 5 in the
// earlier test, does count.
TEST_F(CfgdbClient, AStoreThatThrowsLeavesTheLockFree) {
    set(tRegistryView::kNative, u"SelfRegisteredCfgdbPath", u"/virtual/");
    nWIN::testing::registerVirtualLibrary(
        u"/virtual/libcfgdb.so",
        {{"cfgdbInitialize", reinterpret_cast<void*>(&throwingInitialize)}});
    nWIN::testing::registerVirtualLibrary(u"/virtual/libcfgdbutils.so", {});
    EXPECT_EQ(nQVELR100::cfgdbClientInitialize(), E_FAIL);
    EXPECT_EQ(nWIN::testing::heldCriticalSections(), 0);
    EXPECT_EQ(nQVELR100::cfgdbClientInitializeCountForTests(), 0u);
}

TEST_F(CfgdbClient, FindsTheStoreThroughARegistryFileAUserWrote) {
    // The process ID keeps test runs going on at the same time from sharing one file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("qvelru-machine-" + std::to_string(getpid()) + ".reg");
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the registry reads it.
    std::ofstream(file) << "[HKEY_LOCAL_MACHINE\\Software\\Kestrava\\Halden Explorer]\n"
                        << "\"SelfRegisteredCfgdbPath\"=\"" << nCFGDB::testing::libraryFolder()
                        << "\"\n";
    ::setenv("QVELRU_REGISTRY", file.c_str(), 1);
    // Has to follow setenv, because the variable names the file to read.
    nWIN::testing::useEnvironmentRegistry();
    EXPECT_EQ(nQVELR100::cfgdbClientInitialize(), 0);
    EXPECT_EQ(nCFGDB::testing::initializeCalls().size(), 1u);
    ::unsetenv("QVELRU_REGISTRY");
    std::filesystem::remove(file);
}

}  // namespace

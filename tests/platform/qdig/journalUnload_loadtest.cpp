// The digital library is loaded only with the plug-in, so it goes when the plug-in goes: what it
// journaled must go with it, not stay behind as memory nobody can reach.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "host/host.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

TEST(DigitalLibraryUnload, FreesItsJournal) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs the leak checker";
#else
    nHOST::tModule plugin;
    ASSERT_TRUE(plugin.load(QVELRU_PLUGIN_PATH)) << plugin.getError();
    // nQDIGX100::journal(const char*, uint64_t), what every request of the library notes.
    using tJournal = void (*)(const char*, uint64_t);
    auto journal = reinterpret_cast<tJournal>(plugin.lookup("_ZN9nQDIGX1007journalEPKcm"));
    ASSERT_NE(journal, nullptr);
    for (uint64_t i = 0; i < 20; ++i) journal("a request named longer than a short string", i);
    ASSERT_TRUE(plugin.unload());
    ASSERT_EQ(dlopen(QVELRU_QDIG_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

}  // namespace

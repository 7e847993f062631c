/*
 * Checks how 32-bit driver parameters are read from the registry, first through the registry
 * provider and then through the library's cache in front of it. A driver name is turned into a
 * service key path, the value is read under that key, and the outcome comes back as a boolean, a
 * value and a status. The tests arrange values and failures in a simulated registry before a read,
 * and some look at its call log or its count of open keys afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "includes/qrtbase/impl/tRegistryDriverParametersDataProvider.h"
#include "includes/qrtbase/tDriverParametersCache.h"
#include "support/tStandInFixture.h"
#include "win/registry.h"
#include "win/testing.h"

namespace {

using nWIN::testing::tRegistryView;

// Relative to the hive, which the provider gets as a separate argument.
constexpr const char16_t* kParameters = u"SYSTEM\\CurrentControlSet\\Services\\qvelrk\\Parameters";

class DriverParameters : public nQVELRU_TEST::tStandInFixture {
  protected:
    nQRTBASE100::tRegistryDriverParametersDataProvider mProvider{
        HKEY_LOCAL_MACHINE, nQRTBASE100::kDriverParametersKeyPrefix,
        nQRTBASE100::kDriverParametersKeySuffix};
};

TEST_F(DriverParameters, BuildsTheServiceKeyOfTheKernelSideDriver) {
    // The last letter decides: qvelru becomes qvelrk, qvelrk stays as it is, and qvelr gains a k.
    // Letter case matters, so abcK gains a k as well and becomes abcKk.
    const std::vector<std::pair<const char*, std::u16string>> cases = {
        {"qvelru", kParameters},
        {"qvelrk", kParameters},
        {"qvelr", kParameters},
        {"k", u"SYSTEM\\CurrentControlSet\\Services\\k\\Parameters"},
        {"abcK", u"SYSTEM\\CurrentControlSet\\Services\\abcKk\\Parameters"},
    };
    for (const auto& [driver, expected] : cases) {
        nQSTAT100::tStatus2 status;
        std::u16string path;
        EXPECT_TRUE(mProvider._buildParametersKeyPath(driver, path, status)) << driver;
        EXPECT_EQ(path, expected) << driver;
    }
}

TEST_F(DriverParameters, ReadsADwordOfTheServiceKey) {
    nWIN::testing::setRegistryDword(tRegistryView::kNative, kParameters, u"Timeout", 42);
    for (const char* driver : {"qvelru", "qvelrk"}) {
        nQSTAT100::tStatus2 status;
        uint32_t value = 7;
        EXPECT_TRUE(mProvider.readU32Parameter(driver, u"Timeout", &value, status)) << driver;
        EXPECT_EQ(value, 42u);
        EXPECT_EQ(status.code, 0);
    }
}

TEST_F(DriverParameters, AnswersFalseAndZeroOnEveryOtherPath) {
    struct tCase {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture anything.
        void (*arrange)();
        const char* driver;
        int32_t code;
        uint32_t line;
    };
    const std::vector<tCase> cases = {
        {"missing key", [] {}, "qvelru", 0, 0},
        {"missing value",
         [] { nWIN::testing::setRegistryDword(tRegistryView::kNative, kParameters, u"Other", 1); },
         "qvelru", 0, 0},
        {"binary value",
         [] {
             // Four bytes is the size of a DWORD, so the type alone is wrong here; the next case
             // has the right type and the wrong size.
             nWIN::testing::setRegistryValue(tRegistryView::kNative, kParameters, u"Timeout",
                                             REG_BINARY, {1, 2, 3, 4});
         },
         "qvelru", -50150, 217},
        {"value of eight bytes",
         [] {
             nWIN::testing::setRegistryValue(tRegistryView::kNative, kParameters, u"Timeout",
                                             REG_DWORD, {1, 2, 3, 4, 5, 6, 7, 8});
         },
         "qvelru", -50202, 213},
        {"key not readable",
         [] {
             nWIN::testing::failRegistryOpen(tRegistryView::kNative, kParameters,
                                             ERROR_ACCESS_DENIED);
         },
         "qvelru", -50202, 194},
        {"value not readable",
         [] {
             nWIN::testing::setRegistryDword(tRegistryView::kNative, kParameters, u"Timeout", 42);
             nWIN::testing::failRegistryQuery(tRegistryView::kNative, kParameters, u"Timeout",
                                              ERROR_ACCESS_DENIED);
         },
         "qvelru", -50202, 213},
        {"empty driver name", [] {}, "", -50003, 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one simulated registry. Without the reset, a Timeout value or a failure
        // arranged by an earlier row would still be there for the later ones.
        nWIN::testing::reset();
        c.arrange();
        nQSTAT100::tStatus2 status;
        uint32_t value = 7;
        EXPECT_FALSE(mProvider.readU32Parameter(c.driver, u"Timeout", &value, status));
        // The 7 must be overwritten with 0, even when the key or value is merely absent and the
        // status stays at 0.
        EXPECT_EQ(value, 0u);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(status.getLine(), c.line);
        if (c.code != 0) {
            EXPECT_STREQ(status.getSourceFile(),
                         "includes\\qrtbase\\impl\\tRegistryDriverParametersDataProvider");
        }
        // A failure that comes after the key was opened must still close it.
        EXPECT_EQ(nWIN::testing::openRegistryKeys(), 0u);
    }
}

TEST_F(DriverParameters, DoesNothingOverAnError) {
    nWIN::testing::setRegistryDword(tRegistryView::kNative, kParameters, u"Timeout", 42);
    nQSTAT100::tStatus2 status;
    status._allocateImplementationObject(-1, "test", "here", 1, nullptr);
    uint32_t value = 7;
    EXPECT_FALSE(mProvider.readU32Parameter("qvelru", u"Timeout", &value, status));
    // An error already in the status leaves the caller's value as it was, unlike a failed read,
    // which sets it to 0.
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(nWIN::testing::registryCalls().empty());
}

TEST_F(DriverParameters, TheLibraryBuildsACacheOverTheRegistryProvider) {
    nQRTBASE100::tDriverParametersCache* cache = nQVELR100::driverParametersCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(cache->isLockInitialized());
    EXPECT_EQ(cache->getStatus().code, 0);
    EXPECT_EQ(cache->getStatus().capacity, 208u);
    ASSERT_NE(
        dynamic_cast<nQRTBASE100::tRegistryDriverParametersDataProvider*>(cache->getProvider()),
        nullptr);

    nWIN::testing::setRegistryDword(tRegistryView::kNative, kParameters, u"Timeout", 42);
    nQSTAT100::tStatus2 status;
    uint32_t value = 0;
    EXPECT_TRUE(cache->getU32Parameter("qvelrk", u"Timeout", &value, status));
    // The second read must not add to this count, and value goes back to 0 first so that the 42
    // has to come from that second call.
    const auto calls = nWIN::testing::registryCalls().size();
    value = 0;
    EXPECT_TRUE(cache->getU32Parameter("qvelrk", u"Timeout", &value, status));
    EXPECT_EQ(value, 42u);
    EXPECT_EQ(nWIN::testing::registryCalls().size(), calls);  // kept from the first read
}

}  // namespace

/*
 * Checks a simulated registry behind the Windows calls for opening, querying and closing keys.
 * Values come either from setter functions or from a text file, and the tests read them back
 * through `query`, which returns the type and bytes or the failing step with its error code. Two
 * views, native and 32-bit, share one tree in which only some paths are redirected. The file tests
 * add a temporary file to the fixture; they write it, load it and then query as the others do.
 */
#include "win/registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/tStandInFixture.h"
#include "win/testing.h"

namespace {

using nWIN::testing::tRegistryView;

// A literal's bytes, embedded NULs included.
template <std::size_t N>
std::string bytes(const char (&text)[N]) {
    // N counts the literal's own terminator, which is dropped. The explicit length keeps inner
    // NULs: "4:\5\0\0\0" gives six characters, where a plain conversion would stop after three.
    return std::string(text, N - 1);
}

class Registry : public nQVELRU_TEST::tStandInFixture {
  protected:
    // The value's bytes, or the error code as text.
    static std::string query(const std::u16string& key, const char16_t* name, uint32_t view = 0) {
        HKEY handle{};
        const LONG opened =
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | view, &handle);
        if (opened != ERROR_SUCCESS) return "open " + std::to_string(opened);
        uint32_t size = 0;
        uint32_t type = 0;
        // Without a buffer this call answers only type and size; the second call then fetches the
        // data into a string of that size, and is skipped if this one failed.
        LONG answer = RegQueryValueExW(handle, name, nullptr, &type, nullptr, &size);
        std::string bytes(size, '\0');
        if (answer == ERROR_SUCCESS)
            answer = RegQueryValueExW(handle, name, nullptr, nullptr,
                                      reinterpret_cast<uint8_t*>(bytes.data()), &size);
        // Closed before the result is looked at, so a failed query leaves no key open either.
        RegCloseKey(handle);
        if (answer != ERROR_SUCCESS) return "query " + std::to_string(answer);
        // The type appears as its number: 1 for a string, 3 for binary, 4 for a dword.
        return std::to_string(type) + ":" + bytes;
    }
};

TEST_F(Registry, TheThirtyTwoBitViewOfSoftwareIsItsWow6432NodeKey) {
    nWIN::testing::setRegistryValue(tRegistryView::k32Bit, u"SOFTWARE\\Vendor", u"v", REG_BINARY,
                                    {'3', '2'});
    nWIN::testing::setRegistryValue(tRegistryView::kNative, u"SOFTWARE\\Vendor", u"v", REG_BINARY,
                                    {'6', '4'});
    nWIN::testing::setRegistryValue(tRegistryView::k32Bit, u"SYSTEM\\Shared", u"v", REG_BINARY,
                                    {'s'});
    EXPECT_EQ(query(u"SOFTWARE\\Vendor", u"v"), "3:64");
    EXPECT_EQ(query(u"SOFTWARE\\Vendor", u"v", KEY_WOW64_32KEY), "3:32");
    EXPECT_EQ(query(u"software\\wow6432node\\VENDOR", u"V"), "3:32");  // names ignore case
    // A path that already names Wow6432Node is not redirected a second time by the 32-bit flag.
    EXPECT_EQ(query(u"SOFTWARE\\Wow6432Node\\Vendor", u"v", KEY_WOW64_32KEY), "3:32");
    EXPECT_EQ(query(u"SYSTEM\\Shared", u"v"), "3:s");  // not redirected
    EXPECT_EQ(query(u"SOFTWARE", u"v"), "query 2");    // parents exist, without values
    // Error 2 means not found. Here the key itself is missing, so the open fails; above, the key
    // exists and only the value is missing.
    EXPECT_EQ(query(u"SOFTWARE\\Other", u"v"), "open 2");
}

TEST_F(Registry, NeverWritesPastTheGivenSize) {
    nWIN::testing::setRegistryString(tRegistryView::kNative, u"SOFTWARE\\K", u"s", u"abc", 2);
    HKEY key{};
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\K", 0, KEY_READ, &key), ERROR_SUCCESS);
    uint8_t buffer[16];
    std::memset(buffer, 0xEE, sizeof buffer);
    // One byte less than the value needs. The call reports the needed size and leaves the buffer
    // untouched.
    uint32_t size = 9;
    EXPECT_EQ(RegQueryValueExW(key, u"s", nullptr, nullptr, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 10u);  // three units and two terminators
    EXPECT_EQ(buffer[0], 0xEE);
    size = 10;
    EXPECT_EQ(RegQueryValueExW(key, u"s", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_EQ(buffer[9], 0);
    // The byte just behind the value keeps its fill, so exactly ten bytes were written.
    EXPECT_EQ(buffer[10], 0xEE);
    // A data buffer without a size is refused, as the call could not know how much room there is.
    EXPECT_EQ(RegQueryValueExW(key, u"s", nullptr, nullptr, buffer, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(nWIN::testing::openRegistryKeys(), 1u);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle is dead for closing again as well as for querying.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(key, u"s", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, RefusesWritesAndAnswersScriptedFailures) {
    nWIN::testing::setRegistryDword(tRegistryView::kNative, u"SOFTWARE\\K", u"d", 7);
    HKEY key{};
    // The key exists, so the refusal comes from the requested write access.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\K", 0, KEY_READ | KEY_SET_VALUE, &key),
              ERROR_ACCESS_DENIED);
    // Only the data phase is scripted to fail, so `query` gets through its first call and meets
    // error 5 in its second.
    nWIN::testing::failRegistryQuery(tRegistryView::kNative, u"SOFTWARE\\K", u"d",
                                     ERROR_ACCESS_DENIED, nWIN::testing::tQueryPhase::kData);
    EXPECT_EQ(query(u"SOFTWARE\\K", u"d"), "query 5");  // the size query still answers
    // The failure belongs to the key, not to the spelling: the 32-bit flag and the explicit
    // Wow6432Node path both reach it.
    nWIN::testing::failRegistryOpen(tRegistryView::k32Bit, u"SOFTWARE\\K", ERROR_ACCESS_DENIED);
    EXPECT_EQ(query(u"SOFTWARE\\K", u"d", KEY_WOW64_32KEY), "open 5");
    EXPECT_EQ(query(u"SOFTWARE\\Wow6432Node\\K", u"d"), "open 5");
}

class RegistryFile : public Registry {
  protected:
    void SetUp() override {
        Registry::SetUp();
        // Process id and test name keep runs in parallel from sharing a file.
        mPath = std::filesystem::temp_directory_path() /
                ("qvelru-registry-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        // Removing a file that was never written is no error.
        std::filesystem::remove(mPath);
        Registry::TearDown();
    }
    // Replaces the earlier contents. The temporary stream closes at the end of the statement, so
    // the text is on disk before a load reads it.
    void write(const std::string& text) { std::ofstream(mPath) << text; }
    std::filesystem::path mPath;
};

TEST_F(RegistryFile, ReadsKeysAndValuesOfEveryKind) {
    write(
        "; the machine's registry\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrava\\Halden Explorer]\n"
        "\"SelfRegisteredCfgdbPath\"=\"/opt/store/\"\n"
        "\"Quoted\"=\"a \\\"b\\\" c:\\\\d \xC3\xA9\"\n"
        "\n"
        "# the 32-bit installation\n"
        "[HKLM\\SOFTWARE\\Wow6432Node\\Kestrava\\KV-Fluxa\\CurrentVersion]\n"
        "\"Path\" = \"/opt/kv/\"\n"
        "\"Count\"=dword:0000002A\n"
        "\"Blob\"=hex:01, 02,ff\n"
        "\"Raw\"=hex(1):41,00\n");
    // Zero means that the whole file was read; otherwise the answer is the number of the offending
    // line.
    EXPECT_EQ(nWIN::testing::loadRegistryFile(mPath.string()), 0u);
    const std::u16string explorer = u"SOFTWARE\\Kestrava\\Halden Explorer";
    EXPECT_EQ(query(explorer, u"SelfRegisteredCfgdbPath"),
              bytes("1:/\0o\0p\0t\0/\0s\0t\0o\0r\0e\0/\0\0\0"));
    // The escapes are resolved to a plain quote and backslash, and the two UTF-8 bytes of the
    // accented letter become the single unit E9 00.
    EXPECT_EQ(query(explorer, u"Quoted"),
              bytes("1:a\0 \0\"\0b\0\"\0 \0c\0:\0\\\0d\0 \0\xE9\0\0\0"));
    const std::u16string kv = u"SOFTWARE\\Kestrava\\KV-Fluxa\\CurrentVersion";
    EXPECT_EQ(query(kv, u"Path", KEY_WOW64_32KEY), bytes("1:/\0o\0p\0t\0/\0k\0v\0/\0\0\0"));
    // The digits are hexadecimal, and the value is stored with its lowest byte first.
    EXPECT_EQ(query(kv, u"Count", KEY_WOW64_32KEY), bytes("4:\x2A\0\0\0"));
    EXPECT_EQ(query(kv, u"Blob", KEY_WOW64_32KEY), "3:\x01\x02\xFF");
    // The number in parentheses sets the type, and the bytes are taken as they stand: no
    // terminator is added.
    EXPECT_EQ(query(kv, u"Raw", KEY_WOW64_32KEY), bytes("1:A\0"));
}

TEST_F(RegistryFile, StopsAtTheFirstLineItCannotRead) {
    write("[HKLM\\SOFTWARE\\K]\n\"a\"=dword:1\n\"b\"=word:2\n\"c\"=dword:3\n");
    // Lines count from 1, and the unknown kind `word` stands on the third.
    EXPECT_EQ(nWIN::testing::loadRegistryFile(mPath.string()), 3u);
    EXPECT_EQ(query(u"SOFTWARE\\K", u"a"), bytes("4:\1\0\0\0"));
    // Values before the bad line stay loaded and later ones are not read. The key itself exists,
    // hence a failing query and not a failing open.
    EXPECT_EQ(query(u"SOFTWARE\\K", u"c"), "query 2");
    for (const char* bad : {"\"x\"=\"1\"\n",                       // a value before any key
                            "[HKEY_CURRENT_USER\\K]\n",            // another root
                            "[HKLM\\K]\n\"x\"=dword:123456789\n",  // more than 32 bits
                            "[HKLM\\K]\n\"x\"=hex:1,2\n",          // bytes of one digit
                            "[HKLM\\K]\n\"x\"=\"open\n"}) {
        write(bad);
        EXPECT_NE(nWIN::testing::loadRegistryFile(mPath.string()), 0u) << bad;
    }
    // A file that cannot be opened gets a value of its own, distinct from success and from the
    // line numbers seen above.
    EXPECT_EQ(nWIN::testing::loadRegistryFile("/nonexistent/registry"), UINT32_MAX);
}

TEST_F(RegistryFile, IsReadFromTheEnvironmentOnFirstUse) {
    write("[HKLM\\SOFTWARE\\K]\n\"a\"=dword:00000005\n");
    ::setenv("QVELRU_REGISTRY", mPath.c_str(), 1);
    // The variable must be set before the query below; this call makes the registry take its
    // contents from the file it names.
    nWIN::testing::useEnvironmentRegistry();
    EXPECT_EQ(query(u"SOFTWARE\\K", u"a"), bytes("4:\5\0\0\0"));
    ::unsetenv("QVELRU_REGISTRY");
    nWIN::testing::reset();  // tests start from an empty registry
    EXPECT_EQ(query(u"SOFTWARE\\K", u"a"), "open 2");
}

}  // namespace

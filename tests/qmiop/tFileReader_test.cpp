/*
 * Runs tFileReader against real files in a temporary folder, while test doubles stand in for the
 * registry, count file opens and allocations, and make chosen steps fail. Set-up stores that
 * folder as the install key's Path, and the reader looks for the requested name in fpgaFiles below
 * it. The tests compare the returned pointer, the size and the status with what the step reached
 * should give. The open-file and live-allocation counts show ownership: a read of a non-empty file
 * keeps one stream and one block until release or the next read, and a failed read keeps neither.
 */
#include "qmiop/tFileReader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qhost/testing.h"
#include "support/tStandInFixture.h"
#include "win/registry.h"
#include "win/testing.h"

namespace {

using nWIN::testing::tRegistryView;

constexpr const char16_t* kInstallKey = u"SOFTWARE\\Kestrava\\KV-Fluxa\\CurrentVersion";

class FileReader : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        // The process ID and the test name keep folders apart when tests run in parallel, which
        // matters because TearDown deletes the whole tree.
        mFolder = std::filesystem::temp_directory_path() /
                  ("qvelru-install-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mFolder / "fpgaFiles");
        // The bytes step by 7 modulo 256, so byte 37 is 259 - 256 = 3. No value recurs within 256
        // bytes, and a shifted block would fail the comparison.
        for (int i = 0; i < 1000; ++i) mImage.push_back(static_cast<uint8_t>(i * 7));
        write("image.bin", mImage);
        write("empty.bin", {});
        write("caf\xC3\xA9.bin", {1, 2, 3});  // a UTF-8 name on disk
        // Each char is widened to one UTF-16 unit below, which gives the right path as long as the
        // temporary folder's name is ASCII.
        const std::string folder = mFolder.string() + "/";
        // The framework's installation is a 32-bit one.
        nWIN::testing::setRegistryString(tRegistryView::k32Bit, kInstallKey, u"Path",
                                         std::u16string(folder.begin(), folder.end()));
        // Taken last, so that whatever set-up leaves allocated belongs to the baseline.
        mAllocationsBefore = nQHOST::testing::liveAllocations();
    }
    void TearDown() override {
        std::filesystem::remove_all(mFolder);
        tStandInFixture::TearDown();
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(mFolder / "fpgaFiles" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::string imagePath() const { return (mFolder / "fpgaFiles" / "image.bin").string(); }

    std::filesystem::path mFolder;
    std::vector<uint8_t> mImage;
    uint64_t mAllocationsBefore = 0;
};

TEST_F(FileReader, ReadsAFileWholeAndHoldsItUntilReleased) {
    nQVELP100::tFileReader reader;
    nQSTAT100::tStatus2 status;
    uint32_t size = 0;
    const uint8_t* data = reader.readFile("image.bin", size, status);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(size, mImage.size());
    EXPECT_EQ(std::memcmp(data, mImage.data(), mImage.size()), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
    EXPECT_NE(reader.getStream(), nullptr);
    EXPECT_EQ(nWIN::testing::openFiles(), 1);
    // One allocation more than the baseline is the data block; the string read from the registry
    // must already be freed.
    EXPECT_EQ(nQHOST::testing::liveAllocations(), mAllocationsBefore + 1);
    reader.release();
    EXPECT_EQ(reader.getStream(), nullptr);
    EXPECT_EQ(nWIN::testing::openFiles(), 0);
    EXPECT_EQ(nQHOST::testing::liveAllocations(), mAllocationsBefore);
}

TEST_F(FileReader, AnEmptyFileIsAValidEmptyBlock) {
    nQVELP100::tFileReader reader;
    nQSTAT100::tStatus2 status;
    uint32_t size = 99;
    // Null means failure, so an empty file still needs a non-null pointer, though no allocation
    // stays live behind it. Starting size at 99 proves that the 0 was written.
    EXPECT_NE(reader.readFile("empty.bin", size, status), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(nQHOST::testing::liveAllocations(), mAllocationsBefore);
    // The destructor closes what the owner did not.
}

TEST_F(FileReader, WidensTheNameByteByByte) {
    nQVELP100::tFileReader reader;
    nQSTAT100::tStatus2 status;
    uint32_t size = 0;
    const uint8_t* data = reader.readFile("caf\xE9.bin", size, status);  // U+00E9 on disk
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(nWIN::testing::fileOpens().back().path,
              (mFolder / "fpgaFiles" / "caf\xC3\xA9.bin").string());
}

TEST_F(FileReader, AMissingInstallFolderOpensNothing) {
    // Drops the Path value from set-up; the key comes back without it, so the lookup fails before
    // a file is opened.
    nWIN::testing::reset();
    nWIN::testing::createRegistryKey(tRegistryView::k32Bit, kInstallKey);
    nQVELP100::tFileReader reader;
    nQSTAT100::tStatus2 status;
    uint32_t size = 0;
    EXPECT_EQ(reader.readFile("image.bin", size, status), nullptr);
    EXPECT_EQ(status.code, -50204);
    // A missing file gives -50204 as well; the source name tells the two failures apart.
    EXPECT_STREQ(status.getSourceFile(), "nRegistryUtils");
    EXPECT_TRUE(nWIN::testing::fileOpens().empty());
}

TEST_F(FileReader, FailsWithTheCodeAndLineOfEachStepAndLeavesNothingOpen) {
    struct tCase {
        const char* what;
        nWIN::testing::tFileScript script;
        uint64_t failAllocation;
        int32_t code;
        uint32_t line;  // 0: the code alone
    };
    const auto script = [](auto set) {
        nWIN::testing::tFileScript s;
        set(s);
        return s;
    };
    // The expected lines follow the reader's source text and move when its checks move. An end
    // position of 2^32 is one more than a uint32_t holds and is refused at the same place as a
    // failed position query. A limit of 999 leaves the 1000-byte image one byte short.
    const std::vector<tCase> cases = {
        {"seek to the end", script([](auto& s) { s.failSeekToEnd = true; }), 0, -50206, 123},
        {"position", script([](auto& s) { s.failTell = true; }), 0, -50209, 132},
        {"beyond 32 bits", script([](auto& s) { s.endPosition = int64_t{1} << 32; }), 0, -50209,
         132},
        {"seek to the start", script([](auto& s) { s.failSeekToStart = true; }), 0, -50206, 139},
        {"short read", script([](auto& s) { s.readLimit = 999; }), 0, -50207, 153},
        {"no block", {}, 2, -50352, 0},  // the registry string takes the first allocation
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nWIN::testing::scriptFile(imagePath(), c.script);
        // Set just before the reader is built, so the count covers this case's read.
        if (c.failAllocation != 0) nQHOST::testing::failNthAllocation(c.failAllocation);
        nQVELP100::tFileReader reader;
        nQSTAT100::tStatus2 status;
        uint32_t size = 99;
        EXPECT_EQ(reader.readFile("image.bin", size, status), nullptr);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(status.getLine(), c.line);
        EXPECT_STREQ(status.getSourceFile(), c.line != 0 ? "tFileReader" : "");
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(reader.getStream(), nullptr);
        EXPECT_EQ(nWIN::testing::openFiles(), 0);
        EXPECT_EQ(nQHOST::testing::liveAllocations(), mAllocationsBefore);
    }
}

TEST_F(FileReader, AMissingFileOrAnEarlierErrorAnswersNull) {
    nQVELP100::tFileReader reader;
    nQSTAT100::tStatus2 status;
    uint32_t size = 99;
    EXPECT_EQ(reader.readFile("missing.bin", size, status), nullptr);
    EXPECT_EQ(status.code, -50204);
    EXPECT_STREQ(status.getSourceFile(), "tFileReader");
    EXPECT_EQ(status.getLine(), 117u);
    EXPECT_EQ(size, 0u);

    // The second call enters with the error still in status. The unchanged registry call count
    // shows that it returns before looking for the folder, and the first error stays in place.
    const auto calls = nWIN::testing::registryCalls().size();
    EXPECT_EQ(reader.readFile("image.bin", size, status), nullptr);
    EXPECT_EQ(status.getLine(), 117u);
    EXPECT_EQ(nWIN::testing::registryCalls().size(), calls);
}

TEST_F(FileReader, ANewReadReleasesThePreviousOne) {
    nQVELP100::tFileReader reader;
    nQSTAT100::tStatus2 status;
    uint32_t size = 0;
    ASSERT_NE(reader.readFile("image.bin", size, status), nullptr);
    ASSERT_NE(reader.readFile("image.bin", size, status), nullptr);
    // Two reads without a release in between would show two open files and two blocks if the first
    // were not given up.
    EXPECT_EQ(nWIN::testing::openFiles(), 1);
    EXPECT_EQ(nQHOST::testing::liveAllocations(), mAllocationsBefore + 1);
}

}  // namespace

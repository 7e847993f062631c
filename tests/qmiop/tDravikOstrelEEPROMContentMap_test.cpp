/*
 * Checks how a calibration memory's header is turned into byte offsets of single coefficient
 * blocks. The fixture imports a 20-byte header describing two layouts, and getBlockOffset then
 * finds a block from its kind, layout, channel and either a mode or a range. Results can be
 * relative or have the area's base added, depending on a setting kept in the map. The other tests
 * cover refused arguments, results beyond 32 bits, and import and export of the header itself.
 */
#include "qmiop/tDravikOstrelEEPROMContentMap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "qmior/status.h"
#include "qmiorlp/tCalRanges.h"
#include "support/tStandInFixture.h"

namespace {

using nQVELP100::tDravikOstrelEEPROMContentMap;
using nQVELR100::tScaledRange;
namespace R = nQVELRLP100;

// Area base 0x1234, second word 0xBEEF, area sizes 300 and 0x0102; layout 1 of two channels with
// one mode of four kinds and four ranges of four kinds, 4-byte blocks; layout 2 the same with
// one range.
constexpr std::array<uint8_t, 20> kHeader = {0x34, 0x12, 0xEF, 0xBE, 0x2C, 0x01, 0x02, 0x01, 2, 1,
                                             4,    4,    4,    4,    2,    1,    4,    1,    4, 4};

// The same span as -10 to 10 V: -10000 times 10^-3 is -10. It shows that ranges are matched by
// their value and not by how they are written.
constexpr tScaledRange kTenVoltsInMillivolts = {{-10000, -3, 1}, {10000, -3, 1}};

class ContentMap : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        nQSTAT100::tStatus2 status;
        // Import comes first, because the map's offsets and header words are computed from the
        // stored bytes.
        map.importHeader(kHeader.data(), kHeader.size(), status);
        ASSERT_EQ(status.code, 0);
    }
    tDravikOstrelEEPROMContentMap map{nullptr};
};

TEST_F(ContentMap, ConstructedEmptyWithAbsoluteOffsetsAndTheCalibrationArea) {
    tDravikOstrelEEPROMContentMap fresh(R::kDeviceModelTable[0]);
    nQSTAT100::tStatus2 status;
    EXPECT_EQ(fresh.getHeaderSize(), 20u);
    EXPECT_EQ(fresh.getAbsoluteOffsets(), 1u);
    EXPECT_EQ(fresh.getAreaID(), 14693u);
    EXPECT_EQ(fresh.getModelRecord(), R::kDeviceModelTable[0]);
    EXPECT_EQ(fresh.getHeaderWord(14693, status), 0);
    // Zero geometry: every block lies at the preamble's end.
    fresh.setAbsoluteOffsets(0, status);
    // Start values that differ from the expected 16 and 0, so an answer that was never written
    // would show.
    uint32_t offset = 1;
    uint32_t size = 1;
    fresh.getBlockOffset(18, 1, 5, R::kRangeBipolar10V, 0, offset, size, status);
    EXPECT_EQ(status.code, 0);
    // With all counts and sizes zero, channel, range and kind contribute nothing, which leaves the
    // 16 bytes of the preamble.
    EXPECT_EQ(offset, 16u);
    EXPECT_EQ(size, 0u);
}

TEST_F(ContentMap, BlockOffsetsFollowTheStoredGeometry) {
    struct tCase {
        const char* what;
        uint32_t kind, layout, index;
        const tScaledRange* range;
        uint32_t mode;
        uint32_t offset;
    };
    // A channel record in layout 1 takes (1 mode x 4 kinds + 4 ranges x 4 kinds) x 4 bytes = 80
    // bytes, so layout 2 starts 160 bytes later, with records of 32. Within a group, kinds 18, 17,
    // 16 and 15 stand in that order. The first case is thus 16 for the preamble + 80 for channel 1
    // + 4 for the second kind = 100.
    const tCase cases[] = {
        {"layout 1 gain, channel 1, mode 1", 17, 1, 1, nullptr, 1, 100},
        {"layout 1 offset, channel 0, -5..5 V", 18, 1, 0, R::kRangeBipolar5V, 0, 48},
        {"layout 1 third order, channel 1, -1..1 V", 15, 1, 1, R::kRangeBipolar1V, 0,
         80 + 16 + 3 * 16 + 3 * 4 + 16},
        {"layout 1 second order, mode 4", 16, 1, 0, nullptr, 4, 3 * 16 + 2 * 4 + 16},
        {"layout 1, -10..10 V written in millivolts", 17, 1, 0, &kTenVoltsInMillivolts, 0,
         16 + 4 + 16},
        {"layout 2 gain, -10..10 V", 17, 2, 0, R::kRangeBipolar10V, 0, 160 + 16 + 4 + 16},
        {"layout 2 offset, channel 1, mode 1", 18, 2, 1, nullptr, 1, 160 + 32 + 16},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The same block is asked for twice; the absolute answer is larger by the area base, so
        // 100 becomes 100 + 0x1234 = 4760.
        for (uint32_t absolute : {0u, 1u}) {
            nQSTAT100::tStatus2 status;
            map.setAbsoluteOffsets(absolute, status);
            uint32_t offset = 0;
            uint32_t size = 0;
            map.getBlockOffset(c.kind, c.layout, c.index, c.range, c.mode, offset, size, status);
            EXPECT_EQ(status.code, 0);
            EXPECT_EQ(offset, c.offset + (absolute == 1 ? 0x1234u : 0u)) << "absolute " << absolute;
            EXPECT_EQ(size, 4u);
        }
    }
}

TEST_F(ContentMap, UnknownKindsLayoutsModesAndRangesFailAndWriteNothing) {
    // The same numbers as the -10 to 10 V range, but another unit, so it must not match.
    const tScaledRange kOtherUnit = {{-10, 0, 2}, {10, 0, 2}};
    struct tCase {
        const char* what;
        uint32_t kind, layout;
        const tScaledRange* range;
        uint32_t mode;
    };
    // Mode 0 selects by range and therefore needs one that the layout holds; other modes ignore
    // the range. Layout 2 has a single range, so -5..5 V fails there although layout 1 knows it.
    const tCase cases[] = {
        {"kind 19", 19, 1, nullptr, 1},
        {"kind 14", 14, 2, nullptr, 1},
        {"layout 0", 17, 0, nullptr, 1},
        {"layout 3", 17, 3, nullptr, 1},
        {"layout 1 mode 5", 17, 1, nullptr, 5},
        {"layout 1 mode 0 without range", 17, 1, nullptr, 0},
        {"layout 1 mode 0, -2.5..2.5 V", 17, 1, R::kRangeBipolar2500mV, 0},
        {"layout 1 mode 0, another unit", 17, 1, &kOtherUnit, 0},
        {"layout 2 mode 0, -5..5 V", 17, 2, R::kRangeBipolar5V, 0},
        {"layout 2 mode 0 without range", 17, 2, nullptr, 0},
        {"layout 2 mode 2", 17, 2, nullptr, 2},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        nQSTAT100::tStatus2 status;
        // 7 is none of the possible answers, so it reveals a write to either output after a
        // failure.
        uint32_t offset = 7;
        uint32_t size = 7;
        map.getBlockOffset(c.kind, c.layout, 0, c.range, c.mode, offset, size, status);
        EXPECT_EQ(status.code, -50003);
        EXPECT_EQ(offset, 7u);
        EXPECT_EQ(size, 7u);
    }
    // An error already held: nothing is computed.
    nQSTAT100::tStatus2 failed;
    nQVELR100::setError(failed, -1, "test", 1);
    uint32_t offset = 7;
    uint32_t size = 7;
    map.getBlockOffset(17, 1, 1, nullptr, 1, offset, size, failed);
    EXPECT_EQ(offset, 7u);
    // The earlier error stays in place; the call does not put its own code over it.
    EXPECT_EQ(failed.code, -1);
    // A warning does not keep the answer back.
    nQSTAT100::tStatus2 warned;
    nQVELR100::setWarning(warned, 200041, "test", 1);
    map.setAbsoluteOffsets(0, warned);
    map.getBlockOffset(17, 1, 1, nullptr, 1, offset, size, warned);
    EXPECT_EQ(offset, 100u);
}

TEST_F(ContentMap, OffsetsBeyondThirtyTwoBitsAreRefusedNotWrapped) {
    std::array<uint8_t, 20> huge{};
    // Every count and size becomes 255, so one channel record is 2 x 255^3 = 33,162,750 bytes.
    huge.fill(255);
    nQSTAT100::tStatus2 status;
    map.importHeader(huge.data(), huge.size(), status);
    map.setAbsoluteOffsets(0, status);
    uint32_t offset = 7;
    uint32_t size = 7;
    // Channel 200 of 255: 200 records of 2 x 255^3 bytes lie beyond 2^32.
    map.getBlockOffset(17, 1, 200, nullptr, 1, offset, size, status);
    // The true offset is above 6.6 billion. Cut to 32 bits it would look like an ordinary offset
    // of about 2.3 billion, so the failure has to be reported.
    EXPECT_EQ(status.code, -50003);
    EXPECT_EQ(offset, 7u);
    // Layout 2 lies behind the whole of layout 1 (255 records): beyond 2^32 as well.
    nQSTAT100::tStatus2 second;
    map.getBlockOffset(17, 2, 0, nullptr, 1, offset, size, second);
    EXPECT_EQ(second.code, -50003);
    // Channel 100 still fits.
    nQSTAT100::tStatus2 fits;
    map.getBlockOffset(18, 1, 100, nullptr, 1, offset, size, fits);
    EXPECT_EQ(fits.code, 0);
    // 3,316,275,016 fits into 32 unsigned bits but not into a signed int, which is why the product
    // starts with 100u.
    EXPECT_EQ(offset, 100u * 2 * 255 * 255 * 255 + 16);
    EXPECT_EQ(size, 255u);
}

TEST_F(ContentMap, HeaderWordsAndTheHeaderRoundTrip) {
    nQSTAT100::tStatus2 status;
    // The bytes 2C 01 are read low byte first: 0x012C is 300.
    EXPECT_EQ(map.getHeaderWord(14693, status), 300);
    EXPECT_EQ(map.getHeaderWord(14694, status), 0x0102);
    // An area id of 0 gets the second size word, the same as 14694.
    EXPECT_EQ(map.getHeaderWord(0, status), 0x0102);
    std::array<uint8_t, 21> exported{};
    exported.fill(0xEE);
    // One byte more is offered than the header has; the last byte must keep its 0xEE.
    map.exportHeader(exported.data(), 21, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(std::equal(kHeader.begin(), kHeader.end(), exported.begin()));
    EXPECT_EQ(exported[20], 0xEE);

    nQSTAT100::tStatus2 failed;
    nQVELR100::setError(failed, -1, "test", 1);
    // With an error held the answer is 0, although the stored word is 300.
    EXPECT_EQ(map.getHeaderWord(14693, failed), 0);
}

TEST_F(ContentMap, ShortHeaderBuffersAreNeitherReadNorWritten) {
    std::array<uint8_t, 20> other{};
    other.fill(9);
    nQSTAT100::tStatus2 status;
    // One byte short of a header. The import is refused as a whole, so none of the nines reach the
    // map.
    map.importHeader(other.data(), 19, status);
    EXPECT_EQ(status.code, -50003);
    // A clean status is needed here, since getHeaderWord answers 0 when it is given an error.
    nQSTAT100::tStatus2 fine;
    EXPECT_EQ(map.getHeaderWord(14693, fine), 300) << "the header stays as it was";

    std::array<uint8_t, 20> exported{};
    nQSTAT100::tStatus2 exportStatus;
    map.exportHeader(exported.data(), 19, exportStatus);
    EXPECT_EQ(exportStatus.code, -50003);
    // Still all zero: a buffer that is too short does not get a partial header.
    EXPECT_EQ(exported, (std::array<uint8_t, 20>{}));

    // Null buffers: nothing happens and nothing fails.
    nQSTAT100::tStatus2 nulls;
    map.exportHeader(nullptr, 20, nulls);
    map.importHeader(nullptr, 20, nulls);
    EXPECT_EQ(nulls.code, 0);
    EXPECT_EQ(map.getHeaderWord(14693, nulls), 300);
}

}  // namespace

// A test control of the kernel-driver stand-in, never included by the plug-in.
// Builds the newer boards' stored calibration blob: the 20-byte header in front of calibration
// area 14693, with coefficient blocks placed where the header's geometry puts them (16 unused
// bytes, then per AI channel a mode part and a range part, then per DAC the same). Offsets are
// worked out here on their own, so a test does not lean on the map it tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <vector>

namespace nQVELRK::testing {

struct tStoredGeometry {
    // Layout 1 (AI) then layout 2 (AO): index count, mode count, kinds per mode, range count,
    // kinds per range, block size.
    uint8_t g[12];
};

// Four AI channels with one polynomial of four terms and four ranges of offset and gain;
// two DACs with one mode of two kinds and one range of offset and gain; 4-byte blocks.
inline constexpr tStoredGeometry kTypicalGeometry = {{4, 1, 4, 4, 2, 4, 2, 1, 2, 1, 2, 4}};

class tStoredCalibrationImage {
  public:
    explicit tStoredCalibrationImage(const tStoredGeometry& geometry = kTypicalGeometry,
                                     uint16_t areaBase = 0)
        : mGeometry(geometry), mAreaBase(areaBase) {
        mArea.assign(16 + _total(0) + _total(1), 0);
    }

    // Kind positions: 0 offset (kind 18), 1 gain (17), 2 and 3 higher terms (16, 15). Range
    // positions: 0 for -10..10 V, 1 for -5..5 V, 2 for -2..2 V, 3 for -1..1 V.
    void setAIRangeTerm(uint32_t channel, uint32_t rangePosition, uint32_t kindPosition,
                        float value) {
        _put(channel * _record(0) + _modePart(0) + rangePosition * _rangeStride(0) +
                 kindPosition * _block(0) + 16,
             value);
    }
    // Mode 1 to 4 of layout 1.
    void setAIModeTerm(uint32_t channel, uint32_t mode, uint32_t kindPosition, float value) {
        _put(channel * _record(0) + (mode - 1) * _modeStride(0) + kindPosition * _block(0) + 16,
             value);
    }
    // The -10..10 V group of layout 2.
    void setAORangeTerm(uint32_t dac, uint32_t kindPosition, float value) {
        _put(dac * _record(1) + _total(0) + _modePart(1) + kindPosition * _block(1) + 16, value);
    }

    std::vector<uint8_t>& area() { return mArea; }

    // The header with the area's true size, or with `claimedAreaSize` instead.
    std::vector<uint8_t> blob() const { return blob(static_cast<uint16_t>(mArea.size())); }
    std::vector<uint8_t> blob(uint16_t claimedAreaSize) const {
        // Sized once and filled in place: growing a small vector by inserts trips a false
        // array-bounds warning of GCC 12 at -O2.
        std::vector<uint8_t> bytes(8 + 12 + mArea.size(), 0);
        bytes[0] = static_cast<uint8_t>(mAreaBase);
        bytes[1] = static_cast<uint8_t>(mAreaBase >> 8);
        bytes[4] = static_cast<uint8_t>(claimedAreaSize);
        bytes[5] = static_cast<uint8_t>(claimedAreaSize >> 8);
        std::copy(mGeometry.g, mGeometry.g + 12, bytes.begin() + 8);
        std::copy(mArea.begin(), mArea.end(), bytes.begin() + 20);
        return bytes;
    }

  private:
    uint32_t _g(uint32_t layout, uint32_t i) const { return mGeometry.g[layout * 6 + i]; }
    uint32_t _block(uint32_t l) const { return _g(l, 5); }
    uint32_t _modeStride(uint32_t l) const { return _g(l, 2) * _block(l); }
    uint32_t _modePart(uint32_t l) const { return _g(l, 1) * _modeStride(l); }
    uint32_t _rangeStride(uint32_t l) const { return _g(l, 4) * _block(l); }
    uint32_t _record(uint32_t l) const { return _modePart(l) + _g(l, 3) * _rangeStride(l); }
    uint32_t _total(uint32_t l) const { return _g(l, 0) * _record(l); }

    void _put(uint32_t offset, float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        for (uint32_t i = 0; i < 4; ++i)
            mArea.at(offset + i) = static_cast<uint8_t>(bits >> (8 * i));
    }

    tStoredGeometry mGeometry;
    uint16_t mAreaBase;
    std::vector<uint8_t> mArea;
};

}  // namespace nQVELRK::testing

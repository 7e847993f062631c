// The content map of the newer boards' calibration area: a 20-byte header gives the geometry of
// two tables of coefficient blocks, and the map computes where a block lies.
#pragma once
#include <cstdint>

#include "qmiop/iEEPROMContentMap.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELP100 {

class tDravikOstrelEEPROMContentMap final : public iEEPROMContentMap {
  public:
    static constexpr uint32_t kHeaderSize = 20;
    static constexpr uint32_t kCalibrationAreaID = 14693;
    // Bytes at the start of the area that no block uses.
    static constexpr uint32_t kAreaPreamble = 16;

    // Coefficient kinds: the offset term, the gain term and the higher polynomial terms.
    static constexpr uint32_t kKindOffset = 18;
    static constexpr uint32_t kKindGain = 17;
    static constexpr uint32_t kKindSecondOrder = 16;
    static constexpr uint32_t kKindThirdOrder = 15;

    // The table layouts: per-channel AI blocks and AO blocks.
    static constexpr uint32_t kLayoutAI = 1;
    static constexpr uint32_t kLayoutAO = 2;

    explicit tDravikOstrelEEPROMContentMap(const nQVELRLP100::tDeviceModelRecord* model);

    void exportHeader(uint8_t* buffer, uint32_t size, nQSTAT100::tStatus2& status) override;
    void importHeader(const uint8_t* buffer, uint32_t size, nQSTAT100::tStatus2& status) override;
    uint32_t getHeaderSize() override { return mHeaderSize; }
    void setAbsoluteOffsets(uint32_t flag, nQSTAT100::tStatus2& status) override;
    uint32_t getAbsoluteOffsets() override { return mAbsoluteOffsets; }
    void getBlockOffset(uint32_t kind, uint32_t layout, uint32_t index,
                        const nQVELR100::tScaledRange* range, uint32_t mode, uint32_t& offset,
                        uint32_t& size, nQSTAT100::tStatus2& status) override;
    uint16_t getHeaderWord(uint32_t areaID, nQSTAT100::tStatus2& status) override;

    const nQVELRLP100::tDeviceModelRecord* getModelRecord() const { return mModel; }
    uint32_t getAreaID() const { return mAreaID; }

  private:
    // One table: g index records, each a mode part followed by a range part.
    struct tLayout {
        uint8_t indexCount;
        uint8_t modeCount;
        uint8_t kindsPerMode;
        uint8_t rangeCount;
        uint8_t kindsPerRange;
        uint8_t blockSize;
        // Derived. Kept in 64 bits: the product of the header's bytes can exceed 32 bits.
        uint64_t modeStride;
        uint64_t modePart;
        uint64_t rangeStride;
        uint64_t rangePart;
        uint64_t indexRecord;
        uint64_t total;
    };

    void _recompute();

    // The header words: area base address, a word carried unchanged, the sizes of the
    // calibration area and of the other area.
    uint16_t mAreaBase = 0;
    uint16_t mSecondWord = 0;
    uint16_t mCalibrationAreaSize = 0;
    uint16_t mOtherAreaSize = 0;
    tLayout mLayouts[2] = {};
    const nQVELRLP100::tDeviceModelRecord* mModel;  // kept, not used in any computation
    uint32_t mAreaID = kCalibrationAreaID;
    uint32_t mAreaBaseAddress = 0;
    uint32_t mAbsoluteOffsets = 1;
    uint32_t mHeaderSize = kHeaderSize;
};

}  // namespace nQVELP100

/*
 * Turns a coefficient's kind, layout, index, range and mode into a byte offset and size for the
 * calibration area. importHeader loads four little-endian words and two six-byte geometry records,
 * then _recompute derives the strides and totals that getBlockOffset reads; until an import the
 * geometry is all zero and the block size answered is 0. The AI table comes first and the AO table
 * follows it. Methods given a status do nothing when it already holds an error.
 */
#include "qmiop/tDravikOstrelEEPROMContentMap.h"

#include "qmior/status.h"
#include "qmiorlp/tCalRanges.h"

namespace nQVELP100 {

namespace {

constexpr const char* kSource = "qmiop/tDravikOstrelEEPROMContentMap";
constexpr int32_t kErrUnknownBlock = -50003;

uint16_t readU16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (static_cast<uint16_t>(bytes[1]) << 8));
}

void writeU16(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

bool sameRange(const nQVELR100::tScaledRange& a, const nQVELR100::tScaledRange& b) {
    // A range whose exponents cannot be aligned with the key's is simply another range.
    int32_t code = 0;
    return nQVELR100::isEqualScaledRange(a, b, code) && code == 0;
}

// Position of a coefficient kind within its group; -1 for an unknown kind.
int32_t kindPosition(uint32_t kind) {
    // The kinds run downward while the positions run upward, so kind 18 gives 0 and kind 17 gives
    // 1; the position is later multiplied by the block size.
    switch (kind) {
        case tDravikOstrelEEPROMContentMap::kKindOffset:
            return 0;
        case tDravikOstrelEEPROMContentMap::kKindGain:
            return 1;
        case tDravikOstrelEEPROMContentMap::kKindSecondOrder:
            return 2;
        case tDravikOstrelEEPROMContentMap::kKindThirdOrder:
            return 3;
        default:
            return -1;
    }
}

// Position of an AI range in the range part; -1 for a range the table does not hold.
int32_t aiRangePosition(const nQVELR100::tScaledRange* range) {
    if (range == nullptr) return -1;
    // The order is the storage order of the range blocks: the position found here is multiplied by
    // the range stride, so moving a key would shift the offsets.
    const nQVELR100::tScaledRange* const keys[] = {
        nQVELRLP100::kRangeBipolar10V, nQVELRLP100::kRangeBipolar5V, nQVELRLP100::kRangeBipolar2V,
        nQVELRLP100::kRangeBipolar1V};
    for (int32_t i = 0; i < 4; ++i)
        if (sameRange(*range, *keys[i])) return i;
    return -1;
}

}  // namespace

tDravikOstrelEEPROMContentMap::tDravikOstrelEEPROMContentMap(
    const nQVELRLP100::tDeviceModelRecord* model)
    : mModel(model) {}

void tDravikOstrelEEPROMContentMap::exportHeader(uint8_t* buffer, uint32_t size,
                                                 nQSTAT100::tStatus2& status) {
    if (status.code < 0 || buffer == nullptr) return;
    // The size is checked before the first write, so a short buffer stays untouched.
    if (size < kHeaderSize) {
        nQVELR100::setError(status, kErrUnknownBlock, kSource, __LINE__);
        return;
    }
    writeU16(buffer + 0, mAreaBase);
    writeU16(buffer + 2, mSecondWord);
    writeU16(buffer + 4, mCalibrationAreaSize);
    writeU16(buffer + 6, mOtherAreaSize);
    uint8_t* geometry = buffer + 8;
    for (const tLayout& layout : mLayouts) {
        geometry[0] = layout.indexCount;
        geometry[1] = layout.modeCount;
        geometry[2] = layout.kindsPerMode;
        geometry[3] = layout.rangeCount;
        geometry[4] = layout.kindsPerRange;
        geometry[5] = layout.blockSize;
        geometry += 6;
    }
}

void tDravikOstrelEEPROMContentMap::importHeader(const uint8_t* buffer, uint32_t size,
                                                 nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Without a buffer the stored header is kept and only the derived values are computed again.
    if (buffer != nullptr) {
        if (size < kHeaderSize) {
            nQVELR100::setError(status, kErrUnknownBlock, kSource, __LINE__);
            return;
        }
        mAreaBase = readU16(buffer + 0);
        mSecondWord = readU16(buffer + 2);
        mCalibrationAreaSize = readU16(buffer + 4);
        mOtherAreaSize = readU16(buffer + 6);
        const uint8_t* geometry = buffer + 8;
        for (tLayout& layout : mLayouts) {
            layout.indexCount = geometry[0];
            layout.modeCount = geometry[1];
            layout.kindsPerMode = geometry[2];
            layout.rangeCount = geometry[3];
            layout.kindsPerRange = geometry[4];
            layout.blockSize = geometry[5];
            geometry += 6;
        }
    }
    _recompute();
}

// Must run after the geometry bytes change, because getBlockOffset relies on these derived values.
// With 4 modes of 2 kinds, 4 ranges of 2 kinds and 4-byte blocks, modeStride is 8, modePart 32,
// rangeStride 8, rangePart 32 and indexRecord 64; 2 indexes give a total of 128.
void tDravikOstrelEEPROMContentMap::_recompute() {
    for (tLayout& layout : mLayouts) {
        layout.modeStride = uint64_t{layout.kindsPerMode} * layout.blockSize;
        layout.modePart = layout.modeCount * layout.modeStride;
        layout.rangeStride = uint64_t{layout.kindsPerRange} * layout.blockSize;
        layout.rangePart = layout.rangeCount * layout.rangeStride;
        layout.indexRecord = layout.modePart + layout.rangePart;
        layout.total = layout.indexCount * layout.indexRecord;
    }
    mAreaBaseAddress = mAreaBase;
}

void tDravikOstrelEEPROMContentMap::setAbsoluteOffsets(uint32_t flag, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Only the value 1 adds the area base later; other values are kept and act like 0.
    mAbsoluteOffsets = flag;
}

// The outputs offset and size are written only on success, at the very end, so a failed call
// leaves the caller's values as they were.
void tDravikOstrelEEPROMContentMap::getBlockOffset(uint32_t kind, uint32_t layout, uint32_t index,
                                                   const nQVELR100::tScaledRange* range,
                                                   uint32_t mode, uint32_t& offset, uint32_t& size,
                                                   nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    const int32_t position = kindPosition(kind);
    if (position < 0) {
        nQVELR100::setError(status, kErrUnknownBlock, kSource, __LINE__);
        return;
    }
    const uint64_t kindOffset = static_cast<uint64_t>(position);
    // At most 2^32 records of at most 2^25 bytes each, plus the sizes of the area: no wrap in
    // 64 bits.
    uint64_t computed = 0;
    uint32_t blockSize = 0;
    if (layout == kLayoutAI) {
        const tLayout& table = mLayouts[0];
        uint64_t relative = 0;
        // Mode 0 selects the range part and needs a known range; modes 1 to 4 select the mode part
        // and ignore the range, which may then be null.
        if (mode == 0) {
            const int32_t rangePosition = aiRangePosition(range);
            if (rangePosition < 0) {
                nQVELR100::setError(status, kErrUnknownBlock, kSource, __LINE__);
                return;
            }
            // With the example geometry of _recompute, index 1, the 5 V range and the gain kind
            // give 32 + 8 + 4 = 44 here, then 64 + 44 + 16 = 124 as the offset within the area.
            relative = table.modePart + static_cast<uint64_t>(rangePosition) * table.rangeStride +
                       kindOffset * table.blockSize;
        } else if (mode >= 1 && mode <= 4) {
            relative = (mode - 1) * table.modeStride + kindOffset * table.blockSize;
        } else {
            nQVELR100::setError(status, kErrUnknownBlock, kSource, __LINE__);
            return;
        }
        computed = index * table.indexRecord + relative + kAreaPreamble;
        blockSize = table.blockSize;
    } else if (layout == kLayoutAO) {
        const tLayout& table = mLayouts[1];
        uint64_t relative = 0;
        if (mode == 0) {
            // The AO range part is addressed for the bipolar 10 V range alone, so no range stride
            // enters the sum.
            if (range == nullptr || !sameRange(*range, *nQVELRLP100::kRangeBipolar10V)) {
                nQVELR100::setError(status, kErrUnknownBlock, kSource, __LINE__);
                return;
            }
            relative = table.modePart + kindOffset * table.blockSize;
        } else if (mode == 1) {
            relative = kindOffset * table.blockSize;
        } else {
            nQVELR100::setError(status, kErrUnknownBlock, kSource, __LINE__);
            return;
        }
        // The AI records lie before the AO table, so their total is added: with an AI total of 128
        // and 4-byte AO blocks, index 0, mode 1 and the gain kind give 0 + 128 + 4 + 16 = 148.
        computed = index * table.indexRecord + mLayouts[0].total + relative + kAreaPreamble;
        blockSize = table.blockSize;
    } else {
        nQVELR100::setError(status, kErrUnknownBlock, kSource, __LINE__);
        return;
    }
    if (mAbsoluteOffsets == 1) computed += mAreaBaseAddress;
    // An offset that a u32 cannot hold lies beyond any area; it is not answered wrapped.
    if (computed > UINT32_MAX) {
        nQVELR100::setError(status, kErrUnknownBlock, kSource, __LINE__);
        return;
    }
    offset = static_cast<uint32_t>(computed);
    size = blockSize;
}

uint16_t tDravikOstrelEEPROMContentMap::getHeaderWord(uint32_t areaID,
                                                      nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    // Any id but that of the calibration area gets the other size word, without an error.
    return areaID == kCalibrationAreaID ? mCalibrationAreaSize : mOtherAreaSize;
}

}  // namespace nQVELP100

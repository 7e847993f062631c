/*
 * Reads a board's analog-trigger calibration blob from the configuration database once and then
 * answers gain and offset queries from memory. initialize sizes one table per input range from the
 * model's channel count, gets the blob through the calibration capability and fills the tables
 * with pairs of little-endian floats. The getters turn the range into a table, and the channel and
 * comparator into an entry of it. A device flag can switch the object to unity gain and zero
 * offset, and the tables are then not consulted.
 */
#include "qmiox/zora/tZ864_Z874AnalogTriggerCalibrationDataRetriever.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "qhwc/capabilities.h"
#include "qmior/calibrationStore.h"
#include "qmior/getCfgdbU32Property.h"
#include "qmior/status.h"
#include "qmiorlp/tCalRanges.h"
#include "qmiox/dravik/tDravikOstrelStoredCalibration.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tZ864_Z874AnalogTriggerCalibrationDataRetriever,
                          iAnalogTriggerCalibrationDataRetriever)

namespace {

constexpr const char* kSource = "qmiox/zora/tZ864_Z874AnalogTriggerCalibrationDataRetriever";

// Entries per channel in each table: the high and the low comparator.
constexpr uint32_t kEntriesPerChannel = 2;

// Owns one reference and releases it at scope exit, so the early returns in initialize need no
// cleanup. The address of `object` is passed as an output argument. A holder must not be copied,
// since both copies would release the same reference.
template <class T>
struct tHeld {
    T* object = nullptr;
    ~tHeld() {
        if (object != nullptr) object->Release();
    }
};

// The position picks the table, so the order of the keys must match the stored order: the 5 V
// range gives 1, for example. Null and unlisted ranges give -1.
int32_t rangePosition(const nQVELR100::tScaledRange* range) {
    if (range == nullptr) return -1;
    const nQVELR100::tScaledRange* const keys[] = {
        nQVELRLP100::kRangeBipolar10V, nQVELRLP100::kRangeBipolar5V,
        nQVELRLP100::kRangeBipolar2500mV, nQVELRLP100::kRangeBipolar1250mV};
    for (int32_t i = 0; i < 4; ++i) {
        int32_t code = 0;
        // A match counts only when the comparison returns true and leaves its code at zero. The
        // code starts at zero for each key, so one comparison's result does not carry over to the
        // next.
        if (nQVELR100::isEqualScaledRange(*range, *keys[i], code) && code == 0) return i;
    }
    return -1;
}

// Builds the value byte by byte, so the host's byte order and the alignment of the pointer do not
// matter. The bytes 00 00 80 3F become 0x3F800000, which is 1.0f.
float f32At(const uint8_t* bytes) {
    uint32_t bits = 0;
    for (uint32_t i = 0; i < 4; ++i) bits |= uint32_t{bytes[i]} << (8 * i);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

void tZ864_Z874AnalogTriggerCalibrationDataRetriever::initialize(
    nCFGDB::IcfgdbObjectEZPtr device, const nQVELRLP100::tDeviceModelRecord* model,
    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (model == nullptr || model->analogInput == nullptr || model->calibration == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return;
    }
    mChannelCount = model->analogInput->channelCount;
    try {
        // The tables are sized and zeroed before the database is touched, so a later failure
        // leaves entries of gain 0 and offset 0. With 16 channels each table has 32 entries.
        for (auto& table : mTables) table.assign(size_t{mChannelCount} * kEntriesPerChannel, {});
    } catch (const std::bad_alloc&) {
        // Some tables may already have been filled when the allocation failed. Emptying them all
        // and zeroing the count makes _entry reject every channel.
        for (auto& table : mTables) table.clear();
        mChannelCount = 0;
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
        return;
    }

    if (!device) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return;
    }
    tHeld<nCFGDB::IcfgdbObject> capability;
    if (!nQHWC100::getCapabilityByCLSID(*device.get(), nQVELR100::kCalibrationCapabilityCLSID.guid(),
                                        capability.object, status)) {
        nQVELR100::setError(status, kErrCalibrationNotStored, kSource, __LINE__);
        return;
    }
    if (capability.object == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return;
    }
    tHeld<nCFGDB::IcfgdbBlob> blob;
    const HRESULT result =
        capability.object->getBlobProperty(kCfgdbKeyCalibrationBlob, &blob.object);
    if (FAILED(result)) {
        setCfgdbFailure(status, result, kSource, __LINE__);
        return;
    }
    if (blob.object == nullptr) {
        nQVELR100::setError(status, kErrCalibrationNotStored, kSource, __LINE__);
        return;
    }

    // Tested only after the blob was found, so a missing blob is an error even on a device with
    // the flag set. With the flag set the blob is not read.
    if (getCfgdbU32Property(device, kCfgdbKeyDeviceFlag, status) != 0) {
        mNoData = 1;
        return;
    }
    if (status.code < 0) return;

    const uint32_t wordCount = model->calibration->storedValueWords[0];
    std::vector<uint8_t> stored;
    try {
        stored.resize(size_t{wordCount} * 4);
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
        return;
    }
    uint32_t got = 0;
    // A model with zero stored words skips the read. `got` then equals the size, both 0, and the
    // tables stay zeroed without an error.
    if (!stored.empty()) {
        const HRESULT readResult =
            blob.object->read(stored.data(), static_cast<uint32_t>(stored.size()), &got);
        if (FAILED(readResult)) {
            setCfgdbFailure(status, readResult, kSource, __LINE__);
            return;
        }
    }
    // A short blob is refused as a whole, before any entry is copied. A longer one is read only up
    // to the model's word count.
    if (got < stored.size()) {
        nQVELR100::setError(status, kErrStoredDataShort, kSource, __LINE__);
        return;
    }
    // In stored order: range position, channel, comparator, {gain, offset}. Entries beyond the
    // tables' capacity are not taken.
    const size_t perTable = size_t{mChannelCount} * kEntriesPerChannel;
    const size_t storedEntries = stored.size() / (2 * sizeof(float));
    const size_t taken = std::min(storedEntries, perTable * kRangeCount);
    // With 16 channels perTable is 32, so stored entry 37 lands in table 1 at index 5, the low
    // comparator of channel 2. With no channels `taken` is 0, so the loop body never divides by a
    // perTable of 0.
    for (size_t i = 0; i < taken; ++i) {
        const uint8_t* pair = stored.data() + i * 2 * sizeof(float);
        mTables[i / perTable][i % perTable] = {f32At(pair), f32At(pair + sizeof(float))};
    }
}

const tZ864_Z874AnalogTriggerCalibrationDataRetriever::tEntry*
tZ864_Z874AnalogTriggerCalibrationDataRetriever::_entry(const nQVELR100::tScaledRange* range,
                                                        uint32_t channel,
                                                        uint32_t comparator) const {
    const int32_t position = rangePosition(range);
    if (position < 0 || channel >= mChannelCount) return nullptr;
    const std::vector<tEntry>& table = mTables[position];
    // A nonzero comparator means the high one, which is stored first: channel 3 gives index 6 for
    // comparator 1 and index 7 for comparator 0.
    const size_t index = size_t{channel} * kEntriesPerChannel + (comparator != 0 ? 0 : 1);
    return index < table.size() ? &table[index] : nullptr;
}

double tZ864_Z874AnalogTriggerCalibrationDataRetriever::getGain(
    const nQVELR100::tScaledRange* range, uint32_t channel, uint32_t comparator,
    nQSTAT100::tStatus2& status) {
    // An earlier error gives 0 even when the device has no data. A range or channel without an
    // entry also gives 0, but leaves the status as it was.
    if (status.code < 0) return 0.0;
    if (mNoData != 0) return 1.0;
    const tEntry* entry = _entry(range, channel, comparator);
    return entry == nullptr ? 0.0 : static_cast<double>(entry->gain);
}

double tZ864_Z874AnalogTriggerCalibrationDataRetriever::getOffset(
    const nQVELR100::tScaledRange* range, uint32_t channel, uint32_t comparator,
    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0.0;
    if (mNoData != 0) return 0.0;
    const tEntry* entry = _entry(range, channel, comparator);
    return entry == nullptr ? 0.0 : static_cast<double>(entry->offset);
}

}  // namespace nQVELX100

/*
 * Copies a board's calibration area out of the configuration store once, then serves single floats
 * from that copy. initialize builds the content map and, unless a device flag says there is no
 * data, _copyImage fetches the blob, checks its sizes and keeps the part after the header in
 * mImage. readF32 asks the map where a block lies and decodes four bytes there. The map's offsets
 * and mImage have to share the same origin, the first byte after the header.
 */
#include "qmiox/dravik/tDravikOstrelStoredCalibration.h"

#include <cstring>
#include <new>

#include "qhwc/capabilities.h"
#include "qmior/calibrationStore.h"
#include "qmior/getCfgdbU32Property.h"
#include "qmior/status.h"
#include "qmiorlp/tCalRanges.h"

namespace nQVELX100 {

namespace {

using tContentMap = nQVELP100::tDravikOstrelEEPROMContentMap;

// The header's size words are 16 bits: no stored area is longer, so no more is read.
constexpr uint32_t kLargestUsefulBlob = tContentMap::kHeaderSize + UINT16_MAX;

// Releases a store object when it goes.
template <class T>
struct tHeld {
    // Filled through its address as an output argument, and it owns one reference. A copy of the
    // holder would release the same object twice, so it must stay where it was declared.
    T* object = nullptr;
    ~tHeld() {
        if (object != nullptr) object->Release();
    }
};

}  // namespace

const nQVELRLP100::tCalRanges* tDravikOstrelStoredCalibration::getCalibrationRanges() const {
    // Null before initialize has set the model, and also for a model without calibration data, so
    // callers have to expect it.
    if (mModel == nullptr || mModel->calibration == nullptr) return nullptr;
    return mModel->calibration->calibrationRanges;
}

void tDravikOstrelStoredCalibration::initialize(nCFGDB::IcfgdbObject* device,
                                                const nQVELRLP100::tDeviceModelRecord* model,
                                                const char* sourceFile,
                                                nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // One object serves one device. A call that fails after the map is built still counts as
    // initialized, so a retry needs a new object.
    if (mModel != nullptr || mMap || !mImage.empty()) {
        nQVELR100::setError(status, kErrAlreadyInitialized, sourceFile, __LINE__);
        return;
    }
    mSourceFile = sourceFile;
    try {
        mMap = std::make_unique<tContentMap>(model);
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, sourceFile, __LINE__);
        return;
    }
    // Set only once the map exists, so a failed allocation above leaves the object untouched and
    // initialize can be called again.
    mModel = model;
    // Base 0 makes the map's block offsets usable directly as indexes into mImage, which holds no
    // header.
    mMap->setAbsoluteOffsets(0, status);

    if (getCfgdbU32Property(device, kCfgdbKeyDeviceFlag, status) != 0) {
        mNoData = 1;
        return;
    }
    if (status.code < 0) return;
    _copyImage(*device, status);
}

void tDravikOstrelStoredCalibration::_copyImage(nCFGDB::IcfgdbObject& device,
                                                nQSTAT100::tStatus2& status) {
    tHeld<nCFGDB::IcfgdbObject> capability;
    if (!nQHWC100::getCapabilityByCLSID(device, nQVELR100::kCalibrationCapabilityCLSID.guid(),
                                        capability.object, status)) {
        nQVELR100::setError(status, kErrCalibrationNotStored, mSourceFile, __LINE__);
        return;
    }
    if (capability.object == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, mSourceFile, __LINE__);
        return;
    }
    tHeld<nCFGDB::IcfgdbBlob> blob;
    const HRESULT result =
        capability.object->getBlobProperty(kCfgdbKeyCalibrationBlob, &blob.object);
    if (FAILED(result)) {
        setCfgdbFailure(status, result, mSourceFile, __LINE__);
        return;
    }
    if (blob.object == nullptr) {
        nQVELR100::setError(status, kErrCalibrationNotStored, mSourceFile, __LINE__);
        return;
    }

    uint32_t size = 0;
    // The first read passes no buffer and only asks for the size; the second fetches the bytes.
    HRESULT readResult = blob.object->read(nullptr, 0, &size);
    if (FAILED(readResult)) {
        setCfgdbFailure(status, readResult, mSourceFile, __LINE__);
        return;
    }
    if (size > kLargestUsefulBlob) size = kLargestUsefulBlob;
    std::vector<uint8_t> stored;
    try {
        stored.resize(size);
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, mSourceFile, __LINE__);
        return;
    }
    uint32_t got = 0;
    if (size > 0) {
        readResult = blob.object->read(stored.data(), size, &got);
        if (FAILED(readResult)) {
            setCfgdbFailure(status, readResult, mSourceFile, __LINE__);
            return;
        }
    }
    // Rejects a partial read, and a blob shorter than the header before importHeader reads that
    // many bytes from it. It also keeps the subtraction below from wrapping.
    if (got < size || size < mMap->getHeaderSize()) {
        nQVELR100::setError(status, kErrStoredDataShort, mSourceFile, __LINE__);
        return;
    }

    mMap->importHeader(stored.data(), mMap->getHeaderSize(), status);
    const uint32_t areaSize = mMap->getHeaderWord(tContentMap::kCalibrationAreaID, status);
    if (status.code < 0) return;
    // The header's size word is not believed beyond what the blob holds.
    if (size - mMap->getHeaderSize() < areaSize) {
        // If the header took 4 bytes of a 100-byte blob, an area size of 97 would end here, since
        // only 96 bytes follow.
        nQVELR100::setError(status, kErrStoredDataShort, mSourceFile, __LINE__);
        return;
    }
    try {
        const auto first = stored.begin() + mMap->getHeaderSize();
        mImage.assign(first, first + areaSize);
    } catch (const std::bad_alloc&) {
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, mSourceFile, __LINE__);
    }
}

float tDravikOstrelStoredCalibration::readF32(uint32_t kind, uint32_t layout, uint32_t index,
                                              const nQVELR100::tScaledRange* range, uint32_t mode,
                                              nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return 0.0f;
    if (!mMap) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, mSourceFile, __LINE__);
        return 0.0f;
    }
    uint32_t offset = 0;
    uint32_t size = 0;
    mMap->getBlockOffset(kind, layout, index, range, mode, offset, size, status);
    if (status.code < 0) return 0.0f;
    // The sum is made in 64 bits because in 32 bits an offset of 0xFFFFFFFE plus 4 would wrap to 2
    // and pass. An empty mImage, as when the device has no data, fails this test for any offset.
    if (size < sizeof(float) || uint64_t{offset} + sizeof(float) > mImage.size()) {
        nQVELR100::setError(status, kErrStoredDataShort, mSourceFile, __LINE__);
        return 0.0f;
    }
    // Stored little-endian.
    uint32_t bits = 0;
    // Assembling the value by shifts gives the same result on any host byte order: bytes 00 00 80
    // 3F become 0x3F800000, which is 1.0f.
    for (uint32_t i = 0; i < 4; ++i) bits |= uint32_t{mImage[offset + i]} << (8 * i);
    float value = 0.0f;
    // Copying the bits reinterprets them as a float without breaking the aliasing rules, as a
    // pointer cast would.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace nQVELX100

/*
 * Copies a board's calibration from its EEPROM into the configuration store. The host name selects
 * the store, the device's GUID leads to its object and calibration blob, and the EEPROM image and
 * self-calibration area are read into one buffer that replaces the blob's bytes and is committed.
 * Everything is read and checked before the store is written, so an earlier failure leaves the
 * stored blob as it was. A process-wide flag makes the first successful lookup also open the local
 * store once.
 */
#include "qmior/dravik/ostrel/cal/tDravikOstrelCalCFGDBLoader.h"

#include <atomic>
#include <new>
#include <vector>

#include "cfgdb/cfgdbObjects.h"
#include "qmior/cal/managers/eepromControls.h"
#include "qmior/calibrationStore.h"
#include "qmior/cfgdbClient.h"
#include "qmior/cfgdbHeld.h"
#include "qmior/nString.h"
#include "qmior/status.h"

namespace nQVELR100 {

namespace {

using L = tDravikOstrelCalCFGDBLoader;

constexpr uint32_t kHardwareConfiguration = nCFGDB::kConfigurationKindHardware;
constexpr uint32_t kWordSize = 4;

// Set once, by the first success in the process, before the priming call.
std::atomic<bool> gStorePrimed{false};

// An exact, case-sensitive comparison of two terminated strings. The last test tells a prefix from
// a match: "local" against "localhost" stops at the terminator and 'h', which differ.
bool sameText(const char16_t* a, const char16_t* b) {
    while (*a != u'\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The null test must stay first, because the tests after it read through the pointer.
bool namesLocalStore(const char16_t* host) {
    return host == nullptr || host[0] == u'\0' || sameText(host, u"localhost") ||
           sameText(host, u"127.0.0.1");
}

void setHostFailure(nQSTAT100::tStatus2& status, HRESULT result) {
    setError(status, result, L::kSourceFile, L::kHostLine);
}

}  // namespace

nCFGDB::IcfgdbConfiguration* getCfgdbConfigurationForHost(const char16_t* host,
                                                          nQSTAT100::tStatus2& status) {
    // Runs even when status already holds an error. Its result is dropped, and the lookup below
    // reports failure through its own HRESULT.
    static_cast<void>(cfgdbClientInitialize());
    if (status.code < 0) return nullptr;
    const char16_t* asked = namesLocalStore(host) ? nullptr : host;
    // Starting from E_FAIL makes a call that never writes the result count as a failure.
    HRESULT result = E_FAIL;
    tCfgdbHeld<nCFGDB::IcfgdbConfiguration> configuration(
        cfgdbClientGetConfiguration(kHardwareConfiguration, asked, &result));
    if (FAILED(result)) {
        setHostFailure(status, result);
        return nullptr;
    }
    // exchange returns the old value while setting the flag, so of several threads arriving
    // together only one makes the local call.
    if (!gStorePrimed.exchange(true)) {
        HRESULT primed = E_FAIL;
        tCfgdbHeld<nCFGDB::IcfgdbConfiguration> local(
            cfgdbClientGetConfiguration(kHardwareConfiguration, nullptr, &primed));
        if (FAILED(primed)) {
            setHostFailure(status, primed);
            return nullptr;
        }
    }
    // Ownership passes to the caller, which has to release it; loadCalibrationData puts it
    // straight into a tCfgdbHeld.
    return configuration.release();
}

void resetCfgdbPrimingForTests() { gStorePrimed = false; }

// The address is in bytes but count is in words of four bytes, so destination needs room for 4 *
// count bytes.
void tDravikOstrelCalCFGDBLoader::readEEPROMWords(tMIOEEPROMRuntimeManager& storage,
                                                  uint8_t* destination, uint32_t address,
                                                  uint32_t count, nQSTAT100::tStatus2& status) {
    if (count == 0) return;  // nothing to read
    readEEPROMElements(storage, address, kWordSize, count, destination, status);
}

void tDravikOstrelCalCFGDBLoader::loadCalibrationData(const nQOBJ100::tGUID& device,
                                                      const std::string& host,
                                                      tMIOEEPROMRuntimeManager& storage,
                                                      nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    std::u16string wideHost;
    toWideString(host, wideHost, status);
    if (status.code < 0) return;
    tCfgdbHeld<nCFGDB::IcfgdbConfiguration> configuration(
        getCfgdbConfigurationForHost(wideHost.c_str(), status));
    if (status.code < 0) return;
    // A null configuration can arrive without an error in status, and it is dereferenced just
    // below.
    if (!configuration) {
        setError(status, kErrNullPointer, kSourceFile, kNoConfigurationLine);
        return;
    }

    const tCfgdbHeld<nCFGDB::IcfgdbObject> deviceObject =
        getStoreDeviceObject(*configuration.get(), device, status);
    if (status.code < 0) return;
    tCfgdbHeld<nCFGDB::IcfgdbBlob> blob = getCalibrationBlob(*deviceObject.get(), status);
    if (status.code < 0) return;

    // The area is selected before the sizes are asked for. One check after the three calls is
    // enough, since no size is used until then.
    storage.setArea(tMIOEEPROMRuntimeManager::kSelfCalibrationArea, status);
    const uint32_t imageSize = getEEPROMImageSize(storage, status);
    uint32_t areaSize = 0;
    uint32_t areaOffset = 0;
    getEEPROMAreaExtent(storage,
                        static_cast<int32_t>(tMIOEEPROMRuntimeManager::kSelfCalibrationArea),
                        areaSize, areaOffset, status);
    if (status.code < 0) return;
    // The sizes come from the board: an area without a whole header, or a blob beyond what the
    // store's 32-bit length can carry, is refused before anything is taken or written.
    const uint64_t total = uint64_t{imageSize} + areaSize;
    // Both sums are formed in 64 bits so that the limit test sees the true value. In 32 bits,
    // 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass.
    const uint64_t firstWord = uint64_t{areaOffset} + kAreaHeaderSize;
    if (areaSize < kAreaHeaderSize || total > UINT32_MAX || firstWord > UINT32_MAX) {
        setError(status, kErrNotSupported, kSourceFile, kSizesLine);
        return;
    }
    std::vector<uint8_t> buffer;
    try {
        buffer.assign(total, 0);  // the header place and any part word stay zero
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kBufferLine);
        return;
    }
    // The image fills the buffer from 0 to imageSize and the area follows it, with its header
    // place left unread.
    storage.readImage(buffer.data(), imageSize, status);
    // The division drops a part word: 10 bytes after the header give two words read, and the last
    // two bytes stay zero.
    readEEPROMWords(storage, buffer.data() + imageSize + kAreaHeaderSize,
                    static_cast<uint32_t>(firstWord), (areaSize - kAreaHeaderSize) / kWordSize,
                    status);
    // The last exit before the store changes, so a failed read cannot replace good data with a
    // half-filled buffer.
    if (status.code < 0) return;
    replaceStoredBytes(*blob.get(), buffer, status);
    commitStore(*configuration.get(), status);
}

}  // namespace nQVELR100

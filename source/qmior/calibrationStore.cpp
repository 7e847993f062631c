/*
 * Wraps the configuration store's calls so that their failures end up in the status. A caller gets
 * the device object, from it the calibration blob, then replaces bytes or sets properties, and
 * commits as a separate step. Since each function returns at once on an earlier error, the calls
 * can be chained and the first error is kept.
 */
#include "qmior/calibrationStore.h"

#include "qhwc/capabilities.h"
#include "qmior/getCfgdbU32Property.h"
#include "qmior/status.h"

namespace nQVELR100 {

namespace {
using S = tCalibrationStore;
constexpr int32_t kErrCalibrationNotStored = -50303;
}  // namespace

tCfgdbHeld<nCFGDB::IcfgdbObject> getStoreDeviceObject(nCFGDB::IcfgdbConfiguration& configuration,
                                                      const nQOBJ100::tGUID& device,
                                                      nQSTAT100::tStatus2& status) {
    tCfgdbHeld<nCFGDB::IcfgdbObject> object;
    if (status.code < 0) return object;
    const HRESULT found = configuration.getDeviceObject(device, object.out());
    if (FAILED(found)) {
        nQVELX100::setCfgdbFailure(status, found, S::kSourceFile, S::kDeviceObjectLine);
        // Dropped so that a failed call returns an empty holder, whatever it left in the output.
        object.reset();
    } else if (!object) {
        // The store can report success and still answer no object, which counts as an error here.
        setError(status, kErrNullPointer, S::kSourceFile, S::kDeviceObjectLine);
    }
    return object;
}

tCfgdbHeld<nCFGDB::IcfgdbBlob> getCalibrationBlob(nCFGDB::IcfgdbObject& device,
                                                  nQSTAT100::tStatus2& status) {
    tCfgdbHeld<nCFGDB::IcfgdbBlob> blob;
    if (status.code < 0) return blob;
    nCFGDB::IcfgdbObject* answered = nullptr;
    const bool found = nQHWC100::getCapabilityByCLSID(device, kCalibrationCapabilityCLSID.guid(),
                                                      answered, status);
    // Held before any check, so the early returns below need no cleanup of their own.
    const tCfgdbHeld<nCFGDB::IcfgdbObject> capability(answered);
    if (status.code < 0) return blob;
    // Not found means the board has no stored calibration; found but null, tested next, is
    // reported as a different error.
    if (!found) {
        setError(status, kErrCalibrationNotStored, S::kSourceFile, S::kNoCapabilityLine);
        return blob;
    }
    if (!capability) {
        setError(status, kErrNullPointer, S::kSourceFile, S::kNullCapabilityLine);
        return blob;
    }
    const HRESULT property = capability->getBlobProperty(kCalibrationImagePropertyKey, blob.out());
    if (FAILED(property)) {
        nQVELX100::setCfgdbFailure(status, property, S::kSourceFile, S::kBlobLine);
        blob.reset();
    } else if (!blob) {
        // Success without a blob is treated like a missing capability: nothing has been stored.
        setError(status, kErrCalibrationNotStored, S::kSourceFile, S::kBlobLine);
    }
    return blob;
}

void replaceStoredBytes(nCFGDB::IcfgdbBlob& blob, const std::vector<uint8_t>& bytes,
                        nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // The length is passed as 32 bits. An empty vector passes length 0, and its data() may then be
    // null.
    const HRESULT result = blob.replaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (FAILED(result)) nQVELX100::setCfgdbFailure(status, result, S::kSourceFile, S::kReplaceLine);
}

// Neither replaceStoredBytes nor setStoredU32 commits, so this call has to follow them.
void commitStore(nCFGDB::IcfgdbConfiguration& configuration, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    const HRESULT result = configuration.commitChanges();
    if (FAILED(result)) nQVELX100::setCfgdbFailure(status, result, S::kSourceFile, S::kCommitLine);
}

void setStoredU32(nCFGDB::IcfgdbObject& object, uint32_t key, uint32_t value,
                  nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    const HRESULT result = object.setU32Property(key, value);
    if (FAILED(result))
        nQVELX100::setCfgdbFailure(status, result, S::kSourceFile, S::kPropertyLine);
}

}  // namespace nQVELR100

/*
 * Forms the common base of a device's driver clients: it holds a clone of the driver handle and
 * uses it for device control and calibration services. initialize must come first, since it fills
 * in the handle, model, simulation flag and scalar that later requests draw on. The calibration
 * temperature, calibration manager and attribute reflector are set up at the first request and
 * then kept. Virtual hooks supply what differs between generations, such as the digital sensor and
 * the default manager class.
 */
#include "qmior/tDriverClientFrame.h"

#include <new>

#include "package/deleteInstanceThroughClass.h"
#include "qexp/iDeviceAttributes.h"
#include "qmior/cal/managers/eepromControls.h"
#include "qmior/cal/managers/tSimulatedCalibrationManager.h"
#include "qmior/cal/tLM50CalibrationTemperature.h"
#include "qmior/createBrokered.h"
#include "qmior/driverControls.h"
#include "qmior/isLocalHost.h"
#include "qmior/status.h"
#include "qmior/tRemotingCalibrationManager.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/iNetworkVersion.h"

namespace nQVELR100 {

namespace {

constexpr uint32_t kIdentityAddress = 0;
constexpr uint32_t kIdentitySize = 2;

// Classes are matched by the address of their ID word, not by name.
bool isClass(const nQOBJ100::tClass& requested, const void* classIDWord) {
    return requested.getClassIDWord() == classIDWord;
}

}  // namespace

void writeIdentityWord(tMIOEEPROMRuntimeManager& storage, uint16_t value,
                       nQSTAT100::tStatus2& status) {
    // Shifting fixes the byte order whatever the host uses: 0x1234 is stored as 0x34, 0x12.
    const uint8_t bytes[kIdentitySize] = {static_cast<uint8_t>(value),
                                          static_cast<uint8_t>(value >> 8)};
    writeEEPROMBytes(storage, kIdentityAddress, bytes, kIdentitySize, status);
}

void readIdentityWord(tMIOEEPROMRuntimeManager& storage, uint16_t& value,
                      nQSTAT100::tStatus2& status) {
    uint8_t bytes[kIdentitySize] = {};
    readEEPROMBytes265(storage, kIdentityAddress, bytes, kIdentitySize, status);
    // On an error the caller's value stays unchanged. Bytes 0x34 and 0x12 give 0x34 | 0x1200 =
    // 0x1234.
    if (status.code >= 0) value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

QVELRU_DEFINE_CLASS_FRAME(tDriverClientFrame, nQRTL120::iDriverClient,
                          nQRTL100::iDriverClientCompatibilityAdapter,
                          nQCAL100::iCalibrationManagerBroker)

tDriverClientFrame::~tDriverClientFrame() {
    mTemperature.reset();
    nQSTAT100::tStatus2 dropped;
    // The manager was created by class name and is deleted through its class too, so the pointer
    // gives it up first. A destructor has no caller to report to, hence the dropped status.
    deleteInstanceThroughClass(mManager.release(), dropped);
    mScalar.reset();
    mHandle.reset();
}

void tDriverClientFrame::initialize(nQRTL120::iDriverHandle& handle, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mDevice = handle.getDeviceGUID(status);
    mHandle.reset(handle.clone(status));
    if (mHandle == nullptr) return;
    // An error from here on does not end the function: the handle is kept and the scalar is still
    // made, so a board without a known model remains usable.
    mSimulated = nQVELR100::getSimulated(*mHandle, status);
    mModel = nQVELR100::getDeviceModel(*mHandle, status);
    try {
        mScalar = _makeTemperatureDataScalar();
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, _sourceFile(), kStorageLine);
    }
}

std::string tDriverClientFrame::_hostName(nQSTAT100::tStatus2& status) const {
    // Without a handle the name is empty and no error is set, so a caller that depends on the name
    // checks the handle first.
    if (status.code < 0 || mHandle == nullptr) return {};
    try {
        return mHandle->getHostName(status);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, _sourceFile(), kStorageLine);
        return {};
    }
}

void tDriverClientFrame::_openStorage(tMIOEEPROMRuntimeManager& storage,
                                      nQSTAT100::tStatus2& status) {
    storage.attach(mHandle.get(), status);
    storage.open(status);
}

void tDriverClientFrame::reset(nQSTAT100::tStatus2& status) {
    if (_checkHandle(status)) resetDevice(*mHandle, status);
}

void tDriverClientFrame::disable(nQSTAT100::tStatus2& status) {
    if (_checkHandle(status)) disableDevice(*mHandle, status);
}

void tDriverClientFrame::enable(nQSTAT100::tStatus2& status) {
    if (_checkHandle(status)) enableDevice(*mHandle, status);
}

bool tDriverClientFrame::_checkHandle(nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return false;
    if (mHandle != nullptr) return true;
    setError(status, kErrNullPointer, _sourceFile(), kNoHandleLine);
    return false;
}

nQOBJ100::tObject* tDriverClientFrame::_queryOwnInterface(const nQOBJ100::tClass&, bool&) {
    // With the flag left false, queryInterface goes on searching; an override that sets it true
    // ends the search, even with a null answer.
    return nullptr;
}

nQOBJ100::tObject* tDriverClientFrame::queryInterface(const nQOBJ100::tClass& requested,
                                                      nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    nQOBJ100::tObject* self = this;
    // The child disabler's findCompatibilityAdapter asks for the first of these; the adapter it
    // gets is the client itself and is gone once the client is destroyed.
    if (isClass(requested, &nQRTL100::iDriverClientCompatibilityAdapter::kClassIDWord) ||
        isClass(requested, &nQCAL100::iCalibrationManagerBroker::kClassIDWord))
        return self;
    bool answered = false;
    nQOBJ100::tObject* own = _queryOwnInterface(requested, answered);
    if (answered) return own;
    if (isClass(requested, &nQCAL100::iCalibrationTemperature::kClassIDWord))
        return _calibrationTemperature(status);
    if (isClass(requested, &nQRPCServer100::iNetworkVersion::kClassIDWord))
        return getStaticNetworkVersion(_generation());
    if (isClass(requested, &nQDEV100::iDeviceAttributes::kClassIDWord)) {
        if (mReflectorInitialized == 0) {
            // Flagged whatever the outcome: a failed reflector answers its own error.
            mReflectorInitialized = 1;
            const std::string host = _hostName(status);
            mReflector.initialize(host, mDevice, mModel, status);
        }
        // Points to a member, so it is valid only as long as this client, and it is returned even
        // when the initialization above failed.
        return &mReflector;
    }
    return nullptr;
}

nQCAL100::iCalibrationTemperature* tDriverClientFrame::_calibrationTemperature(
    nQSTAT100::tStatus2& status) {
    if (mTemperature != nullptr) return mTemperature.get();
    if (!_checkHandle(status)) return nullptr;
    // A missing model or calibration entry counts as kind 0. A kind other than the generation's
    // digital one leads to the LM50 sensor below.
    const uint32_t kind = mModel != nullptr && mModel->calibration != nullptr
                              ? mModel->calibration->temperatureSensorKind
                              : 0;
    const uint32_t simulated = mSimulated != 0 ? 1 : 0;
    try {
        std::unique_ptr<nQCAL100::iCalibrationTemperature> made;
        if (kind == _digitalSensorKind()) {
            const std::string host = _hostName(status);
            made = _makeDigitalTemperature(host, status);
        } else {
            made = std::make_unique<tLM50CalibrationTemperature>(*mHandle, mModel, mScalar.get(),
                                                                 simulated, status);
        }
        // A failed creation is tried again at the next request.
        if (status.code >= 0) mTemperature = std::move(made);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, _sourceFile(), kStorageLine);
    }
    return mTemperature.get();
}

nQCAL100::iCalibrationManager* tDriverClientFrame::getCalibrationManager(
    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    if (mManager != nullptr) return mManager.get();
    if (!_checkHandle(status)) return nullptr;
    // A class name from the model takes precedence over the generation's default.
    const char* own = mModel != nullptr && mModel->calibration != nullptr &&
                              mModel->calibration->calibrationManager != nullptr
                          ? mModel->calibration->calibrationManager
                          : _ownManagerClassName();
    const std::string host = _hostName(status);
    const bool remote = mSimulated == 0 && !isLocalHost(host, status);
    // Stops before the choice below, which would otherwise rest on a host name or locality check
    // that failed.
    if (status.code < 0) return nullptr;
    // Simulation outranks location. For a remote board whose model names a manager, the remoting
    // class is made here and the model's name is passed to it further down.
    const char* made = mSimulated != 0 ? tSimulatedCalibrationManager::kClassName
                       : remote        ? tRemotingCalibrationManager::kClassName
                                       : own;
    mManager = nQVELX100::createBrokered<nQCAL110::iCalibrationManager>(made, status);
    if (mManager == nullptr) return nullptr;
    // The manager is already stored, so after a failed initialize later calls return it without
    // another attempt; releaseCalibrationManager makes room for a new one.
    mManager->initialize(*mHandle, status);
    if (remote && status.code >= 0) {
        auto* proxy = nQOBJ100::checkedCast<tRemotingCalibrationManager>(mManager.get());
        try {
            if (proxy != nullptr) proxy->setCalibrationManagerClassName(own);
        } catch (const std::bad_alloc&) {
            setError(status, kErrAllocationFailed, _sourceFile(), kStorageLine);
        }
    }
    return mManager.get();
}

void tDriverClientFrame::releaseCalibrationManager() {
    nQSTAT100::tStatus2 dropped;
    // Pointers that getCalibrationManager handed out earlier must not be used after this; the next
    // request makes a new manager.
    deleteInstanceThroughClass(mManager.release(), dropped);
}

}  // namespace nQVELR100

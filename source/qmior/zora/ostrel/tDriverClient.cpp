/*
 * Supplies what the older boards add to the shared driver-client frame: their temperature sources,
 * a self-test and an enable step that may reload images. The self-test compares an identity kept
 * in the EEPROM with the device's model record. Enabling sends the configuration images of four
 * products again before handing over to the frame's enable. Both check the driver handle first and
 * allow for a null model.
 */
#include "qmior/zora/ostrel/tDriverClient.h"

#include "qmior/cal/tDS1620CalibrationTemperature.h"
#include "qmior/cal/zora/tZ88xCalibrationTemperatureDataScalar.h"
#include "qmior/downloadNamedImage.h"
#include "qmior/runtimeOwners.h"
#include "qmior/tDeadlineTimer.h"
#include "qmior/zora/ostrel/tDriverInitializer.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

namespace {

// PCI-Z840, PCI-Z850, PXI-Z840, PXI-Z850.
constexpr uint32_t kImageReloadProducts[] = {0x5a20, 0x5a21, 0x5b20, 0x5b21};
constexpr uint32_t kImageNameLine = 118;

bool reloadsImages(const nQVELRLP100::tDeviceModelRecord* model) {
    if (model == nullptr) return false;
    for (uint32_t product : kImageReloadProducts)
        if (model->productId == product) return true;
    return false;
}

// The " yld" and " ylp" lines keep their ADC resolution in the EEPROM instead of the identity.
bool checksResolutionByte(const nQVELRLP100::tDeviceModelRecord& model) {
    return model.generationTag == nQVELRLP100::kGenerationTagYld ||
           model.generationTag == nQVELRLP100::kGenerationTagYlp;
}

// 0 stands for a record without an ADC, whichever link of the chain is missing.
uint32_t adcResolution(const nQVELRLP100::tDeviceModelRecord& model) {
    const auto* ai = model.analogInput;
    return ai != nullptr && ai->frontEnd != nullptr && ai->frontEnd->adc != nullptr
               ? ai->frontEnd->adc->resolution
               : 0;
}

}  // namespace

QVELRU_DEFINE_CLASS_FRAME(tDriverClient, tDriverClientFrame, nQRTL120::iDriverClient,
                          nQRTL100::iDriverClientCompatibilityAdapter,
                          nQCAL100::iCalibrationManagerBroker)

tDriverClient::~tDriverClient() = default;

std::unique_ptr<iCalibrationTemperatureDataScalar> tDriverClient::_makeTemperatureDataScalar() {
    return std::make_unique<tZ88xCalibrationTemperatureDataScalar>(getModel());
}

uint32_t tDriverClient::_digitalSensorKind() const { return nQVELRLP100::kTemperatureSensorDS1620; }

std::unique_ptr<nQCAL100::iCalibrationTemperature> tDriverClient::_makeDigitalTemperature(
    const std::string& host, nQSTAT100::tStatus2& status) {
    return std::make_unique<tDS1620CalibrationTemperature>(host, getDeviceGUID(), getModel(),
                                                           getSimulated() != 0 ? 1 : 0, status);
}

void tDriverClient::selfTest(nQSTAT100::tStatus2& status) {
    // An error on entry or a simulated board ends the test before the storage is opened.
    if (status.code < 0 || getSimulated() != 0) return;
    if (!_checkHandle(status)) return;
    tMIOEEPROMRuntimeManager storage;
    _openStorage(storage, status);
    storage.setArea(tMIOEEPROMRuntimeManager::kSelfCalibrationArea, status);
    storage.beginRead(status);
    const auto* model = getModel();
    // A read that did not happen counts as 0.
    bool matches = false;
    // A null model takes the identity branch, where it is tested again and leaves matches false,
    // so it fails the test without being dereferenced.
    if (model != nullptr && checksResolutionByte(*model)) {
        uint8_t resolution = 0;
        readEEPROMByte(storage, resolution, kADCResolutionByte, status);
        matches = resolution == adcResolution(*model);
    } else {
        uint16_t identity = 0;
        readIdentityWord(storage, identity, status);
        matches = model != nullptr && identity == model->productId;
    }
    if (!matches) setError(status, kErrForeignIdentity, kSourceFile, kForeignIdentityLine);
    // The access is ended before the storage is closed. Both steps follow the mismatch report and
    // get a status of their own from separateStep, so an error above does not keep them from
    // running.
    separateStep(status, [&](auto& own) { storage.endAccess(own); });
    separateStep(status, [&](auto& own) { storage.close(own); });
}

void tDriverClient::enable(nQSTAT100::tStatus2& status) {
    if (!_checkHandle(status)) return;
    const auto* model = getModel();
    // A null model answers false here, so *model below is dereferenced only for a listed product.
    if (reloadsImages(model)) {
        nQRTL120::iDriverHandle& handle = *_handle();
        // Just the first AI and AO images are sent again; the auxiliary images that
        // tDriverInitializer also downloads are not. The null argument asks for no memory size.
        if (const auto* images = aiImages(*model))
            downloadNamedImage(handle, kImageKindAI, firstImageName(*images), nullptr, kSourceFile,
                               kImageNameLine, status);
        if (const auto* images = aoImages(*model))
            downloadNamedImage(handle, kImageKindAO, firstImageName(*images), nullptr, kSourceFile,
                               kImageNameLine, status);
        // A failed download ends enabling here, without the wait and without the frame's enable.
        if (status.code < 0) return;
        waitSettlingTime(kEnableSettleMilliseconds, kTimerUnitMilliseconds);
    }
    tDriverClientFrame::enable(status);
}

}  // namespace nQVELR100

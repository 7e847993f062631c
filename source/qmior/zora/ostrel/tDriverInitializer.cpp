/*
 * Brings a board into service: downloads its configuration images, tells the driver whether that
 * worked, copies memory sizes and trigger calibration to the configuration store, and upgrades
 * outdated EEPROM layouts. initialize runs these steps in order, and the model record it keeps in
 * mModel is what the later methods work from. The status links the steps: once it is negative the
 * following ones are skipped, until reportInitializationFailure sends the code to the driver and
 * clears it. EEPROM work is done in a bracket that openForReading opens and endAndClose ends.
 */
#include "qmior/zora/ostrel/tDriverInitializer.h"

#include <atomic>
#include <new>
#include <vector>

#include "cfgdb/cfgdbObjects.h"
#include "includes/qrtbase/impl/tRegistryDriverParametersDataProvider.h"
#include "qmiop/tFileReader.h"
#include "qmior/cal/managers/eepromControls.h"
#include "qmior/calibrationStore.h"
#include "qmior/cfgdbHeld.h"
#include "qmior/downloadNamedImage.h"
#include "qmior/dravik/ostrel/cal/tDravikOstrelCalCFGDBLoader.h"
#include "qmior/driverControls.h"
#include "qmior/eeprom/manufacturingEEPROMAccess.h"
#include "qmior/nRegistryUtils.h"
#include "qmior/status.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "qmior/tStatusRecord.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

namespace {

using I = tDriverInitializer;
using nQVELRLP100::tDeviceModelRecord;

// Analog-trigger calibration values read per input range and channel, in blob order.
constexpr uint32_t kTriggerValueIDs[] = {57, 58, 60, 61};
constexpr uint32_t kTriggerValueGroup = 3;  // analog trigger

// EEPROM layout of the older boards.
constexpr uint32_t kLayoutVersionByte = 503;
constexpr uint32_t kDayByte = 506;
constexpr uint32_t kMonthByte = 507;
constexpr uint32_t kYearLowByte = 508;
constexpr uint32_t kYearHighByte = 509;
constexpr uint32_t kTemperatureByte = 379;
constexpr uint32_t kADCResolutionByte = 497;
constexpr uint32_t kDateFieldLength = 6;
// The Z840 layout bytes written with a repaired resolution, in order.
constexpr struct {
    uint32_t address;
    uint8_t value;
} kZ840LayoutBytes[] = {{494, 12}, {489, 8}, {486, 88}, {482, 9}};
// 66 years with 17 leap days are 24107 days, times 86400 seconds.
constexpr int64_t kSecondsFrom1904To1970 = 2082844800;

constexpr uint32_t kUpgradedProducts[] = {0x5a10, 0x5a11, 0x5a20, 0x5a21, 0x5b20, 0x5b21};
// These must also be listed in kUpgradedProducts: upgradeEEPROMLayout leaves early for a product
// missing there and would not reach the repair.
constexpr uint32_t kZ840Products[] = {0x5a20, 0x5b20};

template <std::size_t N>
bool listed(const uint32_t (&products)[N], uint32_t product) {
    for (uint32_t each : products)
        if (each == product) return true;
    return false;
}

// ---- model records -------------------------------------------------------------------------

bool hasName(const char* name) { return name != nullptr && name[0] != '\0'; }

// The size to store unless the AI image download replaces it; 0 when the record describes no data
// path.
uint32_t defaultAIMemorySize(const tDeviceModelRecord& model) {
    const auto* ai = model.analogInput;
    return ai != nullptr && ai->dataPath != nullptr ? ai->dataPath->memorySize : 0;
}

// The total over all channels: 2 channels with a buffer size of 4096 give 8192. A model without
// analog output gives 0.
uint32_t defaultAOMemorySize(const tDeviceModelRecord& model) {
    const auto* ao = model.analogOutput;
    return ao != nullptr ? ao->channelCount * ao->bufferSize : 0;
}

// The model's AI input-range list; null when it has none.
const tScaledRange* const* inputRanges(const tDeviceModelRecord& model) {
    const auto* ai = model.analogInput;
    if (ai == nullptr || ai->frontEnd == nullptr || ai->frontEnd->input == nullptr ||
        ai->frontEnd->input->rangeSet == nullptr)
        return nullptr;
    return ai->frontEnd->input->rangeSet->candidates;
}

// The list ends at its first null entry, and a null list counts as empty, so the result of
// inputRanges can be passed in unchecked.
uint32_t countRanges(const tScaledRange* const* ranges) {
    uint32_t count = 0;
    while (ranges != nullptr && ranges[count] != nullptr) ++count;
    return count;
}

// Whether the model names a retriever is all that counts here; the name itself is not used. A true
// answer also guarantees a calibration record, which readTriggerCalibration dereferences without a
// test of its own.
bool readsAnalogTriggerCalibration(const tDeviceModelRecord& model) {
    return model.calibration != nullptr &&
           hasName(model.calibration->analogTriggerCalibrationDataRetriever);
}

// ---- images --------------------------------------------------------------------------------

// The named file of the install folder downloaded as `kind`, reported at the initializer.
void downloadNamedImage(nQRTL100::tDriverProxy& proxy, tConfigurationImageKind kind,
                        const char* name, uint32_t* memorySize, nQSTAT100::tStatus2& status) {
    // The qualified name picks the shared function rather than this wrapper. The calls in
    // initialize pass five arguments and so reach the wrapper.
    nQVELR100::downloadNamedImage(proxy, kind, name, memorySize, I::kSourceFile, I::kImageNameLine,
                                  status);
}

// ---- the board's EEPROM -------------------------------------------------------------------

// The storage attached to the board, opened and in a read bracket. When that fails the storage
// is closed again (after a 262 when `endOnFailure`) under statuses that are dropped, and the
// answer is false with the failure in the status.
bool openForReading(tMIOEEPROMRuntimeManager& storage, nQRTL120::iDriverHandle& handle,
                    bool endOnFailure, nQSTAT100::tStatus2& status) {
    // One test after the three calls covers a failure in any of them, since they share the status.
    storage.attach(&handle, status);
    storage.open(status);
    storage.beginRead(status);
    if (status.code >= 0) return true;
    if (endOnFailure) {
        nQSTAT100::tStatus2 dropped;
        storage.endAccess(dropped);
    }
    // A status of its own keeps the close from altering the failure that the caller is to see.
    nQSTAT100::tStatus2 dropped;
    storage.close(dropped);
    return false;
}

// 262, then the close, each under a status of its own merged into the caller's.
void endAndClose(tMIOEEPROMRuntimeManager& storage, nQSTAT100::tStatus2& status) {
    // Starting from fresh statuses, the end and the close are both attempted even when the
    // caller's status already holds an error or the end itself fails.
    nQSTAT100::tStatus2 ending;
    storage.endAccess(ending);
    mergeStatus(status, ending);
    nQSTAT100::tStatus2 closing;
    storage.close(closing);
    mergeStatus(status, closing);
}

// ---- store ---------------------------------------------------------------------------------

void putU32(uint8_t* at, uint32_t value) {
    // Least significant byte first, whatever the byte order of the host: 0x11223344 is stored as
    // 44 33 22 11.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The values 57, 58, 60 and 61 of every input range and channel from the board's EEPROM, in
// N words (the rest zero).
void readTriggerCalibration(const tDeviceModelRecord& model, const nQOBJ100::tGUID& device,
                            std::vector<uint8_t>& blob, nQSTAT100::tStatus2& status) {
    const tScaledRange* const* ranges = inputRanges(model);
    const uint32_t rangeCount = countRanges(ranges);
    const uint32_t channels = model.analogInput != nullptr ? model.analogInput->channelCount : 0;
    // This is the fixed size of the blob in 32-bit words; the board may supply fewer values but
    // not more.
    const uint32_t valueCount = model.calibration->storedValueWords[0];
    // Never more values than the blob has words for.
    constexpr uint64_t kPerChannel = std::size(kTriggerValueIDs);
    // The product is taken in 64 bits so that large counts do not wrap past the check. With 4
    // ranges and 16 channels, 4 * 16 * 4 = 256 values are needed, so a record with 255 words is
    // refused.
    if (uint64_t{rangeCount} * channels * kPerChannel > valueCount) {
        setError(status, kErrNotSupported, I::kSourceFile, I::kTooManyValuesLine);
        return;
    }
    try {
        // Zeroing the whole blob first gives the words behind the last value their 0.
        blob.assign(uint64_t{valueCount} * 4, 0);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, I::kSourceFile, I::kBufferLine);
        return;
    }

    nQRTL120::tDriverProxy handle(device);
    tMIOEEPROMRuntimeManager storage;
    // On failure the storage is already closed again, and the blob stays at its full size with
    // zeros.
    if (!openForReading(storage, handle, true, status)) return;
    uint8_t* next = blob.data();
    // The nesting fixes the word order: range, then channel, then value. With 16 channels, value
    // 60 of range 1 and channel 2 is word (1 * 16 + 2) * 4 + 2 = 74, at byte 296.
    for (uint32_t r = 0; r < rangeCount; ++r) {
        for (uint32_t channel = 0; channel < channels; ++channel) {
            for (uint32_t id : kTriggerValueIDs) {
                // Reset for each element, because a failed read leaves it untouched. The word then
                // becomes 0 and the pointer still advances, so positions do not shift.
                uint32_t value = 0;
                I::readCalibrationValue(storage, value, id, channel, *ranges[r], status);
                putU32(next, value);
                next += 4;
            }
        }
    }
    endAndClose(storage, status);
}

// ---- layout upgrade ------------------------------------------------------------------------

std::atomic<I::tLocalTimeConversion> gLocalTimeConversion{nullptr};

// Midnight of the stored day, local time, in seconds since 1904-01-01 00:00 UTC. A date the
// local-time conversion refuses is -50150.
bool calibrationSeconds(uint8_t day, uint8_t month, uint8_t yearLow, uint8_t yearHigh,
                        int64_t& seconds, nQSTAT100::tStatus2& status) {
    // A failed EEPROM read stops here, before bytes that were never read are taken for a date.
    if (status.code < 0) return false;
    std::tm date{};
    date.tm_mday = day;
    // std::tm counts months from 0 and years from 1900. Bytes 15, 3, low 208 and high 7 mean 15
    // March 2000, as 7 * 256 + 208 = 2000, and give tm_mon 2 and tm_year 100.
    date.tm_mon = month - 1;
    date.tm_year = (yearHigh * 256 + yearLow) - 1900;
    // The date is read as standard time, even where daylight saving applied on that day.
    date.tm_isdst = 0;
    // Loaded once, so the null test and the call see the same pointer even if another thread
    // replaces it in between.
    const I::tLocalTimeConversion conversion = gLocalTimeConversion.load();
    const std::time_t local = conversion != nullptr ? conversion(&date) : std::mktime(&date);
    // std::mktime reports a time it cannot represent as -1, and a replacement conversion has to do
    // the same.
    if (local == static_cast<std::time_t>(-1)) {
        setError(status, kErrNotSupported, I::kSourceFile, I::kLocalTimeLine);
        return false;
    }
    seconds = static_cast<int64_t>(local) + kSecondsFrom1904To1970;
    return true;
}

// Date and temperature of an outdated layout into their fields, the default passwords, then
// the layout version. Inside the read bracket opened by the caller.
void upgradeOutdatedLayout(tMIOEEPROMRuntimeManager& storage, nQSTAT100::tStatus2& status) {
    // Both passwords are fetched before the EEPROM is touched, so a registry or memory failure
    // leaves the old layout as it was.
    const std::u16string password = defaultCalibrationPassword(status);
    const std::u16string alternate = defaultAlternateCalibrationPassword(status);
    if (status.code < 0) return;
    uint8_t day = 0, month = 0, yearHigh = 0, yearLow = 0, temperature = 0;
    // All old bytes are collected while the read bracket is open; the write below starts after
    // that bracket has ended.
    readEEPROMByte(storage, day, kDayByte, status);
    readEEPROMByte(storage, month, kMonthByte, status);
    readEEPROMByte(storage, yearHigh, kYearHighByte, status);
    readEEPROMByte(storage, yearLow, kYearLowByte, status);
    readEEPROMByte(storage, temperature, kTemperatureByte, status);
    storage.endAccess(status);
    int64_t seconds = 0;
    // Also returns false when one of the reads above failed, so nothing is written from incomplete
    // data.
    if (!calibrationSeconds(day, month, yearLow, yearHigh, seconds, status)) return;
    // Date and temperature go to the external calibration area, the passwords further down to the
    // self-calibration area; the area has to be switched before the fields are written.
    storage.setArea(tMIOEEPROMRuntimeManager::kExternalCalibrationArea, status);
    storage.beginWrite(status);
    writeCalibrationDateField(storage, seconds, status, kDateFieldLength);
    // The temperature field takes twice the old byte: 25 becomes 50, and the largest byte, 255,
    // becomes 510, which is why it is widened first.
    writeCalibrationTemperatureField(storage, kCalibrationTemperatureField,
                                     static_cast<int32_t>(temperature) * 2, status);
    storage.setArea(tMIOEEPROMRuntimeManager::kSelfCalibrationArea, status);
    storage.writeStringField(kPasswordField, password, status);
    storage.writeStringField(kSecondPasswordField, alternate, status);
    // Written last as the mark of a finished upgrade. If the sequence is cut short before this,
    // the old version stays and the next initialization starts the upgrade again.
    writeEEPROMByte(storage, kLayoutVersionByte, I::kCurrentLayoutVersion, status);
}

// A Z840 whose resolution byte differs from its ADC gets it and the layout bytes beside it.
void repairZ840Layout(tMIOEEPROMRuntimeManager& storage, const tDeviceModelRecord& model,
                      nQSTAT100::tStatus2& status) {
    const auto* ai = model.analogInput;
    // A record without an ADC yields 0, which is then the value compared and, on a difference,
    // written.
    const uint32_t bits = ai != nullptr && ai->frontEnd != nullptr && ai->frontEnd->adc != nullptr
                              ? ai->frontEnd->adc->resolution
                              : 0;
    uint8_t stored = 0;
    readEEPROMByte(storage, stored, kADCResolutionByte, status);
    // A matching byte means that there is nothing to repair, so a board in order is not written
    // to.
    if (status.code < 0 || stored == bits) return;
    storage.beginWrite(status);
    writeEEPROMByte(storage, kADCResolutionByte, static_cast<uint8_t>(bits), status);
    for (const auto& each : kZ840LayoutBytes)
        writeEEPROMByte(storage, each.address, each.value, status);
}

// ---- passwords -----------------------------------------------------------------------------

// The setting's string value, or the factory value where the site has set none.
std::u16string passwordSetting(const char16_t* valueName, const char16_t* factoryValue,
                               nQSTAT100::tStatus2& status) {
    if (status.code < 0) return {};
    std::u16string key;
    const nQRTBASE100::tRegistryDriverParametersDataProvider parameters(
        HKEY_LOCAL_MACHINE, nQRTBASE100::kDriverParametersKeyPrefix,
        nQRTBASE100::kDriverParametersKeySuffix);
    // The plug-in's component name leads to the kernel driver's service key.
    if (!parameters._buildParametersKeyPath(kComponentName, key, status)) return {};
    std::u16string value;
    // The registry reader reports into a record of its own, so a missing key or value does not
    // turn into an error for the caller.
    nQGLORN_1_0::tStatusRecord record = nQGLORN_1_0::makeStatusRecord();
    nQGLORN_1_0::nRegistryUtils::readString(key.c_str(), valueName, value, record);
    // A key or value the registry cannot give counts as not set; storage that cannot be had
    // fails the caller. The record is never merged: its texts are the reader's, not the value.
    if (record.code == kErrAllocationFailed) {
        setError(status, kErrAllocationFailed, I::kSourceFile, I::kPasswordLine);
        return {};
    }
    try {
        // An empty string counts as not set, like a failed read. The assignment may allocate,
        // hence the handler.
        if (record.code < 0 || value.empty()) value = factoryValue;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, I::kSourceFile, I::kPasswordLine);
        return {};
    }
    // A value longer than the EEPROM string field is refused rather than cut. The test comes after
    // the factory value is filled in, so it covers both sources.
    if (value.size() > tMIOEEPROMRuntimeManager::kStringFieldUnits) {
        setError(status, kErrNotSupported, I::kSourceFile, I::kPasswordLine);
        return {};
    }
    return value;
}

}  // namespace

void readEEPROMByte(tMIOEEPROMRuntimeManager& storage, uint8_t& destination, uint32_t address,
                    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Reading into a local keeps the destination unchanged on failure, so a caller's initial value
    // survives.
    uint8_t value = 0;
    readEEPROMBytes265(storage, address, &value, 1, status);
    if (status.code >= 0) destination = value;
}

std::u16string defaultCalibrationPassword(nQSTAT100::tStatus2& status) {
    return passwordSetting(kCalibrationPasswordValueName, kFactoryCalibrationPassword, status);
}
std::u16string defaultAlternateCalibrationPassword(nQSTAT100::tStatus2& status) {
    return passwordSetting(kAlternateCalibrationPasswordValueName,
                           kFactoryAlternateCalibrationPassword, status);
}

QVELRU_DEFINE_CLASS_FRAME(tDriverInitializer, nQRTL100::iDriverInitializer)

tDriverInitializer::~tDriverInitializer() = default;

void tDriverInitializer::setLocalTimeConversionForTests(tLocalTimeConversion conversion) {
    // Null brings back std::mktime.
    gLocalTimeConversion = conversion;
}

void tDriverInitializer::initialize(nQRTL100::tDriverProxy& proxy, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Kept in the member because the store and layout methods work from it; they report an error
    // if it is still null.
    mModel = nQVELR100::getDeviceModel(proxy, status);
    if (status.code < 0) return;
    // These are defaults from the model record; on a real board the image downloads below may
    // overwrite them before they are stored.
    uint32_t aiMemorySize = defaultAIMemorySize(*mModel);
    uint32_t aoMemorySize = defaultAOMemorySize(*mModel);
    const bool simulated = isSimulatedDevice(proxy, status);
    // A failure up to this point stays in the status for the caller and is not sent to the driver.
    if (status.code < 0) return;

    // A simulated board gets no images and no EEPROM access: the memory sizes from the model go to
    // the store, and then the end of initialization is reported.
    if (simulated) {
        copyCalibrationToStore(proxy, aiMemorySize, aoMemorySize, true, status);
        reportInitializationDone(proxy, status);
        if (status.code < 0) reportInitializationFailure(proxy, status);
        return;
    }
    // A failed board image leaves the status in error, so the steps after it do nothing and
    // the checks below send it to control 18.
    if (mModel->configurationImage != nullptr)
        downloadNamedImage(proxy, kImageKindBoard, mModel->configurationImage->imageFile, nullptr,
                           status);
    if (const auto* images = aiImages(*mModel)) {
        // The auxiliary AI image is optional and is skipped without a name. When present it goes
        // before the main one, and the memory size is taken from the main one.
        if (hasName(images->furtherImage))
            downloadNamedImage(proxy, kImageKindAIAuxiliary, images->furtherImage, nullptr, status);
        downloadNamedImage(proxy, kImageKindAI, firstImageName(*images), &aiMemorySize, status);
    }
    // Leaving at once matters: the report clears the status, so the steps below would otherwise
    // run as if the download had succeeded.
    if (status.code < 0) return reportInitializationFailure(proxy, status);
    if (const auto* images = aoImages(*mModel)) {
        // Unlike on the input side, the AO memory size is taken from the auxiliary image, not from
        // the main one.
        downloadNamedImage(proxy, kImageKindAOAuxiliary, images->furtherImage, &aoMemorySize,
                           status);
        downloadNamedImage(proxy, kImageKindAO, firstImageName(*images), nullptr, status);
    }
    if (status.code < 0) return reportInitializationFailure(proxy, status);
    // Success is reported once the images are loaded, before the store and the EEPROM are handled.
    // A failure in those later steps is therefore sent to the driver after the success report.
    reportInitializationDone(proxy, status);
    if (status.code < 0) return reportInitializationFailure(proxy, status);
    copyCalibrationToStore(proxy, aiMemorySize, aoMemorySize, false, status);
    // Does nothing when the copy to the store failed, so a single test afterwards serves both
    // steps.
    upgradeEEPROMLayout(proxy, status);
    if (status.code < 0) reportInitializationFailure(proxy, status);
}

void tDriverInitializer::reportInitializationFailure(nQRTL100::tDriverProxy& proxy,
                                                     nQSTAT100::tStatus2& status) {
    // The code has to be sent before the status is cleared, or the driver would get no error code.
    // After the clear, the caller of initialize no longer sees the failure.
    reportInitializationFailed(proxy, status.code);
    status.clear();
}

void tDriverInitializer::copyCalibrationToStore(nQRTL100::tDriverProxy& proxy,
                                                uint32_t aiMemorySize, uint32_t aoMemorySize,
                                                bool simulated, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mModel == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoModelLine);
        return;
    }
    tCfgdbHeld<nCFGDB::IcfgdbConfiguration> configuration(
        getCfgdbConfigurationForHost(nullptr, status));
    if (status.code < 0) return;
    // A null configuration without an error code is turned into an error here, before it is
    // dereferenced.
    if (!configuration) {
        setError(status, kErrNullPointer, kSourceFile, kNoConfigurationLine);
        return;
    }
    const nQOBJ100::tGUID device = proxy.getDeviceGUID(status);
    if (status.code < 0) return;
    const tCfgdbHeld<nCFGDB::IcfgdbObject> deviceObject =
        getStoreDeviceObject(*configuration.get(), device, status);
    if (status.code < 0) return;
    setStoredU32(*deviceObject.get(), kAIMemorySizePropertyKey, aiMemorySize, status);
    // The AO size is stored only for a model with analog output; for others the property is left
    // as it is.
    if (mModel->analogOutput != nullptr)
        setStoredU32(*deviceObject.get(), kAOMemorySizePropertyKey, aoMemorySize, status);
    if (status.code < 0) return;
    // A simulated board has no EEPROM to read, so its trigger calibration in the store is not
    // touched.
    if (readsAnalogTriggerCalibration(*mModel) && !simulated) {
        std::vector<uint8_t> values;
        readTriggerCalibration(*mModel, device, values, status);
        const tCfgdbHeld<nCFGDB::IcfgdbBlob> blob = getCalibrationBlob(*deviceObject.get(), status);
        if (blob) replaceStoredBytes(*blob.get(), values, status);
    }
    // The commit comes after the sizes and the blob and gets their status, so it learns of a
    // failure in either.
    commitStore(*configuration.get(), status);
}

void tDriverInitializer::upgradeEEPROMLayout(nQRTL100::tDriverProxy& proxy,
                                             nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mModel == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoModelLine);
        return;
    }
    // Other products leave with the status unchanged and without their EEPROM being opened.
    if (!listed(kUpgradedProducts, mModel->productId)) return;
    const nQOBJ100::tGUID device = proxy.getDeviceGUID(status);
    if (status.code < 0) return;
    nQRTL120::tDriverProxy handle(device);
    tMIOEEPROMRuntimeManager storage;
    // No cleanup is needed on failure, since openForReading has closed the storage; with false it
    // skips the end of the access.
    if (!openForReading(storage, handle, false, status)) return;
    uint8_t version = 0;
    readEEPROMByte(storage, version, kLayoutVersionByte, status);
    // A version equal to or above the current one is left alone, so a newer layout is not
    // overwritten by this one.
    if (status.code >= 0 && version < kCurrentLayoutVersion) upgradeOutdatedLayout(storage, status);
    // Independent of the version test: a Z840 with a current layout version still has its
    // resolution byte checked.
    if (listed(kZ840Products, mModel->productId)) repairZ840Layout(storage, *mModel, status);
    // Reached after a failed upgrade or repair as well, so a storage opened above is closed here.
    endAndClose(storage, status);
}

void tDriverInitializer::readCalibrationValue(tMIOEEPROMRuntimeManager& storage,
                                              uint32_t& destination, uint32_t valueID,
                                              uint32_t channel, const tScaledRange& range,
                                              nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    tEEPROMElementAddress element;
    element.elementID = valueID;
    // The group is fixed, so the method suits analog-trigger values only, whichever value ID is
    // passed.
    element.group = kTriggerValueGroup;
    element.channel = channel;
    element.range = range;
    element.index = 0;
    const uint32_t value =
        readEEPROMCalibrationElement(storage, kEEPROMReadCalibrationElementOlder, element, status);
    // The destination changes only on success, which lets readTriggerCalibration rely on its
    // preset 0.
    if (status.code >= 0) destination = value;
}

}  // namespace nQVELR100

#include "hostBoard.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "hostAttributes.h"
#include "qexp/testing.h"
#include "qexp/testing/tDravikBoardModel.h"
#include "qexp/testing/tOlderBoardModel.h"
#include "qhwc/capabilities.h"
#include "qhwc/testing.h"
#include "qrtl/iDriverClient.h"
#include "qrtl/iDriverInitializer.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qrtx2/testing.h"
#include "qstat/iVariantReportable.h"
#include "qstat/tStatus2Description.h"
#include "qvelrk/storedCalibrationImage.h"
#include "qvelrk/testing.h"
#include "win/testing.h"

namespace nQVELHOST {

namespace {

const nQOBJ100::tGUID kBoard(0x0B0A4D31, 0x5145, 0x4C56, {0x48, 0x4F, 0x53, 0x54, 0, 0, 0, 1});
constexpr uint32_t kProductIDProperty = 0x58C00010;
constexpr uint32_t kDeviceFlagProperty = 0x58C00025;
constexpr uint32_t kOnboardMemoryProperty = 0x58C003E8;  // analog input
constexpr uint32_t kOutputMemoryProperty = 0x58C003E9;   // analog output
constexpr uint32_t kOnboardMemory = 1u << 20;
using namespace nCalibration;
static_assert(kSelfArea == nQVELRK::tEEPROMPart::kSelfCalibrationArea &&
              kExternalArea == nQVELRK::tEEPROMPart::kExternalCalibrationArea);

// The older boards' driver hands this out when a calibration bracket opens.
constexpr int32_t kCalibrationToken = 4711;
// The temperature sensors' readings for 25 degrees: DS1620 (older) and AD7814 (newer).
constexpr uint32_t kDS1620At25 = 50;
constexpr uint32_t kAD7814At25 = 100;

// The nominal scaling of the newer boards: volts per code of the 10 V range, each smaller range
// in proportion, and DAC codes per volt.
constexpr float kAIVoltsPerCode = 0.0003082275390625f;
constexpr float kAIRangeScales[4] = {1.0f, 0.5f, 0.2f, 0.1f};
constexpr float kAOCodesPerVolt = 3244.3564f;

std::vector<uint8_t> littleEndian(uint64_t value, std::size_t bytes) {
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return out;
}
std::vector<uint8_t> floatBytes(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return littleEndian(bits, 4);
}
// A string field: UTF-16 units with their terminator.
std::vector<uint8_t> stringField(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : text + u'\0') {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

// The board calibrator of an older board line, which the front-end model is fitted to.
std::string olderBoardCalibrator(const tModelRow& model) {
    if (model.line == "yld") return "nQVELR100::tZ8xxNoPellunBoardCalibrator";
    if (model.line == "pell") return "nQVELR100::tZ864_Z874BoardCalibrator";
    if (model.line == "np") return "nQVELR100::tZ880Calibrator";
    return model.model.find("Z840") != std::string::npos ? "nQVELR100::tZ840BoardCalibrator"
                                                         : "nQVELR100::tZ850BoardCalibrator";
}

// The configuration images of the older boards, as the install folder keeps them.
constexpr const char* kImageFiles[] = {"kvpell/kvpell03.cfg", "kvpell/kvpell04.cfg",
                                       "kvpell/kvpell05.cfg", "kvz872/pxiz872.cfg",
                                       "kvz874/pxiz874.cfg"};
std::vector<uint8_t> placeholderImage(const std::string& name) {
    const std::string text = "qvelhost placeholder image " + name + "\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The layout version of an older board's EEPROM that needs no upgrade, and where it and the
// converter's resolution are kept.
constexpr uint32_t kLayoutVersionByte = 503;
constexpr uint8_t kCurrentLayoutVersion = 11;
constexpr uint32_t kADCResolutionByte = 497;

// The analog trigger's calibration on the older boards that have one (the "pell" line): per
// input range and channel the values 57, 58, 60 and 61 (gain and offset of each of the two
// comparators), kept as EEPROM elements of the self-calibration area. The board holds them
// neutral, gain 1 and offset 0, so the trigger levels stay as set.
constexpr uint32_t kTriggerValueIDs[] = {57, 58, 60, 61};
constexpr uint32_t kTriggerValueGroup = 3;
// The line's input ranges in the order of its model record: +-10 V, 5 V, 2.5 V and 1.25 V, as
// (mantissa, power of ten) of the upper end; the unit is volts (1).
constexpr struct {
    int32_t mantissa;
    int16_t exponent;
} kTriggerRanges[] = {{10, 0}, {5, 0}, {2500, -3}, {1250, -3}};
constexpr uint16_t kUnitVolts = 1;

bool hasAnalogTrigger(const tModelRow& model) { return !model.isNewer() && model.line == "pell"; }
bool keepsLayoutBytes(const tModelRow& model) {
    return !model.isNewer() && (model.line == "yld" || model.line == "ylp");
}

// The 16 bytes that key an element by its range: both ends as i32 mantissa, i16 exponent and
// u16 unit.
std::array<uint8_t, 16> rangeKey(int32_t mantissa, int16_t exponent) {
    std::array<uint8_t, 16> key{};
    std::size_t at = 0;
    for (const int32_t end : {-mantissa, mantissa}) {
        for (const auto& [value, bytes] :
             {std::pair<uint64_t, std::size_t>{static_cast<uint32_t>(end), 4},
              {static_cast<uint16_t>(exponent), 2},
              {kUnitVolts, 2}})
            for (std::size_t i = 0; i < bytes; ++i)
                key[at++] = static_cast<uint8_t>(value >> (8 * i));
    }
    return key;
}

std::vector<uint8_t> triggerValue(uint32_t id) {
    return id == 57 || id == 60 ? floatBytes(1.0f) : littleEndian(0, 4);
}

// What the driver initializer copies of the board's trigger calibration into the store: the
// values in range, channel, value order.
std::vector<uint8_t> expectedTriggerCalibration(const tModelRow& model) {
    std::vector<uint8_t> bytes;
    for (std::size_t range = 0; range < std::size(kTriggerRanges); ++range)
        for (uint32_t channel = 0; channel < model.aiChannels; ++channel)
            for (uint32_t id : kTriggerValueIDs) {
                const std::vector<uint8_t> value = triggerValue(id);
                bytes.insert(bytes.end(), value.begin(), value.end());
            }
    return bytes;
}

// "4 x 16-bit" or "none".
bool readChannels(std::istringstream& fields, uint32_t& channels, uint32_t& bits) {
    std::string count;
    if (!(fields >> count)) return false;
    if (count == "none") return true;
    std::string times, width;
    if (!(fields >> times >> width)) return false;
    channels = static_cast<uint32_t>(std::strtoul(count.c_str(), nullptr, 10));
    bits = static_cast<uint32_t>(std::strtoul(width.c_str(), nullptr, 10));
    return true;
}

// Renders report items as plain text: numbers as they are, texts as they are, ", " between
// values.
class tPlainTranslator : public nQSTAT100::iReportTranslator {
  public:
    void getOpeningText(std::u16string&) override {}
    void appendOwnPart(std::u16string&) override {}
    void formatDouble(double value, std::u16string& out) override {
        char text[40];
        std::snprintf(text, sizeof text, "%.15g", value);
        out += widen(text);
    }
    void formatU32(uint32_t value, std::u16string& out) override {
        out += widen(std::to_string(value));
    }
    void formatU64(uint64_t value, std::u16string& out) override {
        out += widen(std::to_string(value));
    }
    void formatWideString(const std::u16string& value, std::u16string& out) override {
        out += value;
    }
    void getSeparatorText(std::u16string& out) override { out += u", "; }
    nQOBJ100::tObject* queryInterface(const void*) override { return nullptr; }
};

}  // namespace

void printReportItems(const nQSTAT100::tStatus2& status) {
    const nQSTAT100::tStatus2Description* description = status.getDescription();
    if (description == nullptr) return;
    tPlainTranslator translator;
    for (const auto& item : description->getItems()) {
        if (item.value == nullptr) continue;
        std::u16string text;
        nQSTAT100::tStatus2 rendering;
        item.value->render(translator, text, rendering);
        std::printf("  report item %u: %s\n", item.kind, narrow(text).c_str());
    }
}

void usageError(const std::string& text) { std::fprintf(stderr, "qvelhost: %s\n", text.c_str()); }

void tDeleteThroughClass::operator()(nQOBJ100::tObject* object) const {
    int32_t status = 0;
    if (nQOBJ100::tClass* cls = object->getClass(status)) cls->deleteInstance(object, status);
}

tOwned newByName(const std::string& name) {
    int32_t status = 0;
    nQOBJ100::tClass* cls = nQOBJ100::tClass::forName(name.c_str(), status);
    return tOwned(cls != nullptr ? cls->newInstance(status) : nullptr);
}

bool isRegistered(const std::string& name) {
    int32_t status = 0;
    return nQOBJ100::tClass::forName(name.c_str(), status) != nullptr;
}

std::string classNameOf(nQOBJ100::tObject* object) {
    int32_t status = 0;
    nQOBJ100::tClass* cls = object != nullptr ? object->getClass(status) : nullptr;
    return cls != nullptr ? cls->getName() : "(unnamed)";
}

std::string statusLine(const nQSTAT100::tStatus2& status) {
    std::string line = "status " + std::to_string(status.code);
    const std::string source = status.getSourceFile();
    if (!source.empty()) line += " at " + source + " line " + std::to_string(status.getLine());
    const std::string component = status.getComponent();
    if (!component.empty()) line += " (" + component + ")";
    return line;
}

std::u16string calibrationPassword() {
    const char* setting = std::getenv("QVELHOST_CALIBRATION_PASSWORD");
    return setting != nullptr ? widen(setting) : std::u16string();
}

void useLocalStore() {
    const std::string folder = nCFGDB::testing::libraryFolder();
    nWIN::testing::setRegistryString(nWIN::testing::tRegistryView::kNative,
                                     u"Software\\Kestrava\\Halden Explorer", u"CurrentCfgdbPath",
                                     std::u16string(folder.begin(), folder.end()));
}

tInstallFolder::tInstallFolder() {
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) {
        usageError("no temporary folder for the install folder: " + error.message());
        return;
    }
    std::string pattern = (temporary / "qvelhost-install-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        usageError("cannot make an install folder in " + temporary.string() + ": " +
                   std::strerror(errno));
        return;
    }
    mPath = pattern;
    for (const char* name : kImageFiles) {
        const std::filesystem::path file = std::filesystem::path(mPath) / "fpgaFiles" / name;
        std::filesystem::create_directories(file.parent_path(), error);
        const std::vector<uint8_t> bytes = placeholderImage(name);
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (error || !out) {
            usageError("cannot write " + file.string());
            return;
        }
    }
    // The plug-in reads the folder with its separator at the end, one character a byte.
    std::u16string named;
    for (unsigned char byte : mPath + "/") named.push_back(byte);
    nWIN::testing::setRegistryString(nWIN::testing::tRegistryView::k32Bit,
                                     u"SOFTWARE\\Kestrava\\KV-Fluxa\\CurrentVersion", u"Path",
                                     named);
    mReady = true;
}

tInstallFolder::~tInstallFolder() {
    if (mPath.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(mPath, error);
    if (error) usageError("cannot remove the install folder " + mPath + ": " + error.message());
}

std::string tInstallFolder::imageOf(const std::vector<uint8_t>& bytes) {
    for (const char* name : kImageFiles)
        if (bytes == placeholderImage(name)) return name;
    return std::string();
}

std::vector<tModelRow> readModelTable(const nHOST::tModule& module) {
    std::vector<tModelRow> rows;
    using tWriteModels = uint32_t (*)(FILE*);
    void* function = module.lookup("qvelruWriteDeviceModelTable");
    if (function == nullptr) return rows;
    char* buffer = nullptr;
    std::size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    if (memory == nullptr) return rows;
    reinterpret_cast<tWriteModels>(function)(memory);
    std::fclose(memory);
    std::istringstream lines(std::string(buffer, size));
    std::free(buffer);
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        tModelRow row;
        std::string product;
        if (!(fields >> row.model >> product >> row.engine >> row.line)) continue;
        if (!readChannels(fields, row.aiChannels, row.aiBits) ||
            !readChannels(fields, row.aoChannels, row.aoBits))
            continue;
        row.productID = static_cast<uint32_t>(std::strtoul(product.c_str(), nullptr, 16));
        rows.push_back(row);
    }
    return rows;
}

const tModelRow* findModel(const std::vector<tModelRow>& models, const std::string& name) {
    for (const auto& row : models)
        if (row.model == name) return &row;
    usageError("unknown model '" + name + "' (qvelhost --models lists them)");
    return nullptr;
}

// ---- the board ---------------------------------------------------------------------------

const nQOBJ100::tGUID& tSimulatedBoard::guid() { return kBoard; }

tSimulatedBoard::tSimulatedBoard(const tModelRow& model) : mModel(model) {
    std::printf("board: Dev1, a simulated %s (product 0x%04X, %s generation)\n",
                model.model.c_str(), model.productID, model.isNewer() ? "newer" : "older");
    mStoreObject = nCFGDB::testing::addDevice(u"", kBoard, u"Dev1");
    nCFGDB::testing::setU32Property(mStoreObject, kProductIDProperty, model.productID);
    nCFGDB::testing::setU32Property(mStoreObject, kDeviceFlagProperty, 0);
    // An older board's driver initializer stores the sample memory sizes its images answer.
    if (model.isNewer()) {
        nCFGDB::testing::setU32Property(mStoreObject, kOnboardMemoryProperty, kOnboardMemory);
        nCFGDB::testing::setU32Property(mStoreObject, kOutputMemoryProperty, kOnboardMemory);
    }
    // The calibration data the bring-up copies from the board's EEPROM is kept here.
    mCapability =
        nCFGDB::testing::addCapability(mStoreObject, nQHWC100::calibrationCapabilityClassID());
    nCFGDB::testing::setBlob(mCapability, kImageKey, {});
    nQHWC100::testing::setDeviceIdentifier(kBoard, u"Dev1");
    nQRTX220::testing::addDevice(kBoard, u"Dev1");

    nQVELRK::testing::tBoard board;
    board.productID = model.productID;
    // Simulated by the stand-ins, not by the driver: the plug-in treats the board as hardware
    // (its EEPROM, converters and outputs answer through the stand-ins).
    board.simulated = 0;
    if (!model.isNewer()) {
        board.calibrationToken = kCalibrationToken;
        board.aiMemorySize = kOnboardMemory;
        board.aoMemorySize = kOnboardMemory;
    }
    nQVELRK::testing::addBoard(kBoard, board);
    const std::u16string password = calibrationPassword();
    if (model.isNewer()) {
        mNewerModel = std::make_unique<nQEXP200::testing::tDravikBoardModel>();
        mNewerModel->device = kBoard;
        nQRTL100::testing::scriptTemperatureReading(kBoard, kAD7814At25);
        nQEXP200::testing::setAISignalModel(mNewerModel->signal());
    } else {
        mOlderModel = std::make_unique<nQEXP200::testing::tOlderBoardModel>(
            kBoard, model.aiBits, model.aoChannels != 0 ? model.aoBits : 16,
            olderBoardCalibrator(model));
        mOlderModel->fitToCalibrator();
        nQRTL100::testing::scriptTemperatureReading(kBoard, kDS1620At25);
        nQEXP200::testing::setAISignalModel(mOlderModel->signalModel());
    }
    _writeFactoryCalibration();
    // The newer boards check the password in the external area.
    if (model.isNewer() && !password.empty() && password.size() <= kCalibrationPasswordMaxLength)
        nQVELRK::testing::board(kBoard).eeprom.fields[{kExternalArea, kPasswordField}] =
            stringField(password);
    if (!model.isNewer()) _writeOlderEEPROM();
}

// An older board as its factory leaves it: an up-to-date layout (so the bring-up upgrades
// nothing and keeps the password), the converter's resolution where the board line keeps it,
// the trigger calibration on the boards with an analog trigger, and the session's password in
// both password fields of the self-calibration area, where the older boards check it.
void tSimulatedBoard::_writeOlderEEPROM() {
    nQVELRK::tEEPROMPart& eeprom = nQVELRK::testing::board(kBoard).eeprom;
    eeprom.bytes[kLayoutVersionByte] = kCurrentLayoutVersion;
    if (keepsLayoutBytes(mModel))
        eeprom.bytes[kADCResolutionByte] = static_cast<uint8_t>(mModel.aiBits);
    if (hasAnalogTrigger(mModel))
        for (const auto& range : kTriggerRanges)
            for (uint32_t channel = 0; channel < mModel.aiChannels; ++channel)
                for (uint32_t id : kTriggerValueIDs)
                    eeprom.elements[{kSelfArea, id, kTriggerValueGroup, channel,
                                     rangeKey(range.mantissa, range.exponent), 0}] =
                        triggerValue(id);
    const std::u16string password = calibrationPassword();
    if (password.size() > kCalibrationPasswordMaxLength) return;
    eeprom.fields[{kSelfArea, kPasswordField}] = stringField(password);
    eeprom.fields[{kSelfArea, kSecondPasswordField}] = stringField(password);
}

tSimulatedBoard::~tSimulatedBoard() {
    mClient.reset();
    nQEXP200::testing::setAISignalModel(nullptr);
}

// The reference value the self-calibration measures against, and on a newer board the stored
// calibration image (header and calibration area at the EEPROM's start, which the bring-up
// copies into the store) with the nominal scaling of every channel and range.
void tSimulatedBoard::_writeFactoryCalibration() {
    nQVELRK::tEEPROMPart& eeprom = nQVELRK::testing::board(kBoard).eeprom;
    if (!mModel.isNewer()) {
        // The older boards of the first line keep the calibration source's reading in codes
        // (0: within reach of the source); the others keep the reference in volts.
        eeprom.fields[{kSelfArea, kReferenceValueField}] =
            mModel.line == "yld" ? littleEndian(0, 2)
                                 : floatBytes(static_cast<float>(mOlderModel->referenceVolts));
        return;
    }
    const uint8_t ai = static_cast<uint8_t>(mModel.aiChannels);
    const uint8_t ao = static_cast<uint8_t>(mModel.aoChannels);
    const nQVELRK::testing::tStoredGeometry geometry = {{ai, 1, 4, 4, 2, 4, ao, 1, 2, 1, 2, 4}};
    nQVELRK::testing::tStoredCalibrationImage image(geometry);
    for (uint32_t channel = 0; channel < ai; ++channel) {
        for (uint32_t range = 0; range < 4; ++range)
            image.setAIRangeTerm(channel, range, 1, kAIRangeScales[range]);
        image.setAIModeTerm(channel, 1, 1, kAIVoltsPerCode);
    }
    for (uint32_t dac = 0; dac < ao; ++dac) image.setAORangeTerm(dac, 1, kAOCodesPerVolt);
    const std::vector<uint8_t> blob = image.blob();
    if (blob.size() > eeprom.bytes.size()) return;  // no model has that many channels
    std::copy(blob.begin(), blob.end(), eeprom.bytes.begin());
    eeprom.fields[{kSelfArea, kReferenceValueField}] =
        floatBytes(static_cast<float>(mNewerModel->referenceVolts));
}

namespace {

// Runs one bring-up object made by name; null when it failed (printed).
template <class tInterface, class tHandle>
tOwned runBringUp(const std::string& name) {
    tOwned object = newByName(name);
    auto* typed = nQOBJ100::checkedCast<tInterface>(object.get());
    if (typed == nullptr) {
        usageError(name + " cannot bring a board up");
        return nullptr;
    }
    nQSTAT100::tStatus2 status;
    tHandle handle(kBoard);
    typed->initialize(handle, status);
    std::printf("bring-up: %s, %s\n", name.c_str(), statusLine(status).c_str());
    if (status.isFatal()) {
        printReportItems(status);
        return nullptr;
    }
    return object;
}

}  // namespace

// The board's bring-up the way the framework does it, objects created by name: the driver
// initializer of the board's generation, then its driver client. The newer one copies the
// calibration data of the board's EEPROM into the store, where the analog experts read it; the
// older one downloads the board's configuration images from the install folder, stores the
// sample memory sizes they answer and, on the boards with an analog trigger, the trigger's
// calibration.
bool tSimulatedBoard::bringUp() {
    const bool newer = mModel.isNewer();
    const std::string initializer =
        newer ? "nQVELR100::tDravikOstrelDriverInitializer" : "nQVELR100::tDriverInitializer";
    const std::string client =
        newer ? "nQVELR100::tDravikOstrelDriverClient" : "nQVELR100::tDriverClient";
    for (const std::string& name : {initializer, client})
        if (!isRegistered(name)) {
            usageError("the plug-in does not register " + name);
            return false;
        }
    if (!runBringUp<nQRTL100::iDriverInitializer, nQRTL100::tDriverProxy>(initializer))
        return false;
    if (!newer && !_reportOlderBringUp()) return false;
    mClient = runBringUp<nQRTL120::iDriverClient, nQRTL120::tDriverProxy>(client);
    return mClient != nullptr;
}

// The older initializer answers success also when the bring-up failed: what it did shows at the
// kernel driver (the images, then control 8 for done or 18 for failed) and in the store.
bool tSimulatedBoard::_reportOlderBringUp() const {
    const nQVELRK::testing::tBoardState& state = nQVELRK::testing::state(kBoard);
    for (const auto& image : state.images) {
        const std::string name = tInstallFolder::imageOf(image.bytes);
        std::printf("  image kind %d downloaded: %s, %zu bytes\n", image.kind,
                    name.empty() ? "(not from the install folder)" : name.c_str(),
                    image.bytes.size());
    }
    if (state.images.empty()) std::printf("  no configuration images (the board takes none)\n");
    if (state.bringUp != nQVELRK::testing::tBringUp::kDone) {
        if (state.bringUp == nQVELRK::testing::tBringUp::kFailed)
            std::printf("  bring-up failed: control 18 with status %d\n", state.failureCode);
        else
            std::printf("  bring-up neither done nor failed (no control 8 or 18)\n");
        return false;
    }
    std::printf("  bring-up done (control 8)\n");
    for (const auto& [label, key] :
         {std::pair{"AI", kOnboardMemoryProperty}, std::pair{"AO", kOutputMemoryProperty}}) {
        uint32_t size = 0;
        if (nCFGDB::testing::committedU32Property(mStoreObject, key, size))
            std::printf("  store: %s sample memory size %u\n", label, size);
    }
    if (hasAnalogTrigger(mModel)) {
        const std::vector<uint8_t> stored =
            nCFGDB::testing::committedBlobBytes(mCapability, kImageKey);
        std::printf("  store: trigger calibration, %zu bytes, %s\n", stored.size(),
                    stored == expectedTriggerCalibration(mModel) ? "as the board holds it"
                                                                 : "not as the board holds it");
    }
    return true;
}

}  // namespace nQVELHOST

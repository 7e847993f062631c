// What every qvelhost mode stands on: the plug-in's model table, objects made by registered
// name, statuses as text, and the simulated board "Dev1" with its bring-up.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cfgdb/testing.h"
#include "host/host.h"
#include "qobj/tClass.h"
#include "qobj/tGUID.h"
#include "qstat/tStatus2.h"

namespace nQEXP200::testing {
class tDravikBoardModel;
class tOlderBoardModel;
}  // namespace nQEXP200::testing

namespace nQVELHOST {

// Exit codes: 0 done, 1 the plug-in or the task failed, 2 the command line was wrong.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// One row of the plug-in's device model table, as it prints it.
struct tModelRow {
    std::string model;
    uint32_t productID = 0;
    std::string engine;  // "zor" older generation, "drk" newer
    std::string line;    // the board line: "yld", "ylp", "pell", "np" or "np2"
    uint32_t aiChannels = 0, aiBits = 0;
    uint32_t aoChannels = 0, aoBits = 0;
    bool isNewer() const { return engine == "drk"; }
};
// The plug-in's models; empty when it does not offer its table.
std::vector<tModelRow> readModelTable(const nHOST::tModule& module);
// The model of that name, or null after one line on standard error.
const tModelRow* findModel(const std::vector<tModelRow>& models, const std::string& name);

// The plug-in finds the configuration store through the registry, once, when it is loaded: the
// store the simulated boards live in is named there before the plug-in is loaded.
void useLocalStore();

void usageError(const std::string& text);

// Deletes an object made by name through its own class.
struct tDeleteThroughClass {
    void operator()(nQOBJ100::tObject* object) const;
};
using tOwned = std::unique_ptr<nQOBJ100::tObject, tDeleteThroughClass>;
tOwned newByName(const std::string& name);
bool isRegistered(const std::string& name);
// The class name an object was made of; "(unnamed)" when it has none.
std::string classNameOf(nQOBJ100::tObject* object);

// "status C at SOURCE line L (COMPONENT)".
std::string statusLine(const nQSTAT100::tStatus2& status);
// The report items of a failed status, one a line.
void printReportItems(const nQSTAT100::tStatus2& status);

// The framework's install folder, which the older boards' driver initializer downloads their
// configuration images from: a temporary folder named in the registry before the plug-in is
// loaded, holding a placeholder for every image an older board takes (the kernel stand-in takes
// any bytes). It is removed with the object, however the run ends.
class tInstallFolder {
  public:
    tInstallFolder();
    ~tInstallFolder();
    tInstallFolder(const tInstallFolder&) = delete;
    tInstallFolder& operator=(const tInstallFolder&) = delete;

    // False, after one line on standard error, when the folder could not be made whole.
    bool isReady() const { return mReady; }
    const std::string& path() const { return mPath; }
    // The image whose placeholder these bytes are; empty for anything else.
    static std::string imageOf(const std::vector<uint8_t>& bytes);

  private:
    std::string mPath;
    bool mReady = false;
};

// The calibration password the simulated board is given and a calibration session opens with:
// a setting of the machine (QVELHOST_CALIBRATION_PASSWORD), empty when it is not set.
std::u16string calibrationPassword();
// The boards keep a password of at most this many characters.
constexpr std::size_t kCalibrationPasswordMaxLength = 4;

// Where the board's calibration lives: the store's blob key of the calibration capability, and
// the EEPROM's calibration areas and fields.
namespace nCalibration {
constexpr uint32_t kImageKey = 0xE2C00014;
constexpr uint32_t kSelfArea = 14693;
constexpr uint32_t kExternalArea = 14694;
constexpr uint32_t kDateField = 14687;
constexpr uint32_t kTemperatureField = 14688;
constexpr uint32_t kReferenceValueField = 14689;
constexpr uint32_t kSecondPasswordField = 14691;
constexpr uint32_t kPasswordField = 14692;
}  // namespace nCalibration

// Dev1 as the configuration store, the hardware configuration, the routing library's device
// table and the kernel driver know it: a board of the model simulated by the stand-ins, with an
// EEPROM that holds a calibration as from the factory (an older board's with an up-to-date
// layout, its analog-trigger calibration and the session's password) and a model of its analog
// front end behind every acquisition. One at a time.
class tSimulatedBoard {
  public:
    explicit tSimulatedBoard(const tModelRow& model);
    ~tSimulatedBoard();
    tSimulatedBoard(const tSimulatedBoard&) = delete;
    tSimulatedBoard& operator=(const tSimulatedBoard&) = delete;

    static const nQOBJ100::tGUID& guid();
    nCFGDB::testing::tObjectID storeObject() const { return mStoreObject; }
    nCFGDB::testing::tObjectID calibrationCapability() const { return mCapability; }
    const tModelRow& model() const { return mModel; }

    // The framework's bring-up, printed; false when it failed. The driver client stays.
    bool bringUp();
    nQOBJ100::tObject* driverClient() const { return mClient.get(); }

  private:
    void _writeFactoryCalibration();
    void _writeOlderEEPROM();
    bool _reportOlderBringUp() const;

    tModelRow mModel;
    nCFGDB::testing::tObjectID mStoreObject = 0;
    nCFGDB::testing::tObjectID mCapability = 0;
    std::unique_ptr<nQEXP200::testing::tDravikBoardModel> mNewerModel;
    std::unique_ptr<nQEXP200::testing::tOlderBoardModel> mOlderModel;
    tOwned mClient;
};

}  // namespace nQVELHOST

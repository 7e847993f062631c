/*
 * Runs the driver clients of both generations against every model in the device table. The fixture
 * makes a board, a handle and the client class that fits the model, and the tests then check the
 * interfaces the client answers, the calibration manager it chooses, its self-test, and reset,
 * disable and enable. Results are read from the recorded driver controls, sleeps and counts of
 * live objects. Where the generations differ, the expectation depends on isNewer.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qexp/iCalibrationManagerBroker.h"
#include "qexp/iCalibrationTemperature.h"
#include "qexp/iDeviceAttributes.h"
#include "qexp/iDigitalPowerupStatesAccessor.h"
#include "qhost/testing.h"
#include "qmior/cal/managers/tSimulatedCalibrationManager.h"
#include "qmior/dravik/cal/managers/tDravikCalibrationManager.h"
#include "qmior/dravik/ostrel/tDravikOstrelDriverClient.h"
#include "qmior/tChildDeviceDisabler.h"
#include "qmior/tRemoteChildDeviceDisabler.h"
#include "qmior/tRemotingCalibrationManager.h"
#include "qmior/zora/ostrel/tDriverClient.h"
#include "qmior/zora/ostrel/tOstrelCalibrationManager.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/iNetworkVersion.h"
#include "qobj/testing.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/modelNamed.h"
#include "support/settingsStreams.h"
#include "support/tScriptedCalibrationManager.h"
#include "support/tStandInFixture.h"
#include "win/testing.h"

namespace nQVELR100 {
namespace {

namespace K = nQVELRK::testing;
namespace Q = nQRTL100::testing;
using namespace nQVELRU_TEST;
using nQSTAT100::tStatus2;
using nQVELRLP100::tDeviceModelRecord;

// A record without flags belongs to the newer generation. This choice decides the client class and
// most of the differing expectations below, so it must agree with the model table.
bool isNewer(const tDeviceModelRecord& model) { return model.flags == nullptr; }

std::unique_ptr<tDriverClientFrame> clientFor(const tDeviceModelRecord& model) {
    if (isNewer(model)) return std::make_unique<tDravikOstrelDriverClient>();
    return std::make_unique<tDriverClient>();
}

// The driver controls but the identification (19, 11) the EEPROM storage sends when attached.
std::vector<uint32_t> serviceControls() {
    // The remaining codes keep their order, so tests can compare the complete sequence.
    std::vector<uint32_t> codes;
    for (uint32_t code : K::controlCodes())
        if (code != 19 && code != 11) codes.push_back(code);
    return codes;
}

// Writes the product word at the start of the EEPROM, low byte first: 0x1234 is stored as 0x34,
// 0x12.
void putIdentity(const nQOBJ100::tGUID& device, uint16_t word) {
    K::board(device).eeprom.bytes[0] = static_cast<uint8_t>(word);
    K::board(device).eeprom.bytes[1] = static_cast<uint8_t>(word >> 8);
}

class DriverClientsTest : public tStandInFixture,
                          public ::testing::WithParamInterface<const tDeviceModelRecord*> {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        mRegistration.emplace();
    }
    // Takes things down in the reverse order of their use: the client first, which may still hold
    // a manager, then the handle, and last the naming and the registration that manager came from.
    void TearDown() override {
        mClient.reset();
        mHandle.reset();
        mNaming.reset();
        mRegistration.reset();
        tStandInFixture::TearDown();
    }
    // May be called several times in a test; each call puts a new board, handle and client in
    // place of the former ones. A machine name makes the device a remote one.
    void addBoard(int32_t simulated, const std::string& machine = "") {
        K::tBoard board;
        board.productID = GetParam()->productId;
        board.simulated = simulated;
        board.machine = machine;
        K::addBoard(kDevice, board);
        mHandle = std::make_unique<nQRTL120::tDriverProxy>(kDevice);
        mClient = clientFor(*GetParam());
        tStatus2 status;
        mClient->initialize(*mHandle, status);
        ASSERT_EQ(status.code, 0);
    }

    std::optional<tScriptedManagerRegistration> mRegistration;
    std::optional<tModelNamingManager> mNaming;
    std::unique_ptr<nQRTL120::tDriverProxy> mHandle;
    std::unique_ptr<tDriverClientFrame> mClient;
};

TEST_P(DriverClientsTest, InitializesAndAnswersItsInterfacesInOrder) {
    addBoard(0);
    EXPECT_EQ(mClient->getModel(), GetParam());
    EXPECT_EQ(mClient->getDeviceGUID(), kDevice);
    EXPECT_NE(mClient->getTemperatureDataScalar(), nullptr);
    tStatus2 status;
    nQOBJ100::tObject* self = mClient.get();
    // The client implements the adapter and the broker itself, so the answer must be the same
    // object and not a new one.
    EXPECT_EQ(mClient->queryInterface(
                  nQRTL100::iDriverClientCompatibilityAdapter::getInterfaceClass(), status),
              self);
    EXPECT_EQ(
        mClient->queryInterface(nQCAL100::iCalibrationManagerBroker::getInterfaceClass(), status),
        self);
    // A model without static digital lines counts as capability 0, which the range check below
    // turns into no power-up interface.
    const uint32_t capability =
        GetParam()->staticDIO != nullptr ? GetParam()->staticDIO->powerUpStateCapability : 0;
    nQOBJ100::tObject* powerup = mClient->queryInterface(
        nQEXP200::iDigitalPowerupStatesAccessor::getInterfaceClass(), status);
    EXPECT_EQ(powerup != nullptr, isNewer(*GetParam()) && capability >= 1 && capability <= 3);
    // Only the newer class has this method. It writes the name only if the power-up interface is
    // offered and otherwise leaves the caller's string alone, which the preset text shows.
    if (auto* newer = dynamic_cast<tDravikOstrelDriverClient*>(mClient.get())) {
        std::string name = "unchanged";
        newer->getPowerupDeviceExpertClassName(name, status);
        EXPECT_EQ(name, powerup != nullptr ? "nQPDX000::tProgPowerupDeviceExpert" : "unchanged");
    }
    nQOBJ100::tClassImplementation networkVersion("nQRPCServer100::iNetworkVersion", nullptr,
                                                  nullptr,
                                                  &nQRPCServer100::iNetworkVersion::kClassIDWord,
                                                  nQOBJ100::tClassImplementation::kByClassIDOnly);
    // The answer is the static object of the client's own generation, so the two generations must
    // not be mixed up here.
    nQOBJ100::tObject* version = mClient->queryInterface(*networkVersion.getClass(), status);
    EXPECT_EQ(version,
              static_cast<nQOBJ100::tObject*>(getStaticNetworkVersion(
                  isNewer(*GetParam()) ? tDriverGeneration::kDravik : tDriverGeneration::kZORA)));
    EXPECT_NE(version, nullptr);
    // The calibration temperature is made once.
    nQOBJ100::tObject* temperature =
        mClient->queryInterface(nQCAL100::iCalibrationTemperature::getInterfaceClass(), status);
    ASSERT_NE(temperature, nullptr);
    EXPECT_EQ(
        mClient->queryInterface(nQCAL100::iCalibrationTemperature::getInterfaceClass(), status),
        temperature);
    EXPECT_NE(nQOBJ100::checkedCast<nQDEV100::iDeviceAttributes>(mClient->queryInterface(
                  nQDEV100::iDeviceAttributes::getInterfaceClass(), status)),
              nullptr);
    // The manager is not available through queryInterface; callers get it from
    // getCalibrationManager. Asking for an interface that is not offered gives null and leaves the
    // status at 0.
    EXPECT_EQ(mClient->queryInterface(nQCAL100::iCalibrationManager::getInterfaceClass(), status),
              nullptr);
    EXPECT_EQ(status.code, 0);
}

// A simulated board gets the simulated manager. Otherwise the machine name decides: empty means
// the model's own manager, and a name means a proxy to the manager on that machine.
TEST_P(DriverClientsTest, ChoosesTheSimulatedLocalOrRemoteManager) {
    const struct {
        const char* name;
        int32_t simulated;
        const char* machine;
    } cases[] = {{"simulated", 1, ""}, {"local", 0, ""}, {"remote", 0, "lab7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the scripted class the model's manager, so the local case can recognise the object
        // it gets and the remote case has a known class name to compare.
        mNaming.emplace(*GetParam(), tScriptedCalibrationManager::kClassName);
        addBoard(c.simulated, c.machine);
        tStatus2 status;
        nQCAL100::iCalibrationManager* manager = mClient->getCalibrationManager(status);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(mClient->getCalibrationManager(status), manager) << "kept";
        if (c.simulated != 0) {
            EXPECT_NE(nQOBJ100::checkedCast<tSimulatedCalibrationManager>(manager), nullptr);
        } else if (std::string(c.machine).empty()) {
            EXPECT_NE(nQOBJ100::checkedCast<tScriptedCalibrationManager>(manager), nullptr);
            // A single initialize after two calls: the second call returned the kept manager
            // without setting it up again.
            EXPECT_EQ(tScriptedCalibrationManager::journal().calls,
                      std::vector<std::string>{"initialize"});
        } else {
            auto* proxy = nQOBJ100::checkedCast<tRemotingCalibrationManager>(manager);
            ASSERT_NE(proxy, nullptr);
            EXPECT_EQ(proxy->getCalibrationManagerClassName(),
                      tScriptedCalibrationManager::kClassName);
            // Served by the manager on the device's machine.
            tScriptedCalibrationManager::script().recordValue = 12;
            EXPECT_EQ(manager->getCalibrationRecordValue(status), 12u);
            EXPECT_EQ(status.code, 0);
        }
        mClient->releaseCalibrationManager();
        // Releasing must delete the scripted manager, also the one that served the proxy.
        EXPECT_EQ(tScriptedCalibrationManager::journal().live, 0);
        mClient.reset();
        mNaming.reset();
        // An empty journal for the next case, which expects exactly one entry in it.
        tScriptedCalibrationManager::journal() = {};
    }
}

TEST_P(DriverClientsTest, SelfTestChecksTheIdentityAndAlwaysCloses) {
    const tDeviceModelRecord& model = *GetParam();
    // Two of the older generations are identified by the converter resolution in byte 497; the
    // other models, by the product word at the start of the EEPROM. The test has to falsify the
    // one the model really uses.
    const bool resolutionByte =
        !isNewer(model) && (model.generationTag == nQVELRLP100::kGenerationTagYld ||
                            model.generationTag == nQVELRLP100::kGenerationTagYlp);
    for (bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "foreign" : "own");
        addBoard(0);
        const uint32_t resolution = model.analogInput->frontEnd->adc->resolution;
        if (resolutionByte)
            K::board(kDevice).eeprom.bytes[497] = static_cast<uint8_t>(foreign ? 0 : resolution);
        else
            putIdentity(kDevice, static_cast<uint16_t>(foreign ? 0x1234 : model.productId));
        // Drops the controls sent while the client was set up, so that only those of the self-test
        // are compared.
        K::clearControls();
        tStatus2 status;
        mClient->selfTest(status);
        // A foreign identity changes the status but not the sequence. In the newer clients 5 and
        // 12 open the brackets, 13 and 6 close them in reverse order, and the children are counted
        // before and after. No 36 follows a 35, because this board has no children.
        EXPECT_EQ(status.code, foreign ? kErrForeignIdentity : 0);
        // 35: the children counted to disable them, and again to enable them.
        EXPECT_EQ(serviceControls(), isNewer(model) ? (std::vector<uint32_t>{35, 5, 12, 13, 6, 35})
                                                    : std::vector<uint32_t>{});
        EXPECT_TRUE(K::openBrackets().empty());
        EXPECT_EQ(Q::liveRuntimes(), 0);
    }
    // A simulated board passes without a word.
    addBoard(1);
    K::clearControls();
    // The passes above left runtime calls behind, which would hide whether the simulated self-test
    // makes one.
    Q::clearRuntimeCalls();
    tStatus2 status;
    mClient->selfTest(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(K::controlCodes().empty());
    EXPECT_TRUE(Q::runtimeCalls().empty());
}

TEST_P(DriverClientsTest, NewerSelfTestMakesItsDisablerOnceAndReenablesAfterAFailedDisable) {
    const tDeviceModelRecord& model = *GetParam();
    if (!isNewer(model)) GTEST_SKIP() << "the older self-test disables no children";
    constexpr int32_t kDriverError = -201000;
    const struct {
        const char* machine;
        bool remote;
    } cases[] = {{"", false}, {"lab7", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote ? "remote" : "local");
        addBoard(0, c.machine);
        // The identity has to match, or the first self-test would fail before the scripted error
        // is tried.
        putIdentity(kDevice, static_cast<uint16_t>(model.productId));
        auto& newer = dynamic_cast<tDravikOstrelDriverClient&>(*mClient);
        EXPECT_EQ(newer.getChildDeviceDisabler(), nullptr) << "made by the first self-test";
        tStatus2 status;
        newer.selfTest(status);
        EXPECT_EQ(status.code, 0);
        // The disabler is made on first use, and the machine name decides its kind: a named
        // machine needs the remote one.
        iChildDeviceDisabler* disabler = newer.getChildDeviceDisabler();
        EXPECT_EQ(dynamic_cast<tRemoteChildDeviceDisabler*>(disabler) != nullptr, c.remote);
        EXPECT_EQ(dynamic_cast<tChildDeviceDisabler*>(disabler) != nullptr, !c.remote);

        // The children cannot be counted: no 5, 12 or read, but the brackets are closed and
        // the children enabled again, and the disabler is kept.
        K::clearControls();
        // Only the first count is refused. The one made for enabling gets through, which is why
        // the expected sequence ends with a second 35.
        K::failControl(kDevice, 35, 1, kDriverError);
        tStatus2 failed;
        newer.selfTest(failed);
        EXPECT_EQ(failed.code, kDriverError);
        EXPECT_EQ(serviceControls(), (std::vector<uint32_t>{35, 13, 6, 35}));
        EXPECT_TRUE(K::openBrackets().empty());
        EXPECT_EQ(newer.getChildDeviceDisabler(), disabler);
        // From here on, newer and disabler must not be used: the client they belong to is gone.
        mClient.reset();
        EXPECT_EQ(Q::liveRuntimes(), 0);
    }
}

// The generation's own manager, registered under its class name, on a board of this machine.
template <class tOwnManager>
void expectOwnManager(tDriverClientFrame& client) {
    tStatus2 status;
    nQCAL100::iCalibrationManager* manager = client.getCalibrationManager(status);
    EXPECT_EQ(status.code, 0);
    // The cast gives null for a manager of another class, so it also proves that the right
    // generation was chosen.
    auto* own = nQOBJ100::checkedCast<tOwnManager>(manager);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getDeviceGUID(), kDevice) << "initialized on the client's handle";
    EXPECT_EQ(client.getCalibrationManager(status), manager);
    client.releaseCalibrationManager();
    // Equal counts show that the release deletes the manager instead of only forgetting it.
    // Comparing the two counts also holds if managers of this class were made earlier.
    EXPECT_EQ(nQOBJ100::testing::createdCount(tOwnManager::kClassName),
              nQOBJ100::testing::deletedCount(tOwnManager::kClassName));
}

TEST_P(DriverClientsTest, HandsOutTheGenerationsRegisteredManagerOnThisMachine) {
    // No naming is set here, unlike in the test of the three kinds, so the client finds the
    // manager class the model itself names.
    addBoard(0);
    if (isNewer(*GetParam()))
        expectOwnManager<tDravikCalibrationManager>(*mClient);
    else
        expectOwnManager<tOstrelCalibrationManager>(*mClient);
}

// The images of the install folder the Z840 and Z850 boards get again at enable.
class InstallFolder {
  public:
    InstallFolder()
        : mFolder(std::filesystem::temp_directory_path() /
                  ("qvelru-client-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // The image names contain a subfolder, so the whole chain of folders has to be created
        // before a file can be opened. Each stream is a temporary that closes at the end of its
        // statement, so the file is complete by then.
        for (const auto& [name, bytes] : kImages) {
            const auto path = mFolder / "fpgaFiles" / name;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        const std::string folder = mFolder.string() + "/";
        // The registry value is how the client learns of the folder, so this object must exist
        // before the boards are enabled. The path is widened character by character, which is
        // right for plain ASCII paths.
        nWIN::testing::setRegistryString(nWIN::testing::tRegistryView::k32Bit,
                                         u"SOFTWARE\\Kestrava\\KV-Fluxa\\CurrentVersion", u"Path",
                                         std::u16string(folder.begin(), folder.end()));
    }
    ~InstallFolder() { std::filesystem::remove_all(mFolder); }
    // The destructor deletes the folder, so a copy going out of scope would remove it while the
    // other object still needs it.
    InstallFolder(const InstallFolder&) = delete;
    InstallFolder& operator=(const InstallFolder&) = delete;

    // The two contents differ in length and value, so the test can tell which image was loaded
    // where.
    static inline const std::vector<std::pair<std::string, std::vector<uint8_t>>> kImages = {
        {"kvpell/kvpell04.cfg", {4, 4, 4, 4}}, {"kvpell/kvpell05.cfg", {5}}};

  private:
    std::filesystem::path mFolder;
};

TEST_P(DriverClientsTest, ResetDisableAndEnable) {
    InstallFolder folder;
    addBoard(0);
    const uint32_t product = GetParam()->productId;
    // Only these four products load their images again at enable; for the rest, the three calls
    // send exactly one control each: 1, 2 and 3.
    const bool reloads =
        product == 0x5a20 || product == 0x5a21 || product == 0x5b20 || product == 0x5b21;
    K::clearControls();
    tStatus2 status;
    mClient->reset(status);
    mClient->disable(status);
    mClient->enable(status);
    EXPECT_EQ(status.code, 0);
    if (!reloads) {
        EXPECT_EQ(K::controlCodes(), (std::vector<uint32_t>{1, 2, 3}));
        EXPECT_TRUE(K::state(kDevice).images.empty());
        EXPECT_TRUE(nQHOST::testing::sleeps().empty());
        return;
    }
    // The AI and AO images again, then 500 ms of settling before the board is enabled.
    EXPECT_EQ(K::controlCodes(), (std::vector<uint32_t>{1, 2, 10, 10, 3}));
    // Each entry pairs the number an image was loaded under with its bytes, so swapped images
    // would be noticed.
    EXPECT_EQ(K::state(kDevice).images,
              (std::vector<K::tImage>{{2, {4, 4, 4, 4}}, {4, {5}}}));
    const auto& controls = K::controls();
    // The indices below depend on five controls: 3 is the second download and 4 is the control
    // that enables the board.
    ASSERT_EQ(controls.size(), 5u);
    uint64_t slept = 0;
    // The settling may be split into several sleeps, so their lengths are added up. Each one has
    // to lie between the last download and control 3, since a sleep at another point would not let
    // the new images settle.
    for (const auto& sleep : nQHOST::testing::sleeps()) {
        EXPECT_GT(sleep.stamp, controls[3].stamp) << "after the last download";
        EXPECT_LT(sleep.stamp, controls[4].stamp) << "before control 3";
        slept += sleep.counterAfter - sleep.counterBefore;
    }
    EXPECT_GE(slept, 500000u) << "microseconds";
}

INSTANTIATE_TEST_SUITE_P(EveryBoard, DriverClientsTest,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable), [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so other characters are replaced. Two models whose
                             // names differ only in such characters would get the same name, which
                             // it rejects. The cast is needed because isalnum is undefined for
                             // negative values.
                             std::string name = info.param->modelName;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace nQVELR100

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
#include "qmior/cal/managers/tSimulatedCalibrationManager.h"
#include "qmior/dravik/ostrel/tDravikOstrelDriverClient.h"
#include "qmior/tRemotingCalibrationManager.h"
#include "qmior/zora/ostrel/tDriverClient.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/iNetworkVersion.h"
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

bool isNewer(const tDeviceModelRecord& model) { return model.flags == nullptr; }

std::unique_ptr<tDriverClientFrame> clientFor(const tDeviceModelRecord& model) {
    if (isNewer(model)) return std::make_unique<tDravikOstrelDriverClient>();
    return std::make_unique<tDriverClient>();
}

// The driver controls but the identification (19, 11) the EEPROM storage sends when attached.
std::vector<uint32_t> serviceControls() {
    std::vector<uint32_t> codes;
    for (uint32_t code : K::controlCodes())
        if (code != 19 && code != 11) codes.push_back(code);
    return codes;
}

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
    void TearDown() override {
        mClient.reset();
        mHandle.reset();
        mNaming.reset();
        mRegistration.reset();
        tStandInFixture::TearDown();
    }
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
    EXPECT_EQ(mClient->queryInterface(
                  nQRTL100::iDriverClientCompatibilityAdapter::getInterfaceClass(), status),
              self);
    EXPECT_EQ(
        mClient->queryInterface(nQCAL100::iCalibrationManagerBroker::getInterfaceClass(), status),
        self);
    const uint32_t capability =
        GetParam()->staticDIO != nullptr ? GetParam()->staticDIO->powerUpStateCapability : 0;
    nQOBJ100::tObject* powerup = mClient->queryInterface(
        nQEXP200::iDigitalPowerupStatesAccessor::getInterfaceClass(), status);
    EXPECT_EQ(powerup != nullptr, isNewer(*GetParam()) && capability >= 1 && capability <= 3);
    if (auto* newer = dynamic_cast<tDravikOstrelDriverClient*>(mClient.get())) {
        std::string name = "unchanged";
        newer->getPowerupDeviceExpertClassName(name, status);
        EXPECT_EQ(name, powerup != nullptr ? "nQPDX000::tProgPowerupDeviceExpert" : "unchanged");
    }
    nQOBJ100::tClassImplementation networkVersion("nQRPCServer100::iNetworkVersion", nullptr,
                                                  nullptr,
                                                  &nQRPCServer100::iNetworkVersion::kClassIDWord,
                                                  nQOBJ100::tClassImplementation::kByClassIDOnly);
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
    EXPECT_EQ(mClient->queryInterface(nQCAL100::iCalibrationManager::getInterfaceClass(), status),
              nullptr);
    EXPECT_EQ(status.code, 0);
}

TEST_P(DriverClientsTest, ChoosesTheSimulatedLocalOrRemoteManager) {
    const struct {
        const char* name;
        int32_t simulated;
        const char* machine;
    } cases[] = {{"simulated", 1, ""}, {"local", 0, ""}, {"remote", 0, "lab7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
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
        EXPECT_EQ(tScriptedCalibrationManager::journal().live, 0);
        mClient.reset();
        mNaming.reset();
        tScriptedCalibrationManager::journal() = {};
    }
}

TEST_P(DriverClientsTest, SelfTestChecksTheIdentityAndAlwaysCloses) {
    const tDeviceModelRecord& model = *GetParam();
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
        K::clearControls();
        tStatus2 status;
        mClient->selfTest(status);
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
    Q::clearRuntimeCalls();
    tStatus2 status;
    mClient->selfTest(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(K::controlCodes().empty());
    EXPECT_TRUE(Q::runtimeCalls().empty());
}

TEST_P(DriverClientsTest, ResetDisableAndEnable) {
    addBoard(0);
    const uint32_t product = GetParam()->productId;
    const bool reloads =
        product == 0x5a20 || product == 0x5a21 || product == 0x5b20 || product == 0x5b21;
    if (reloads) GTEST_SKIP() << "the image downloads are tested with their install folder";
    K::clearControls();
    tStatus2 status;
    mClient->reset(status);
    mClient->disable(status);
    mClient->enable(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(K::controlCodes(), (std::vector<uint32_t>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(EveryBoard, DriverClientsTest,
                         ::testing::ValuesIn(nQVELRLP100::kDeviceModelTable), [](const auto& info) {
                             std::string name = info.param->modelName;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace nQVELR100

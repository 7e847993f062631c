/*
 * Checks the supervisor that holds a calibration manager on the device's side and turns numbered
 * controls into calls on it. Its settings carry the product, the device and the manager's class
 * name; applying them gives a driver proxy, and reserve makes the manager, provided the product's
 * model names that very class. Controls 502 to 513 then read arguments from an input block and
 * write answers to an output block, until unreserve deletes the manager. A scripted manager
 * supplies the answers and failures, and its journal of calls and live instances is what most
 * tests compare. The script and the journal are shared state, so tests clear them where earlier
 * entries would disturb.
 */
#include "qmior/tRemotingCalibrationManagerSupervisor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "qmior/cal/managers/tSimulatedCalibrationManager.h"
#include "qmior/tNetworkVersion.h"
#include "qmior/tRemoteChildDeviceDisablerSettings.h"
#include "qobj/testing.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/modelNamed.h"
#include "support/settingsStreams.h"
#include "support/tScriptedCalibrationManager.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace K = nQVELRK::testing;
using namespace nQVELRU_TEST;
using nQOBJ100::tStreamValue;
using nQRTL100::tFixedSizeControlParameterBlock;
using nQSTAT100::tStatus2;
using S = tRemotingCalibrationManagerSupervisor;
using tSettings = tRemotingCalibrationManagerSettings;
using M = tScriptedCalibrationManager;

// An arbitrary code; the tests only need to recognise it when it comes back.
constexpr int32_t kManagerError = -201234;
// kDevice as the four words of its external form.
const nQOBJ100::tTape kDeviceTape = u32s({0xA1B2C3D4, 0x03040102, 0x06070809, 0x02030405});

// ---- settings ----------------------------------------------------------------------------------

class RemotingCalibrationManagerSettingsTest : public tStandInFixture {};

TEST_F(RemotingCalibrationManagerSettingsTest, StreamsInOrderReadsBackAndClones) {
    tByName source(tSettings::kClassName);
    auto& settings = as<tSettings>(*source.object);
    // Defaults are streamed too: product 0, an all-zero GUID, an empty class name, then the base
    // part. The order is part of the format, since reading back goes by position.
    EXPECT_EQ(tapeOf(settings),
              concat({u32s({0}), u32s({0, 0, 0, 0}), {tStreamValue::string("")}, kDefaultBase}));

    settings.productID = 0x7448;
    settings.device = kDevice;
    settings.calibrationManagerClassName = "nQVELR100::tDravikCalibrationManager";
    tStatus2 status;
    settings.setRuntimePrimitiveID(17, status);
    const nQOBJ100::tTape expected =
        concat({u32s({0x7448}),
                kDeviceTape,
                {tStreamValue::string(settings.calibrationManagerClassName)},
                u32s({17})});
    expectStatusRulesOfWrite(settings, expected);

    tByName target(tSettings::kClassName);
    // The target is a fresh object, so every value checked below can only have come from the
    // stream.
    expectReadBack(settings, *target.streamed);
    const auto& read = as<tSettings>(*target.object);
    EXPECT_EQ(read.productID, 0x7448u);
    EXPECT_EQ(read.device, kDevice);
    EXPECT_EQ(read.calibrationManagerClassName, settings.calibrationManagerClassName);
    tStatus2 idStatus;
    EXPECT_EQ(read.getRuntimePrimitiveID(idStatus), 17u);
    expectTruncatedStreamsFail(tSettings::kClassName, settings);

    int32_t code = 0;
    nQOBJ100::iCloneable* clone = settings.clone(code);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(code, 0);
    // The clone comes back as iCloneable and is cast across to the settings class. Comparing whole
    // streams covers every streamed field at once, the base's primitive ID included.
    EXPECT_EQ(tapeOf(*nQOBJ100::checkedCast<tSettings>(dynamic_cast<nQOBJ100::tObject*>(clone))),
              expected);
    deleteClone(clone);

    // A copy onto itself changes nothing.
    settings = settings;
    EXPECT_EQ(tapeOf(settings), expected);
}

// ---- supervisor ------------------------------------------------------------------------------

class RemotingCalibrationManagerSupervisorTest : public tStandInFixture {
  protected:
    // The scripted manager's class is registered before the model is made to name it, and the
    // board takes its product number from that model. A default test therefore starts with
    // settings, board and model in agreement; the failing cases break one of them on purpose.
    void SetUp() override {
        tStandInFixture::SetUp();
        mRegistration.emplace();
        mModel.emplace(modelNamed("PCI-Z880"), M::kClassName);
        K::tBoard board;
        board.productID = mModel->record().productId;
        K::addBoard(kDevice, board);
        mSettingsObject.emplace(tSettings::kClassName);
        mSupervisorObject.emplace(S::kClassName);
        settings().productID = board.productID;
        settings().device = kDevice;
        settings().calibrationManagerClassName = M::kClassName;
    }
    void TearDown() override {
        // The supervisor goes first because it owns the manager and the proxy. The two counts are
        // read while the registration and the model are still in place.
        mSupervisorObject.reset();
        mSettingsObject.reset();
        EXPECT_EQ(M::journal().live, 0) << "the manager went with the supervisor";
        EXPECT_EQ(nQRTL100::testing::liveDriverHandles(), 0);
        mModel.reset();
        mRegistration.reset();
        tStandInFixture::TearDown();
    }
    tSettings& settings() { return as<tSettings>(*mSettingsObject->object); }
    S& supervisor() { return as<S>(*mSupervisorObject->object); }
    // Brings the supervisor to the point where controls work. The journal is cleared at the end,
    // so that the manager's own initialize does not show up among the calls a test expects.
    void reserved() {
        tStatus2 status;
        supervisor().initialize(mSettingsObject->settings, nullptr, status);
        supervisor().reserve(status);
        ASSERT_EQ(status.code, 0);
        ASSERT_NE(supervisor().getManager(), nullptr);
        M::journal().calls.clear();
    }
    static void expectStatus(const tStatus2& status, int32_t code, const char* source,
                             uint32_t line) {
        EXPECT_EQ(status.code, code);
        EXPECT_STREQ(status.getSourceFile(), source);
        EXPECT_EQ(status.getLine(), line);
    }
    // Takes the whole capacity, not just what was written, so padding after an answer is compared
    // as well.
    static std::vector<uint8_t> bytesOf(nQRTL100::iControlParameterBlock& block) {
        return {block.getBufferPtr(), block.getBufferPtr() + block.getCapacity()};
    }

    std::optional<tScriptedManagerRegistration> mRegistration;
    std::optional<tModelNamingManager> mModel;
    std::optional<tByName> mSettingsObject;
    std::optional<tByName> mSupervisorObject;
};

TEST_F(RemotingCalibrationManagerSupervisorTest, LifecycleMakesTheModelsManagerOnTheDevice) {
    tStatus2 status;
    supervisor().initialize(mSettingsObject->settings, nullptr, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_TRUE(supervisor().holdsDriverProxy());
    // Applying the settings is enough for a proxy but not for a manager, so a wrong class name
    // goes unnoticed until reserve.
    EXPECT_EQ(supervisor().getManager(), nullptr) << "made at reserve only";
    EXPECT_EQ(supervisor().getStateTracker().getState(), 10);
    supervisor().prepare(nullptr, status);
    supervisor().reserve(status);
    ASSERT_EQ(status.code, 0);
    // The tracker shows the last step reached: 10 after initialize, 30 after reserve, 40 after
    // commit. On the way back uncommit returns to 30, unreserve goes to 20 and finalize to 10.
    EXPECT_EQ(supervisor().getStateTracker().getState(), 30);
    EXPECT_EQ(M::journal().live, 1);
    EXPECT_EQ(M::journal().calls, std::vector<std::string>{"initialize"});
    EXPECT_EQ(M::journal().device, kDevice);
    EXPECT_EQ(M::journal().host, "") << "a proxy on the device's own machine";

    // A second reserve keeps the manager it has.
    nQCAL110::iCalibrationManager* first = supervisor().getManager();
    // The pointer is compared as well as the count: a manager replaced by a new one would also
    // leave one alive.
    supervisor().reserve(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(supervisor().getManager(), first);
    EXPECT_EQ(M::journal().live, 1);

    supervisor().commit(status);
    EXPECT_EQ(supervisor().getStateTracker().getState(), 40);
    supervisor().uncommit(status);
    EXPECT_EQ(supervisor().getStateTracker().getState(), 30);
    supervisor().unreserve(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(supervisor().getStateTracker().getState(), 20);
    EXPECT_EQ(supervisor().getManager(), nullptr);
    // The manager is deleted in unreserve already; finalize only moves the state.
    EXPECT_EQ(M::journal().live, 0);
    supervisor().finalize(status);
    EXPECT_EQ(supervisor().getStateTracker().getState(), 10);
    EXPECT_EQ(status.code, 0);
}

TEST_F(RemotingCalibrationManagerSupervisorTest, ReserveMakesNoManagerButTheModelsOwn) {
    const struct {
        const char* name;
        // 0 means the product number of the fixture's model, which is filled in below.
        uint32_t productID;
        const char* className;
        bool applied;
        // When set, the expected code doubles as the error that the named operation is told to
        // return.
        const char* failing;  // the manager operation that fails
        int32_t code;
    } cases[] = {
        {"no driver proxy", 0, M::kClassName, false, nullptr, kErrNullPointer},
        {"a product no model has", 0x1234, M::kClassName, true, nullptr, kErrUnknownProduct},
        {"a registered manager the model does not name", 0,
         tSimulatedCalibrationManager::kClassName, true, nullptr, kErrWrongClass},
        {"the model's manager fails to initialize", 0, M::kClassName, true, "initialize",
         kManagerError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new supervisor for each case; emplace destroys the previous one with its proxy. The
        // first case relies on this, since it needs a supervisor that never received settings.
        mSupervisorObject.emplace(S::kClassName);
        M::script().failures.clear();
        if (c.failing != nullptr) M::script().failures[c.failing] = c.code;
        settings().productID = c.productID != 0 ? c.productID : mModel->record().productId;
        settings().calibrationManagerClassName = c.className;
        tStatus2 status;
        if (c.applied) supervisor().applySettings(mSettingsObject->settings, status);
        // Neither an unknown product nor a wrong class name is reported when settings are applied.
        // The error has to come from reserve.
        ASSERT_EQ(status.code, 0);
        supervisor().reserve(status);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(supervisor().getManager(), nullptr);
        // In the last case a manager was made before its initialize failed, so this also shows
        // that reserve deletes it again.
        EXPECT_EQ(M::journal().live, 0);
        // The simulated manager is registered and could be made, but the name is compared with the
        // model's first, so no instance is ever created.
        EXPECT_EQ(nQOBJ100::testing::createdCount(tSimulatedCalibrationManager::kClassName), 0u);
        EXPECT_EQ(supervisor().getStateTracker().getState(), 0) << "no state reached";
        // Every control without a manager is -50004.
        for (uint32_t code : {502u, 504u, 508u}) {
            tStatus2 controlStatus;
            supervisor().control(code, nullptr, nullptr, controlStatus);
            expectStatus(controlStatus, kErrNullPointer, S::kSourceFile, S::kNoManagerLine);
        }
    }
}

TEST_F(RemotingCalibrationManagerSupervisorTest, ARegisteredClassThatIsNoManagerIsMadeAndDeleted) {
    // The model is made to name this class too, so the comparison of names passes and reserve goes
    // on to make the object. Only then can it turn out not to be a manager.
    tModelNamingManager model(mModel->record(), "nQVELR100::tNetworkVersion");
    settings().calibrationManagerClassName = "nQVELR100::tNetworkVersion";
    tStatus2 status;
    supervisor().applySettings(mSettingsObject->settings, status);
    supervisor().reserve(status);
    EXPECT_EQ(status.code, kErrWrongClass);
    EXPECT_EQ(supervisor().getManager(), nullptr);
    // Unlike a refused name, this class is instantiated, and the object must be deleted when the
    // cast fails.
    EXPECT_EQ(nQOBJ100::testing::createdCount("nQVELR100::tNetworkVersion"),
              nQOBJ100::testing::deletedCount("nQVELR100::tNetworkVersion"));
}

TEST_F(RemotingCalibrationManagerSupervisorTest, SettingsOfAnotherClassChangeNothing) {
    tStatus2 status;
    supervisor().initialize(mSettingsObject->settings, nullptr, status);
    ASSERT_EQ(status.code, 0);
    tByName other(tRemoteChildDeviceDisablerSettings::kClassName);
    for (nQRTL100::iPrimitiveSettings* wrong :
         {other.settings, static_cast<nQRTL100::iPrimitiveSettings*>(nullptr)}) {
        tStatus2 applied;
        supervisor().applySettings(wrong, applied);
        expectStatus(applied, kErrWrongClass, S::kSourceFile, S::kWrongSettingsLine);
        // The refused settings must leave the earlier proxy and the stored settings as they were.
        EXPECT_TRUE(supervisor().holdsDriverProxy());
        EXPECT_EQ(supervisor().getSettings().calibrationManagerClassName, M::kClassName);
    }
}

TEST_F(RemotingCalibrationManagerSupervisorTest, ControlsCallTheManagerOverTheirBlocks) {
    reserved();
    // Both members use different high and low halves, so a swapped word would be seen. The answer
    // holds the second member first, then the first, each with its high word leading: 3,
    // 0x33333333, 0x11111111, 0x22222222.
    M::script().date = {0x1111111122222222ull, 0x0000000333333333ll};
    M::script().temperature = 24.5;
    M::script().info = u"Lab 4";
    M::script().infoMaxLength = 5;
    M::script().selfCalibrationSupported = true;
    M::script().recordValue = 12;

    // Spells out 32-bit words as bytes, lowest first: 5 becomes 05 00 00 00.
    auto le = [](std::initializer_list<uint32_t> words) {
        std::vector<uint8_t> bytes;
        for (uint32_t w : words)
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
        return bytes;
    };
    std::vector<uint8_t> temperature(8);
    const double t = 24.5;
    std::memcpy(temperature.data(), &t, 8);
    // The string is preceded by its length in units, then each unit takes two bytes. A zero high
    // byte is enough because the text is plain ASCII.
    std::vector<uint8_t> info = le({5});
    for (char16_t unit : std::u16string(u"Lab 4")) {
        info.push_back(static_cast<uint8_t>(unit));
        info.push_back(0);
    }
    // Length and text take 4 + 10 = 14 bytes. The remaining 4 stay zero and are compared too, so
    // the supervisor may not write past the text.
    info.resize(18);  // the proxy's 2 x 5 + 8 bytes
    // The same layout for input, without padding: 4 bytes for the count of 3 and 6 for the units,
    // 10 in all.
    std::vector<uint8_t> text = le({3});
    for (char c : std::string("abc")) {
        text.push_back(static_cast<uint8_t>(c));
        text.push_back(0);
    }
    const struct {
        uint32_t code;
        std::vector<uint8_t> input;
        uint32_t outputSize;
        std::vector<uint8_t> answer;
        // The journal entry includes the argument, so a case also shows that the input block was
        // read correctly.
        const char* call;
    } cases[] = {
        {502, le({1}), 16, le({0x00000003, 0x33333333, 0x11111111, 0x22222222}),
         "getCalibrationDate 1"},
        {503, le({0}), 8, temperature, "getCalibrationTemperature 0"},
        {505, {}, 18, info, "getInfoString"},
        {506, {}, 4, le({5}), "getInfoStringMaxLength"},
        {507, {}, 4, le({1}), "isSelfCalibrationSupported"},
        {508, {}, 0, {}, "selfCalibrate"},
        {509, {}, 4, le({12}), "getCalibrationRecordValue"},
        {510, {}, 0, {}, "restoreCalibration"},
        {513, text, 0, {}, "setInfoString abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        M::journal().calls.clear();
        std::optional<tFixedSizeControlParameterBlock> input, output;
        tStatus2 block;
        // An empty input or a size of 0 leaves the block out, and the supervisor gets a null
        // pointer. Controls without arguments or answers have to accept that.
        if (!c.input.empty()) {
            input.emplace(static_cast<uint32_t>(c.input.size()));
            for (uint8_t b : c.input) input->writeU8(b, block);
        }
        if (c.outputSize != 0) output.emplace(c.outputSize);
        tStatus2 status;
        supervisor().control(c.code, input ? &*input : nullptr, output ? &*output : nullptr,
                             status);
        EXPECT_EQ(status.code, 0);
        // Exactly one entry: the control makes this call on the manager and no other.
        EXPECT_EQ(M::journal().calls, std::vector<std::string>{c.call});
        if (output) {
            EXPECT_EQ(bytesOf(*output), c.answer);
        }
    }
    // The opposite conversion, for the side that receives the words. The seconds must survive the
    // round trip, including the part above 32 bits.
    EXPECT_EQ(calibrationDateFromWords(calibrationDateWords(M::script().date)).secondsSince1904,
              M::script().date.secondsSince1904);
}

TEST_F(RemotingCalibrationManagerSupervisorTest, BlocksAndCodesAreCheckedBeforeTheManagerRuns) {
    reserved();
    const struct {
        const char* name;
        uint32_t code;
        uint32_t inputSize;   // 0: none
        uint32_t outputSize;  // 0: none
        int32_t expected;
        const char* source;
        // Tells whether the manager has already run when the block error is found. Input is read
        // before the call, so a short input prevents it. An answer is written after it: 506 needs
        // 4 bytes, and with 2 the manager has been asked before the write fails.
        bool managerCalled;
    } cases[] = {
        {"502 without input", 502, 0, 16, kErrNullPointer, "qmior/tParameterBlockValidateHelper",
         false},
        {"502 without output", 502, 4, 0, kErrNullPointer, "qmior/tParameterBlockValidateHelper",
         false},
        {"505 without output", 505, 0, 0, kErrNullPointer, "qmior/tParameterBlockValidateHelper",
         false},
        {"513 without input", 513, 0, 0, kErrNullPointer, "qmior/tParameterBlockValidateHelper",
         false},
        {"a read past a short input", 503, 2, 8, kErrNotSupported,
         "qmior/tParameterBlockValidateHelper", false},
        {"a write past a short output", 506, 0, 2, kErrNotSupported,
         "qmior/tParameterBlockValidateHelper", true},
        {"504", 504, 4, 4, kErrNotSupportedByProxy, S::kSourceFile, false},
        {"511", 511, 0, 0, kErrNotSupportedByProxy, S::kSourceFile, false},
        {"512", 512, 0, 0, kErrNotSupportedByProxy, S::kSourceFile, false},
        {"a code outside the range", 4100, 0, 0, kErrNotSupportedByProxy, S::kSourceFile, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        M::journal().calls.clear();
        std::optional<tFixedSizeControlParameterBlock> input, output;
        if (c.inputSize != 0) input.emplace(c.inputSize);
        if (c.outputSize != 0) output.emplace(c.outputSize);
        tStatus2 status;
        supervisor().control(c.code, input ? &*input : nullptr, output ? &*output : nullptr,
                             status);
        EXPECT_EQ(status.code, c.expected);
        // kErrNullPointer is also the answer for a missing manager, so the source file is needed
        // to show that it was the block that was refused.
        EXPECT_STREQ(status.getSourceFile(), c.source);
        EXPECT_EQ(M::journal().calls.empty(), !c.managerCalled);
    }

    // With an error already held nothing runs.
    tStatus2 failed;
    // The last case above left the journal empty, so an entry after this control could only come
    // from it.
    failed.code = -1;
    tFixedSizeControlParameterBlock output(4);
    supervisor().control(506, nullptr, &output, failed);
    EXPECT_EQ(failed.code, -1);
    EXPECT_TRUE(M::journal().calls.empty());
}

TEST_F(RemotingCalibrationManagerSupervisorTest, ManagerErrorsTravelBackUnchanged) {
    reserved();
    // The two failures are scripted together but met through separate statuses, since an error
    // already held would keep the second control from running.
    M::script().failures["selfCalibrate"] = -200157;
    M::script().failures["getCalibrationRecordValue"] = kManagerError;
    tStatus2 status;
    supervisor().control(508, nullptr, nullptr, status);
    EXPECT_EQ(status.code, -200157) << "the proxy translates, not the supervisor";
    tStatus2 second;
    tFixedSizeControlParameterBlock output(4);
    supervisor().control(509, nullptr, &output, second);
    EXPECT_EQ(second.code, kManagerError);
    // The answer is written although the call failed, so the block is filled to its full 4 bytes
    // in either case.
    EXPECT_EQ(output.getWritePosition(), 4u) << "written also after a failed call";
}

TEST_F(RemotingCalibrationManagerSupervisorTest, UnreserveDeletesTheManagerOverAnError) {
    reserved();
    tStatus2 status;
    // Releasing must not depend on the status: with the error held, the manager is still deleted
    // and the error is kept for the caller.
    status.code = -1;
    supervisor().unreserve(status);
    EXPECT_EQ(status.code, -1);
    EXPECT_EQ(supervisor().getManager(), nullptr);
    EXPECT_EQ(M::journal().live, 0);
}

TEST_F(RemotingCalibrationManagerSupervisorTest, ServesTheSimulatedManagerOfASimulatedBoard) {
    // Makes the same model record name the simulated manager, so that reserve accepts the class
    // name set below. The board is marked as simulated to match.
    tModelNamingManager model(mModel->record(), tSimulatedCalibrationManager::kClassName);
    K::board(kDevice).simulated = 1;
    settings().calibrationManagerClassName = tSimulatedCalibrationManager::kClassName;
    tStatus2 status;
    supervisor().initialize(mSettingsObject->settings, nullptr, status);
    supervisor().reserve(status);
    ASSERT_EQ(status.code, 0);
    tFixedSizeControlParameterBlock output(4);
    supervisor().control(506, nullptr, &output, status);
    EXPECT_EQ(status.code, 0);
    uint32_t length = 0;
    // Read back from the block just written, which shows that the answer passes through as one
    // 32-bit word with a real manager and not only with the scripted one.
    output.readU32(length, status);
    EXPECT_EQ(length, tSimulatedCalibrationManager::kInfoStringMaxLength);
    supervisor().unreserve(status);
    EXPECT_EQ(status.code, 0);
    // The scripted journal does not count this class, so the object counters have to show that
    // unreserve deleted the manager.
    EXPECT_EQ(nQOBJ100::testing::createdCount(tSimulatedCalibrationManager::kClassName),
              nQOBJ100::testing::deletedCount(tSimulatedCalibrationManager::kClassName));
}

}  // namespace
}  // namespace nQVELR100

// The older-generation calibration manager over the stand-ins: sessions, tokens and
// passwords, each branch of storing with its EEPROM controls, the getters, the password and
// the information string on the sixteen older boards; self-calibration and adjustment end to
// end through the AI calibration runtime and the simulated AI chain sampling the board model.
#include "qmior/zora/ostrel/tOstrelCalibrationManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qexp/testing.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qrtl/tDriverProxy.h"
#include "qrtl/testing.h"
#include "qvelrk/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/modelNamed.h"
#include "support/tEEPROMBoard.h"
#include "support/tOlderBoardModel.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
namespace K = nQVELRK::testing;
using M = tOstrelCalibrationManager;
using nQSTAT100::tStatus2;
using nQVELRLP100::tDeviceModelRecord;
using tString = nQCAL100::iCalibrationManager::tString;

// The board hands this token out for the calibration bracket. Control 6 must send it back, which
// the end-of-manager test checks as the bytes 67 12 00 00.
constexpr int32_t kToken = 4711;

// The low n bytes of the value, lowest first: bytesOf(50, 4) is 32 00 00 00.
std::vector<uint8_t> bytesOf(uint64_t value, size_t n) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return out;
}

// The EEPROM controls sent to the board's EEPROM primitive, as "code" or "code word" with the
// first input word.
std::vector<std::string> eepromControls(size_t from = 0) {
    // `from` is an index into all control calls, not just the EEPROM ones. A test takes
    // controlCount() before a step and passes it here to see what that step sent.
    std::vector<std::string> out;
    const auto calls = R::runtimeCalls(R::tRuntimeCall::kControl);
    for (size_t i = from; i < calls.size(); ++i) {
        const auto& c = calls[i];
        // Keeps the codes from 255 to 285 and drops a 256 with a four-byte input. The 256 that the
        // expected sequences list therefore has an input of another size.
        if (c.code < 255 || c.code > 285 || (c.code == 256 && c.input.size() == 4)) continue;
        std::string line = std::to_string(c.code);
        // An input shorter than four bytes is listed by its code alone. Code 276 with the word
        // 14687 reads "276 14687".
        if (c.input.size() >= 4) {
            uint32_t word = 0;
            std::memcpy(&word, c.input.data(), 4);
            line += " " + std::to_string(word);
        }
        out.push_back(line);
    }
    return out;
}

size_t controlCount() { return R::runtimeCalls(R::tRuntimeCall::kControl).size(); }

// Keeps the order in which the two codes were sent. With 5 and 6 it shows the calibration
// brackets: {5} is one still open, {5, 6} one that was closed.
std::vector<uint32_t> driverCodes(uint32_t a, uint32_t b) {
    std::vector<uint32_t> out;
    for (uint32_t code : K::controlCodes())
        if (code == a || code == b) out.push_back(code);
    return out;
}

// The boards on which storing an adjustment also sets the EEPROM bytes 255 and 254. The Z820 and
// Z822 are matched by their full PCI names, the Z840 and Z850 in both forms.
bool marksLayout(const tDeviceModelRecord& model) {
    const std::string name = model.modelName;
    return name == "PCI-Z820" || name == "PCI-Z822" || name.find("Z840") != std::string::npos ||
           name.find("Z850") != std::string::npos;
}

// Runs a real manager on one simulated board. mBoard supplies the voltages the AI chain samples,
// and part() is the EEPROM where the results end up.
class OstrelManager : public nQVELRU_TEST::tStandInFixture,
                      public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        mModel = &nQVELRU_TEST::modelNamed(GetParam());
        const auto& device = nQVELRU_TEST::addEEPROMBoard(mModel->productId);
        K::board(device).calibrationToken = kToken;
        R::scriptTemperatureReading(device, 50);  // 25 degrees on a DS1620
        // The board model has to exist and be fitted before its signal function is installed,
        // because calibrating samples through that function.
        mBoard = std::make_unique<nQVELRU_TEST::tOlderBoardModel>(device, *mModel);
        mBoard->fitToCalibrator();
        nQEXP200::testing::setAISignalModel(mBoard->signalModel());
        mHandle = std::make_unique<nQRTL120::tDriverProxy>(device);
        mManager = std::make_unique<M>();
        mManager->initialize(*mHandle, mStatus);
        // A fatal failure in SetUp keeps the test body from running on a manager that was not
        // initialized.
        ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    }
    void TearDown() override {
        // Order matters: the manager goes before the handle it was initialized with, and the
        // signal model is removed before the board model it samples from.
        mManager.reset();
        mHandle.reset();
        nQEXP200::testing::setAISignalModel(nullptr);
        mBoard.reset();
        tStandInFixture::TearDown();
    }
    static nQVELRK::tEEPROMPart& part() { return K::board(nQVELRU_TEST::eepromBoardGUID()).eeprom; }
    static const std::vector<uint8_t>* field(uint32_t area, uint32_t id) {
        const auto found = part().fields.find({area, id});
        // Null means the field was never written, which the tests keep apart from one that is
        // present. The pointer leads into the live EEPROM content, so it shows later writes as
        // well.
        return found == part().fields.end() ? nullptr : &found->second;
    }
    uint32_t open() {
        // Starts at 0, so a manager that reports success without setting a token is caught.
        uint32_t token = 0;
        mManager->openSession(u"", token, mStatus);
        EXPECT_EQ(mStatus.code, 0);
        EXPECT_NE(token, 0u);
        return token;
    }
    bool isDS1620() const { return mModel->calibration->temperatureSensorKind == 1; }

    const tDeviceModelRecord* mModel = nullptr;
    std::unique_ptr<nQVELRU_TEST::tOlderBoardModel> mBoard;
    std::unique_ptr<nQRTL120::tDriverProxy> mHandle;
    std::unique_ptr<M> mManager;
    tStatus2 mStatus;
};

// The codes separate the refusals: -224628 for a second session, -200110 for a wrong password and
// -200112 for a token that does not belong to the session.
TEST_P(OstrelManager, SessionsKeepTheirTokenAndStorageAgainstSecondOrRejectedOpenings) {
    uint32_t token = open();
    ASSERT_TRUE(mManager->getStorage()->isOpen());
    uint32_t second = 0;
    tStatus2 again;
    mManager->openSession(u"", second, again);
    EXPECT_EQ(again.code, -224628);
    tStatus2 wrong;
    mManager->openSession(u"nope", second, wrong);
    EXPECT_EQ(wrong.code, -200110);
    EXPECT_EQ(second, 0u);
    // Neither closed what the session uses.
    EXPECT_TRUE(mManager->getStorage()->isOpen());
    EXPECT_EQ(mManager->getSessionToken(), token);
    // closeSession takes the token by reference and clears it on success, so the wrong token gets
    // its own variable. The real one must survive the refused call to be used in the next.
    uint32_t other = token + 1;
    tStatus2 bad;
    mManager->closeSession(1, other, bad);
    EXPECT_EQ(bad.code, -200112);
    // 1 drops the session's results and 0 stores them. Either way the token has to match first.
    mManager->closeSession(1, token, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(token, 0u);
    EXPECT_FALSE(mManager->getStorage()->isOpen());
    tStatus2 none;
    mManager->closeSession(0, token, none);
    EXPECT_EQ(none.code, -200112);
    // Rejected with no session open: the runtime managers close.
    tStatus2 rejected;
    // Here the rejected opening had opened the storage itself, so it must close it again. With a
    // session open, the same rejection had to leave it open.
    mManager->openSession(u"nope", token, rejected);
    EXPECT_EQ(rejected.code, -200110);
    EXPECT_FALSE(mManager->getStorage()->isOpen());
}

TEST_P(OstrelManager, ASessionWithoutAdjustmentStoresOnlyItsDateInTheExternalArea) {
    uint32_t token = open();
    const size_t from = controlCount();
    mManager->closeSession(0, token, mStatus);
    ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    // The write lies between 261 and 262. Control 255 selects the external area 14694 for it and
    // afterwards goes back to 14693, so later accesses do not land in the wrong area.
    EXPECT_EQ(eepromControls(from), (std::vector<std::string>{"256", "255 14694", "261",
                                                              "276 14687", "262", "255 14693"}));
    const auto* date = field(14694, 14687);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->size(), 6u);
    EXPECT_NE(*date, std::vector<uint8_t>(6, 0));
    // The date of the self-calibration area must not change, nor may a temperature be stored,
    // because nothing was measured.
    EXPECT_EQ(field(14693, 14687), nullptr);
    EXPECT_EQ(field(14694, 14688), nullptr);
    EXPECT_FALSE(
        R::caldacLoadingDisabled(nQVELRU_TEST::eepromBoardGUID(), R::tRefVoltageController::kAI));
}

TEST_P(OstrelManager, ADroppedSessionOrAFailedAdjustmentStoresNothing) {
    uint32_t token = open();
    size_t from = controlCount();
    mManager->closeSession(1, token, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_TRUE(eepromControls(from).empty());
    token = open();
    tStatus2 refused;
    // 1000 volts is refused with -200153 before the board is touched, which the empty list of
    // controls 5 and 6 at the end confirms.
    mManager->adjustToReference(1000.0, refused);
    EXPECT_EQ(refused.code, -200153);
    from = controlCount();
    // Asked to store, but the failed adjustment leaves nothing worth storing, so not even the date
    // is written.
    mManager->closeSession(0, token, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_TRUE(eepromControls(from).empty());
    EXPECT_TRUE(part().fields.empty());
    // Both times the caldacs load again and every runtime manager is closed.
    EXPECT_FALSE(mManager->getStorage()->isOpen());
    EXPECT_EQ(driverCodes(5, 6), std::vector<uint32_t>{});
}

TEST_P(OstrelManager, GettersAnswerWhatIsStoredOrTheirCodes) {
    // A `which` of 2 names no calibration and gives -50003. For 0 and 1 the codes tell a missing
    // date from a missing temperature, and the answered value is 0 in every case.
    const struct {
        uint32_t which;
        int32_t date;
        int32_t temperature;
    } cases[] = {{0, -200541, -200542}, {1, -200543, -200544}, {2, -50003, -50003}};
    for (const auto& c : cases) {
        tStatus2 date, temperature;
        const auto answered = mManager->getCalibrationDate(c.which, date);
        EXPECT_EQ(date.code, c.date);
        EXPECT_EQ(answered.secondsSince1904, 0);
        EXPECT_EQ(mManager->getCalibrationTemperature(c.which, temperature), 0.0);
        EXPECT_EQ(temperature.code, c.temperature);
    }
    // DS1620: nine bits of half degrees; LM50: 10 mV per degree above 0.5 V.
    const uint32_t raw = isDS1620() ? 0x1F6 : 4915;  // -5 degrees; 0.7499 V
    const double degrees = isDS1620() ? -5.0 : (4915 * 10.0 / 65536 - 0.5) * 100;
    // Larger than a signed 32-bit integer can hold, so a getter that narrows the six bytes would
    // answer a negative date.
    part().fields[{14694, 14687}] = bytesOf(3'000'000'000ull, 6);
    part().fields[{14694, 14688}] = bytesOf(raw, 4);
    EXPECT_EQ(mManager->getCalibrationDate(1, mStatus).secondsSince1904, 3'000'000'000);
    EXPECT_DOUBLE_EQ(mManager->getCalibrationTemperature(1, mStatus), degrees);
    EXPECT_EQ(mStatus.code, 0);
    EXPECT_EQ(mManager->getInfoStringMaxLength(mStatus), 5u);
    EXPECT_TRUE(mManager->isSelfCalibrationSupported(mStatus));
    EXPECT_EQ(mManager->getCalibrationRecordValue(mStatus), 12u);
}

TEST_P(OstrelManager, ChangesThePasswordAndKeepsAShortInformationString) {
    size_t from = controlCount();
    tStatus2 tooLong;
    // Five units are one more than a password may have. The loop below checks that it was refused
    // before it was written.
    mManager->changePassword(u"", u"12345", tooLong);
    EXPECT_EQ(tooLong.code, -200109);
    for (const auto& line : eepromControls(from)) EXPECT_NE(line, "283 14692");
    tStatus2 wrong;
    mManager->changePassword(u"bad", u"1234", wrong);
    EXPECT_EQ(wrong.code, -200110);
    mManager->changePassword(u"", u"ab", mStatus);
    ASSERT_EQ(mStatus.code, 0);
    uint32_t token = 0;
    tStatus2 old;
    // The first letter of the new password: it must be rejected, so the comparison covers the
    // whole length and not just the units given.
    mManager->openSession(u"a", token, old);
    EXPECT_EQ(old.code, -200110);
    mManager->openSession(u"ab", token, mStatus);
    EXPECT_EQ(mStatus.code, 0);
    mManager->closeSession(1, token, mStatus);

    mManager->setInfoString(u"abcdefg", mStatus);
    // A positive code is a warning: the string is cut to its first five units and still stored, as
    // reading it back shows.
    EXPECT_EQ(mStatus.code, 200013);
    tStatus2 read;
    EXPECT_EQ(mManager->getInfoString(read).str(), u"abcde");
    EXPECT_EQ(read.code, 0);
}

TEST_P(OstrelManager, RestoringCopiesTheExternalDateAndTemperatureIntoTheSelfArea) {
    // The two fields get different values, so a copy that mixed them up would be noticed.
    part().fields[{14694, 14687}] = bytesOf(123456, 6);
    part().fields[{14694, 14688}] = bytesOf(40, 4);
    const size_t from = controlCount();
    mManager->restoreCalibration(mStatus);
    ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    // What comes before the first 261 belongs to opening the board and is dropped. If no 261 was
    // sent, the list runs empty and the comparison fails.
    auto sent = eepromControls(from);
    while (!sent.empty() && sent.front() != "261") sent.erase(sent.begin());
    EXPECT_EQ(sent, (std::vector<std::string>{"261", "270", "255 14694", "278 14687", "278 14688",
                                              "255 14693", "276 14687", "276 14688", "262"}));
    ASSERT_NE(field(14693, 14687), nullptr);
    EXPECT_EQ(*field(14693, 14687), bytesOf(123456, 6));
    ASSERT_NE(field(14693, 14688), nullptr);
    EXPECT_EQ(*field(14693, 14688), bytesOf(40, 4));
    // Restoring needs no session. It opens the storage for itself and has to close it again.
    EXPECT_FALSE(mManager->getStorage()->isOpen());
    EXPECT_FALSE(
        R::caldacLoadingDisabled(nQVELRU_TEST::eepromBoardGUID(), R::tRefVoltageController::kAI));
}

INSTANTIATE_TEST_SUITE_P(OlderBoards, OstrelManager,
                         ::testing::Values("PCI-Z820", "PCI-Z822", "PCI-Z840", "PCI-Z850",
                                           "PCI-Z862", "PCI-Z864", "PCI-Z872", "PCI-Z874",
                                           "PCI-Z880", "PXI-Z840", "PXI-Z850", "PXI-Z862",
                                           "PXI-Z864", "PXI-Z872", "PXI-Z874", "PXI-Z880"),
                         [](const auto& info) {
                             // Index 3 is the dash after PCI or PXI, which GoogleTest does not
                             // allow in a parameter's name.
                             std::string name = info.param;
                             name[3] = '_';
                             return name;
                         });

// End to end on the boards whose calibration is short: one that marks its EEPROM layout and
// one that does not.
class OstrelManagerEndToEnd : public OstrelManager {
  protected:
    // The reference value a self-calibration works from, as the board holds it.
    void storeReference() {
        if (mModel->generationTag == nQVELRLP100::kGenerationTagYld) {
            // 1024 codes stored as 0: the board's source reads within reach of that.
            part().fields[{14693, 14689}] = bytesOf(0, 2);
        } else {
            // These boards keep the reference as the four bytes of a float. memcpy takes its bit
            // pattern, where a cast would convert the number.
            float reference = static_cast<float>(mBoard->referenceVolts);
            uint32_t bits = 0;
            std::memcpy(&bits, &reference, 4);
            part().fields[{14693, 14689}] = bytesOf(bits, 4);
        }
    }
};

TEST_P(OstrelManagerEndToEnd, AdjustsTwiceInASessionUnderOneBracketAndStoresEverything) {
    // A value the storing does not write, so the check below can tell a byte set to 0 from one
    // left alone.
    part().bytes[255] = 0x55;
    uint32_t token = open();
    const double volts = mBoard->externalVolts;
    mManager->adjustToReference(volts, mStatus);
    ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    mManager->adjustToReference(volts, mStatus);
    ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    // The second adjustment works under the bracket of the first. A second control 5 would mean
    // that it was opened again.
    EXPECT_EQ(driverCodes(5, 6), std::vector<uint32_t>{5});
    const size_t from = controlCount();
    mManager->closeSession(0, token, mStatus);
    ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    EXPECT_EQ(driverCodes(5, 6), (std::vector<uint32_t>{5, 6}));
    EXPECT_TRUE(K::openBrackets().empty());
    EXPECT_FALSE(mManager->isBracketOpen());

    std::vector<std::string> expected;
    // Boards that mark their layout do so before anything else is stored, so these two writes head
    // the sequence.
    if (marksLayout(*mModel)) expected = {"264 255", "264 254"};
    for (const char* line :
         {"277 14688", "261", "277 14687", "268", "270", "255 14694", "279 14687", "279 14688",
          "255 14693", "276 14687", "276 14688", "262"})
        expected.push_back(line);
    auto sent = eepromControls(from);
    // What the temperature's reading sent first is not the storing's.
    while (!sent.empty() && sent.front() != expected.front()) sent.erase(sent.begin());
    // The external area is written first, then read back with 279 and copied to area 14693 with
    // 276, all before the closing 262.
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(part().bytes[255], marksLayout(*mModel) ? 0 : 0x55);
    EXPECT_EQ(part().bytes[254], marksLayout(*mModel) ? 0xF3 : 0);
    // Temperature and date in the external area, copied into the self-calibration area.
    for (uint32_t id : {14687u, 14688u}) {
        ASSERT_NE(field(14694, id), nullptr) << id;
        ASSERT_NE(field(14693, id), nullptr) << id;
        EXPECT_EQ(*field(14693, id), *field(14694, id)) << id;
    }
    if (isDS1620()) {
        // The scripted reading of 50 half degrees is stored raw, without conversion to 25.
        EXPECT_EQ(*field(14694, 14688), bytesOf(50, 4));
    }
    ASSERT_NE(field(14694, 14689), nullptr);
    EXPECT_FALSE(part().elements.empty());
}

TEST_P(OstrelManagerEndToEnd, SelfCalibratesTwiceAndReportsWhatStoringAndClosingMet) {
    // Self-calibration has no external voltage to go by, so the stored reference must be in place
    // first.
    storeReference();
    mManager->selfCalibrate(mStatus);
    ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    ASSERT_NE(field(14693, 14687), nullptr);
    ASSERT_NE(field(14693, 14688), nullptr);
    // A self-calibration dates its own area. The external date would claim a calibration that did
    // not take place.
    EXPECT_EQ(field(14694, 14687), nullptr);
    EXPECT_EQ(driverCodes(5, 6), (std::vector<uint32_t>{5, 6}));
    // The same manager calibrates again, on the runtimes it opens again.
    mManager->selfCalibrate(mStatus);
    ASSERT_EQ(mStatus.code, 0) << mStatus.getLine();
    EXPECT_EQ(driverCodes(5, 6), (std::vector<uint32_t>{5, 6, 5, 6}));
    // A failing commit is reported, and so is a failing close of the bracket.
    R::failPrimitiveControl(268, 1, -50401);
    tStatus2 storing;
    mManager->selfCalibrate(storing);
    EXPECT_EQ(storing.code, -50401);
    // Although storing failed, the bracket was closed, so the next calibration can open it again.
    EXPECT_TRUE(K::openBrackets().empty());
    // The count starts here: earlier calibrations have already sent several controls 6, and the
    // next one is to fail.
    K::failControl(nQVELRU_TEST::eepromBoardGUID(), 6, 1, -88340);
    tStatus2 closing;
    mManager->selfCalibrate(closing);
    EXPECT_EQ(closing.code, -88340);
}

// A manager that ends while it holds the calibration bracket closes it with its token before
// its driver handles go and stores nothing, so that the next manager on the handle can
// calibrate; one whose bracket was closed sends nothing more.
class OstrelManagerEnd : public OstrelManagerEndToEnd {};

TEST_P(OstrelManagerEnd, ClosesTheBracketItStillHoldsAndStoresNothing) {
    const double volts = mBoard->externalVolts;
    const struct {
        const char* name;
        // Leaves the manager in the state to be tested. holdsBracket says whether it should still
        // own the bracket afterwards.
        std::function<void()> run;
        bool holdsBracket;
    } cases[] = {
        {"an adjustment whose session never closed",
         [&] {
             // The token is thrown away on purpose: the session stays open until the manager is
             // destroyed.
             open();
             mManager->adjustToReference(volts, mStatus);
             EXPECT_EQ(mStatus.code, 0) << mStatus.getLine();
         },
         true},
        {"a self-calibration whose control 6 failed",
         [&] {
             storeReference();
             // Only the first control 6 fails, so the one the destructor sends later can succeed.
             K::failControl(nQVELRU_TEST::eepromBoardGUID(), 6, 1, -88340);
             tStatus2 status;
             mManager->selfCalibrate(status);
             EXPECT_EQ(status.code, -88340);
         },
         true},
        {"a session closed after its adjustment",
         [&] {
             uint32_t token = open();
             mManager->adjustToReference(volts, mStatus);
             mManager->closeSession(1, token, mStatus);
             EXPECT_EQ(mStatus.code, 0) << mStatus.getLine();
         },
         false},
    };
    const nQOBJ100::tGUID& device = nQVELRU_TEST::eepromBoardGUID();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share mStatus, so a code left by one must not carry over into the next.
        mStatus = tStatus2();
        c.run();
        ASSERT_EQ(mManager->isBracketOpen(), c.holdsBracket);
        // The manager and the board have to agree, or the checks below would be about a bracket
        // that was never open.
        ASSERT_EQ(K::state(device).calibrationOpen, c.holdsBracket);

        const nQVELRK::tEEPROMPart before = part();
        const size_t controls = K::controls().size();
        const size_t releases = R::driverHandleReleases().size();
        // Destroying the manager is the step under test. Everything counted above is compared with
        // what this line adds.
        mManager.reset();
        // Points into the control log, so the entries are used before the next manager sends
        // controls and the log grows.
        std::vector<const K::tControlRecord*> sixes;
        for (size_t i = controls; i < K::controls().size(); ++i)
            if (K::controls()[i].code == 6) sixes.push_back(&K::controls()[i]);
        EXPECT_EQ(sixes.size(), c.holdsBracket ? 1u : 0u);
        const auto& released = R::driverHandleReleases();
        // Makes sure that the entry read below exists, and that the manager really gave up its
        // driver handles.
        ASSERT_GT(released.size(), releases);
        if (c.holdsBracket && !sixes.empty()) {
            EXPECT_EQ(sixes[0]->input, bytesOf(kToken, 4));
            EXPECT_EQ(sixes[0]->statusOnExit, 0);
            // The stamps order events across both logs. The bracket must be closed before the
            // first handle goes, since the control needs one.
            EXPECT_LT(sixes[0]->stamp, released[releases].stamp);
        }
        EXPECT_TRUE(K::openBrackets().empty());
        EXPECT_TRUE(part() == before) << "the manager's end stored something";

        // The next manager on the same handle opens its session and adjusts.
        mManager = std::make_unique<M>();
        mManager->initialize(*mHandle, mStatus);
        ASSERT_EQ(mStatus.code, 0);
        uint32_t token = open();
        mManager->adjustToReference(volts, mStatus);
        EXPECT_EQ(mStatus.code, 0) << mStatus.getLine();
        // Drops the results and closes the bracket, so the next case starts with this manager in a
        // clean state.
        mManager->closeSession(1, token, mStatus);
        EXPECT_EQ(mStatus.code, 0);
        EXPECT_TRUE(K::openBrackets().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(ShortCalibration, OstrelManagerEnd, ::testing::Values("PCI-Z822"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name[3] = '_';
                             return name;
                         });

// A closed AO manager is replaced at the next set-up; when no fresh one can be made, the library
// and the calibrator keep sharing the one the manager still holds.
TEST_P(OstrelManagerEndToEnd, AnAOManagerThatCannotBeReplacedStaysSharedWithTheSetUp) {
    uint32_t token = open();
    // Closing the session closes the AO manager but keeps it, along with the library and the
    // calibrator that were set up with it.
    mManager->closeSession(1, token, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    ASSERT_NE(mManager->getLibrary(), nullptr);
    ASSERT_NE(mManager->getBoardCalibrator(), nullptr);
    const auto sharedAO = [&] {
        // All three must hold the same pointer. If one kept an older one, it would use an AO
        // manager that the owner has already replaced.
        const iAORuntimeManager* own = mManager->getRuntimeManagers().ao;
        EXPECT_EQ(mManager->getLibrary()->getRuntimeManagers().ao, own);
        EXPECT_EQ(mManager->getBoardCalibrator()->getRuntimeManagers().ao, own);
        return own;
    };
    const iAORuntimeManager* closed = sharedAO();
    ASSERT_NE(closed, nullptr);
    tStatus2 failed;
    {
        // The fresh AO manager is the set-up's first allocation: the others are all there.
        nQVELRU_TEST::tFailNthGlobalAllocation failing(1);
        // The inner scope ends the scripted failure right after the call. The assertions allocate
        // memory themselves and must not be hit by it.
        mManager->setUpCalibration(failed);
    }
    EXPECT_EQ(failed.code, -50352);
    // The old manager must survive until its replacement exists, or the library and the calibrator
    // would be left with a dangling pointer.
    EXPECT_EQ(sharedAO(), closed);
    mManager->setUpCalibration(mStatus);
    EXPECT_EQ(mStatus.code, 0) << mStatus.getLine();
    // Checks for a pointer rather than for a different one, because a new object may be given the
    // address of a freed one.
    EXPECT_NE(sharedAO(), nullptr);
}

// The Z822 marks its layout and the Z880 does not, so both forms of the expected storing sequence
// are run.
INSTANTIATE_TEST_SUITE_P(ShortCalibrations, OstrelManagerEndToEnd,
                         ::testing::Values("PCI-Z822", "PCI-Z880"), [](const auto& info) {
                             std::string name = info.param;
                             name[3] = '_';
                             return name;
                         });

}  // namespace
}  // namespace nQVELR100

/*
 * Checks the search that trims one caldac, or several banks together, until a reading comes
 * closest to a target. A simulated reader closes the loop: the calibrator writes a code, the
 * reader looks up the code the board now holds and turns it into a value, and that value steers
 * the next write. The tests then compare the returned codes with the journal of writes and with
 * the timeline of writes and waits. The fixture opens the caldacs and selects the address
 * beforehand, and table-driven tests restart it so that the journals hold a single run.
 */
#include "qmior/cal/aoRefactor/tRefactorDacCalibrator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qhost/testing.h"
#include "qrtl/testing.h"
#include "support/modelNamed.h"
#include "support/tOlderCalibrationSetUp.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using D = tRefactorDacCalibrator;
using nQSTAT100::tStatus2;
using nQVELRU_TEST::linesOf;
using nQVELRU_TEST::tTimeline;
using tResponse = std::function<double(uint32_t bank, uint32_t code)>;

constexpr uint32_t kAddress = 6;

// The code the AI caldac at the address and bank holds; 128 before any write.
uint32_t heldCode(uint32_t bank) {
    // Stays 128 when the lookup finds no write for the bank, since its result is not looked at.
    uint32_t code = 128;
    R::caldacCode(nQVELRU_TEST::tOlderCalibrationSetUp::device(), R::tRefVoltageController::kAI,
                  kAddress, bank, code);
    return code;
}

// A reader whose value follows the caldac codes the board holds.
class tCaldacReader : public iInputReader {
  public:
    explicit tCaldacReader(tResponse response) : mResponse(std::move(response)) {}
    void readValues(uint32_t count, double* out, tStatus2& status) override {
        if (status.code < 0) return;
        for (uint32_t i = 0; i < count; ++i) out[i] = mResponse(i, heldCode(i));
        // Counts calls, not values: one call that fills three banks adds one. Calls refused for an
        // earlier error are not counted.
        ++reads;
    }
    double readGain(uint32_t, tStatus2& status) override {
        if (status.code < 0) return 0.0;
        ++reads;
        return mResponse(0, heldCode(0));
    }
    int reads = 0;

  private:
    tResponse mResponse;
};

class DacCalibrator : public nQVELRU_TEST::tStandInFixture {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        restart();
    }
    // A fresh set-up with empty journals, the caldacs open on bank 0 of the address.
    void restart() {
        // The old set-up has to go before the resets. Assigning the new one straight away would
        // build it while the old one still exists, and whatever the old one did on its way out
        // would land in the fresh journals.
        mSetUp.reset();
        R::resetRuntimes();
        nQHOST::testing::reset();
        mSetUp = std::make_unique<nQVELRU_TEST::tOlderCalibrationSetUp>(
            nQVELRU_TEST::modelNamed("PCI-Z850"));
        mSetUp->caldacs.open(mStatus);
        // A failed ASSERT leaves only this function, so the calling test would carry on after it.
        ASSERT_EQ(mSetUp->setUpStatus.code, 0);
        ASSERT_EQ(mStatus.code, 0);
        mSetUp->caldacs.setWriteParameters(kAddress, mStatus, 1, 0);
    }
    void TearDown() override {
        mSetUp.reset();
        tStandInFixture::TearDown();
    }
    D& dac() { return mSetUp->dacCalibrator; }
    // The codes written to one bank, in order.
    std::vector<uint32_t> written(uint32_t bank = 0) const {
        std::vector<uint32_t> codes;
        // The journal holds the controls of all banks, so both the control code and the bank are
        // matched. Codes of earlier calibrations stay in the list until restart() clears the
        // journal.
        for (const auto& c : R::refVoltageControls(nQVELRU_TEST::tOlderCalibrationSetUp::device()))
            if (c.code == 354 && c.bank == bank) codes.push_back(c.value);
        return codes;
    }
    size_t waits() const { return linesOf(mSetUp->timeline(), {"wait"}).size(); }

    std::unique_ptr<nQVELRU_TEST::tOlderCalibrationSetUp> mSetUp;
    tStatus2 mStatus;
};

TEST_F(DacCalibrator, HalvesTheStepEachWriteAndKeepsTheClosestCode) {
    tCaldacReader reader([](uint32_t, uint32_t code) { return double(code); });
    EXPECT_EQ(dac().calibrateCaldac(reader, 0, 8, 100.3, mStatus), 100u);
    EXPECT_EQ(mStatus.code, 0);
    // Two extremes, eight search codes, then the winner. From 128 the steps are 64, 32, 16, 8, 4,
    // 2 and 1, down when the reading is above 100.3 and up when below. The last code tried, 101,
    // is off by 0.7 and 100 only by 0.3, so 100 is written again.
    EXPECT_EQ(written(),
              (std::vector<uint32_t>{0, 255, 128, 64, 96, 112, 104, 100, 102, 101, 100}));
    // One reading for each of the first ten writes; the closing write of the best code is not read
    // back.
    EXPECT_EQ(reader.reads, 10);
    // Every write settles 50 ms before the next reading.
    tTimeline expected;
    // The expected lines are built from the journal itself, so this checks the alternation of
    // writes and waits, not the codes.
    for (uint32_t code : written()) {
        expected.push_back("caldac ai 6 0 " + std::to_string(code));
        expected.push_back("wait 50");
    }
    EXPECT_EQ(linesOf(mSetUp->timeline(), {"caldac", "wait"}), expected);
}

TEST_F(DacCalibrator, FindsTheBestCodeTriedOnRisingAndFallingReaders) {
    struct tCase {
        const char* name;
        tResponse response;
        double target;
        double step;  // the reading's change per code
    };
    // Targets near or at an end of the span matter because the search cannot return to code 0. For
    // 1.4 it walks 128, 64, 32 and so on down to 1, whose reading 3 is off by 1.6, still within
    // one step of 2. For 511 it climbs to 255 and hits the target.
    const tCase cases[] = {
        {"rising", [](uint32_t, uint32_t c) { return 2.0 * c + 1; }, 300.2, 2},
        {"rising low", [](uint32_t, uint32_t c) { return 2.0 * c + 1; }, 1.4, 2},
        {"rising top", [](uint32_t, uint32_t c) { return 2.0 * c + 1; }, 511, 2},
        {"falling", [](uint32_t, uint32_t c) { return 500 - 1.7 * c; }, 333, 1.7},
        {"falling low", [](uint32_t, uint32_t c) { return 500 - 1.7 * c; }, 66.5, 1.7},
        {"curved", [](uint32_t, uint32_t c) { return std::sqrt(c + 1.0) * 10; }, 77, 0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        tCaldacReader reader(c.response);
        const uint32_t code = dac().calibrateCaldac(reader, 0, 8, c.target, mStatus);
        ASSERT_EQ(mStatus.code, 0);
        const auto codes = written();
        ASSERT_EQ(codes.size(), 11u);
        EXPECT_EQ(codes.back(), code);
        // The closest of the eight codes tried after the two extremes.
        double best = 1e300;
        // Indexes 0 and 1 are the extremes and the last entry is the repeated winner, which leaves
        // indexes 2 to 9.
        for (size_t i = 2; i + 1 < codes.size(); ++i)
            best = std::fmin(best, std::fabs(c.response(0, codes[i]) - c.target));
        EXPECT_DOUBLE_EQ(std::fabs(c.response(0, code) - c.target), best);
        EXPECT_LE(best, c.step);
    }
}

TEST_F(DacCalibrator, ATargetOutsideBothExtremesMissesButStillSettlesEveryWrite) {
    // Both are held as tResponse because the braced list below needs pairs of one type, and two
    // lambdas never share a type.
    const tResponse rising = [](uint32_t, uint32_t c) { return double(c); };
    const tResponse falling = [](uint32_t, uint32_t c) { return 255.0 - c; };
    for (const auto& [response, target] :
         {std::pair{rising, -0.5}, std::pair{rising, 255.5}, std::pair{falling, 300.0}}) {
        SCOPED_TRACE(target);
        restart();
        // Fresh for each case: the error left by one case would make the next call return at once
        // without writing.
        tStatus2 status;
        tCaldacReader reader(response);
        EXPECT_EQ(dac().calibrateCaldac(reader, 0, 8, target, status), 128u);
        EXPECT_EQ(status.code, -200157);
        EXPECT_EQ(status.getLine(), D::kOutOfReachLine);
        // The search codes are not written after a miss. The returned 128 is only the answer, and
        // the board keeps 255. The waits still number 11, as many as in a full search.
        EXPECT_EQ(written(), (std::vector<uint32_t>{0, 255}));
        EXPECT_EQ(reader.reads, 2);
        EXPECT_EQ(waits(), 11u);
    }
}

TEST_F(DacCalibrator, AValueThatIsNotFiniteStopsTheSearch) {
    const double nan = std::nan("");
    // Both extremes read well here, so the failure comes at the first search code, and that code
    // is what the call returns.
    tCaldacReader deadAtMid([&](uint32_t, uint32_t c) { return c == 128 ? nan : double(c); });
    tStatus2 status;
    EXPECT_EQ(dac().calibrateCaldac(deadAtMid, 0, 8, 100, status), 128u);
    EXPECT_EQ(status.code, -200157);
    EXPECT_EQ(status.getLine(), D::kNotFiniteLine);
    EXPECT_EQ(written(), (std::vector<uint32_t>{0, 255, 128}));

    tCaldacReader deadAtZero([&](uint32_t, uint32_t c) { return c == 0 ? nan : double(c); });
    tStatus2 failedExtreme;
    // With a bad reading at the lower extreme the search never begins, and the answer is 0 instead
    // of 128.
    EXPECT_EQ(dac().calibrateCaldac(deadAtZero, 0, 8, 100, failedExtreme), 0u);
    EXPECT_EQ(failedExtreme.code, -200157);

    tCaldacReader fine([](uint32_t, uint32_t c) { return double(c); });
    for (double target : {nan, std::numeric_limits<double>::infinity()}) {
        tStatus2 noTarget;
        dac().calibrateCaldac(fine, 0, 8, target, noTarget);
        EXPECT_EQ(noTarget.code, -200157);
    }
    std::vector<uint32_t> codes(2, 7);
    // Bank 0 reads well throughout; one bad bank is enough to fail the whole call.
    tCaldacReader banks([&](uint32_t bank, uint32_t c) { return bank == 1 ? nan : double(c); });
    tStatus2 multi;
    dac().calibrateCaldacs(kAddress, banks, 8, 100, 2, codes.data(), multi);
    EXPECT_EQ(multi.code, -200157);
    EXPECT_EQ(multi.getLine(), D::kNotFiniteLine);
}

TEST_F(DacCalibrator, DoesNothingOverAnErrorHeldAtTheCall) {
    tStatus2 error;
    error.code = -3;
    tCaldacReader reader([](uint32_t, uint32_t c) { return double(c); });
    EXPECT_EQ(dac().calibrateCaldac(reader, 0, 8, 100, error), 0u);
    std::vector<uint32_t> codes(2, 7);
    dac().calibrateCaldacs(kAddress, reader, 8, 100, 2, codes.data(), error);
    // The 7s show that the caller's codes are left alone, not zeroed, when an error is already
    // held.
    EXPECT_EQ(codes, (std::vector<uint32_t>{7, 7}));
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(waits(), 0u);
    EXPECT_EQ(reader.reads, 0);
}

TEST_F(DacCalibrator, TrimsEveryBankWithTheSameRoundsOfWrites) {
    tCaldacReader reader([](uint32_t bank, uint32_t c) {
        return bank == 0 ? 2.0 * c : bank == 1 ? 300.0 - c : 0.5 * c + 10;
    });
    std::vector<uint32_t> codes(3);
    dac().calibrateCaldacs(kAddress, reader, 8, 100, 3, codes.data(), mStatus);
    EXPECT_EQ(mStatus.code, 0);
    // The banks are steered independently within shared rounds, each to an exact hit: 2 * 50, 300
    // - 200 and 0.5 * 180 + 10 all give 100. Bank 1 falls as its code rises, so the direction is
    // found per bank.
    EXPECT_EQ(codes, (std::vector<uint32_t>{50, 200, 180}));
    EXPECT_EQ(reader.reads, 10);
    // Each round writes bank 0, 1 and 2 and settles once; the last round writes the codes.
    const auto lines = linesOf(mSetUp->timeline(), {"caldac", "wait"});
    // A round is three writes and one wait, so the settling time does not grow with the number of
    // banks.
    ASSERT_EQ(lines.size(), 11u * 4);
    for (size_t round = 0; round < 11; ++round) {
        for (uint32_t bank = 0; bank < 3; ++bank)
            EXPECT_EQ(lines[round * 4 + bank].rfind("caldac ai 6 " + std::to_string(bank), 0), 0u);
        EXPECT_EQ(lines[round * 4 + 3], "wait 50");
    }
    for (uint32_t bank = 0; bank < 3; ++bank) {
        EXPECT_EQ(written(bank).front(), 0u);
        EXPECT_EQ(written(bank)[1], 255u);
        EXPECT_EQ(written(bank).back(), codes[bank]);
    }

    // Banks 0 and 1 span 0 to 255 and could reach 100, but bank 2 spans 200 to 455. That one miss
    // ends the search for all three and sets all their codes to 128.
    tCaldacReader outOfReach([](uint32_t bank, uint32_t c) { return bank == 2 ? c + 200.0 : c; });
    tStatus2 status;
    std::vector<uint32_t> missed(3, 7);
    // The journal still holds the first calibration, so only the growth is compared.
    const size_t before = written(0).size();
    dac().calibrateCaldacs(kAddress, outOfReach, 8, 100, 3, missed.data(), status);
    EXPECT_EQ(status.code, -200157);
    EXPECT_EQ(status.getLine(), D::kOutOfReachLine);
    EXPECT_EQ(missed, (std::vector<uint32_t>{128, 128, 128}));
    EXPECT_EQ(written(0).size(), before + 2);  // only the two extremes
}

}  // namespace
}  // namespace nQVELR100

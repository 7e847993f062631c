// The newer boards' calibrators: the base, and each board's stages against the board model,
// their PWM settings and acquisitions in order, what a failing step leaves, and a board without
// analog outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "qmior/dravik/cal/calibrators/tDravikBoardCalibrator.h"
#include "qmior/dravik/ostrel/cal/calibrators/tDravikOstrelBoardCalibrator.h"
#include "qmior/dravik/ostrel/cal/calibrators/tIsolatedDravikOstrelBoardCalibrator.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "qrtl/testing.h"
#include "support/allocationFailureSweep.h"
#include "support/modelNamed.h"
#include "support/tDravikCalibrationBench.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

namespace R = nQRTL100::testing;
using nQSTAT100::tStatus2;
using nQVELRU_TEST::tDravikCalibrationBench;
using namespace nQVELRLP100;

// ---- The base ----------------------------------------------------------------------------------

class DravikBoardCalibrator : public nQVELRU_TEST::tStandInFixture {};

// The storage and the three managers may be null in these failing calls; what is tested is that a
// null library or a null model is refused by itself. The separate statuses keep one error from
// hiding the next result.
TEST_F(DravikBoardCalibrator, InitializeNeedsALibraryAndAModelAndListsTheInputs) {
    tDravikCalibrationBench bench("PXIe-Z866");
    tDravikBoardCalibrator calibrator;
    EXPECT_EQ(calibrator.getReferenceValue(), 0.0f);
    tStatus2 noLibrary, noModel, status;
    calibrator.initialize(nullptr, nullptr, nullptr, nullptr, nullptr, &bench.model, noLibrary);
    EXPECT_EQ(noLibrary.code, -200157);
    EXPECT_EQ(noLibrary.getLine(), tDravikBoardCalibrator::kMissingPartLine);
    calibrator.initialize(nullptr, nullptr, nullptr, nullptr, bench.library.get(), nullptr,
                          noModel);
    EXPECT_EQ(noModel.code, -200157);
    calibrator.initialize(&bench.storage, bench.ai.get(), bench.ao.get(), bench.pwm.get(),
                          bench.library.get(), &bench.model, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(calibrator.getChannels(), (std::vector<uint32_t>{0, 1, 2, 3}));
    // Initializing the calibrator also sets up the library it is given: this test makes no
    // initializeLibrary call of its own.
    EXPECT_EQ(bench.library->getChannelCount(), 4u);
    // Its temperature is the library's; nothing over an error.
    tStatus2 failed;
    // Puts an error into the status by hand. A method called with it must return 0 without
    // starting an acquisition, which the empty list of readings proves.
    failed._allocateImplementationObject(-7, "t", "t", 1, nullptr);
    EXPECT_EQ(calibrator.measureTemperature(failed), 0.0f);
    EXPECT_TRUE(bench.fakeAI->readings().empty());
    calibrator.measureTemperature(status);
    // at() throws if no acquisition was made, where an index would read past the end of the list.
    EXPECT_EQ(bench.fakeAI->readings().at(0).source, 264u);
}

TEST_F(DravikBoardCalibrator, InitializeHoldsUpUnderAllocationFailure) {
    tDravikCalibrationBench bench("PCI-Z890");
    const auto report =
        nQVELRU_TEST::sweepAllocationFailures("tIsolatedDravikOstrelBoardCalibrator", [&] {
            // The status, library and calibrator are made anew in each run, so a failed
            // initialization leaves nothing behind for the next one. The calibrator is declared
            // after the library it uses and is therefore destroyed before it.
            tStatus2 status;
            tDravikSWCalibrationLib library;
            tIsolatedDravikOstrelBoardCalibrator calibrator;
            calibrator.initialize(&bench.storage, bench.ai.get(), bench.ao.get(), bench.pwm.get(),
                                  &library, &bench.model, status);
            return status.code;
        });
    // Guards against an empty pass: without a failed allocation the sweep would have tested
    // nothing.
    EXPECT_GT(report.globalFailures, 0u);
}

TEST_F(DravikBoardCalibrator, APolynomialInCodesBecomesOneInVolts) {
    tCubicPolynomial volts{};
    tStatus2 status;
    // The pair is offset first, then gain. Volts are offset + gain * P(code), so the four
    // coefficients are multiplied by 3e-4 and the offset goes into the constant term alone: 2 *
    // 3e-4 + 0.01 = 0.0106.
    tDravikBoardCalibrator::scalePolynomialToVolts({2, 1, 1e-6, 1e-12}, {0.01, 3e-4}, volts,
                                                   status);
    EXPECT_DOUBLE_EQ(volts[0], 2 * 3e-4 + 0.01);
    EXPECT_DOUBLE_EQ(volts[1], 3e-4);
    EXPECT_DOUBLE_EQ(volts[2], 3e-10);
    EXPECT_DOUBLE_EQ(volts[3], 3e-16);
}

// ---- The two boards ----------------------------------------------------------------------------

struct tPWM {
    // Frequency in Hz and duty in percent, as registerOf reads them.
    double frequency, duty;
};
// (source, configuration, range, samples per channel)
using tAcquisition = std::tuple<uint32_t, uint32_t, const tScaledRange*, uint32_t>;

// What one board is expected to do during a self-calibration. The output acquisitions are kept
// apart from those of the inputs, so that a board without analog outputs can be compared with the
// input list alone.
struct tBoardCase {
    const char* model;
    const char* calibratorClass;
    uint32_t aoChannels;
    // Scans for each of the three readings that measure the reference during an adjustment.
    uint32_t referenceSamples;
    std::vector<tPWM> (*pwm)();
    std::vector<tAcquisition> (*acquisitions)();
    std::vector<tAcquisition> (*aoAcquisitions)();
};

// Acquisitions are compared as tuples, and so their ranges by address. Both the expected lists and
// acquisitionsOf have to use these pointers for equal ranges to count as equal.
const tScaledRange* const k10 = kRangeBipolar10V;
const tScaledRange* const k5 = kRangeBipolar5V;
const tScaledRange* const k2 = kRangeBipolar2V;
const tScaledRange* const k1 = kRangeBipolar1V;

void append(std::vector<tAcquisition>& list, tAcquisition a, size_t times = 1) {
    list.insert(list.end(), times, a);
}

// Duties in percent for the linearity stage, one reading each. They are symmetric about 50: the
// first and last, 3.45 and 96.55, add up to 100, as do the other pairs around the middle.
const double kDuties[29] = {3.45,  6.19,  9.02,  11.94, 14.95, 18.05, 21.24, 24.52, 27.89, 31.35,
                            34.9,  38.54, 42.27, 46.09, 50.0,  53.91, 57.73, 61.46, 65.1,  68.65,
                            72.11, 75.48, 78.76, 81.95, 85.05, 88.06, 90.98, 93.81, 96.55};

// Read this next to z890Acquisitions. After the 29 linearity duties, one setting at 11200 Hz
// serves two readings, the reference and the PWM zero. From then on, pairs of duties alternate
// with 30000 Hz at 50 %, where the plain zero of a range is taken.
std::vector<tPWM> z890PWM() {
    std::vector<tPWM> list;
    for (double duty : kDuties) list.push_back({8500, duty});
    for (tPWM p : {tPWM{11200, 50},
                   {30000, 50},
                   {8500, 90},
                   {8500, 10},
                   {22000, 70},
                   {22000, 30},
                   {30000, 50},
                   {30000, 58},
                   {30000, 42},
                   {30000, 50},
                   {35000, 54},
                   {35000, 46},
                   {30000, 50}})
        list.push_back(p);
    return list;
}

std::vector<tAcquisition> z890Acquisitions() {
    std::vector<tAcquisition> list;
    append(list, {272, 257, k10, 4706}, 29);
    append(list, {261, 272, k10, 3571});
    append(list, {257, 272, k10, 3571});
    append(list, {257, 257, k10, 5060});
    // Three readings for two duties: measuring the amplitude reads the first duty twice and drops
    // the first result. The pairs for the smaller ranges below have no such extra reading.
    append(list, {272, 257, k10, 4706}, 3);
    append(list, {272, 257, k5, 5093}, 2);
    append(list, {257, 257, k5, 5060});
    append(list, {272, 257, k2, 13333}, 2);
    append(list, {257, 257, k2, 5060});
    append(list, {272, 257, k1, 22857}, 2);
    append(list, {257, 257, k1, 5060});
    return list;
}

// The outputs are read together, so six acquisitions cover the four of them, followed by a short
// one on another source.
std::vector<tAcquisition> z890AOAcquisitions() {
    std::vector<tAcquisition> list;
    append(list, {332, 256, k10, 20000}, 6);
    append(list, {0, 8, k10, 2});
    return list;
}

// This board sweeps where the other uses two duties. The amplitude is measured twice, with 17
// duties each time: once on +-10 V for the +-5 V stage, and again on +-5 V for the +-2 V and +-1 V
// stages.
std::vector<tPWM> z866PWM() {
    std::vector<tPWM> list;
    for (double duty : kDuties) list.push_back({4000, duty});
    list.push_back({4000, 50});
    list.push_back({30000, 50});
    for (int d = 10; d <= 90; d += 5) list.push_back({4000, static_cast<double>(d)});
    for (int d = 30; d <= 70; d += 10) list.push_back({10000, static_cast<double>(d)});
    list.push_back({30000, 50});
    for (int d = 10; d <= 90; d += 5) list.push_back({4000, static_cast<double>(d)});
    for (tPWM p :
         {tPWM{20000, 90}, {20000, 10}, {30000, 50}, {40000, 67.5}, {40000, 32.5}, {30000, 50}})
        list.push_back(p);
    return list;
}

std::vector<tAcquisition> z866Acquisitions() {
    std::vector<tAcquisition> list;
    append(list, {272, 257, k10, 10000}, 29);
    append(list, {261, 272, k10, 10000});
    append(list, {257, 272, k10, 10000});
    append(list, {257, 257, k10, 10000});
    // Seventeen duties and the extra first reading; the same holds for the 18 on source 271 below.
    append(list, {272, 257, k10, 10000}, 18);
    append(list, {272, 257, k5, 8000}, 5);
    append(list, {257, 257, k5, 5000});
    append(list, {271, 257, k5, 10000}, 18);
    append(list, {271, 257, k2, 10000}, 2);
    append(list, {257, 257, k2, 5000});
    append(list, {271, 257, k1, 20000}, 2);
    append(list, {257, 257, k1, 5000});
    return list;
}

// Outputs are calibrated one at a time, so all thirteen readings of output 0 come before the first
// of output 1.
std::vector<tAcquisition> z866AOAcquisitions() {
    std::vector<tAcquisition> list;
    append(list, {300, 256, k10, 20000}, 13);
    append(list, {301, 256, k10, 20000}, 13);
    return list;
}

// The class name is compared with the one in the board's model record, from which open() creates
// the calibrator.
const tBoardCase kBoards[] = {
    {"PCI-Z890", "nQVELR100::tIsolatedDravikOstrelBoardCalibrator", 4, 3571, z890PWM,
     z890Acquisitions, z890AOAcquisitions},
    {"PXIe-Z866", "nQVELR100::tDravikOstrelBoardCalibrator", 2, 10000, z866PWM, z866Acquisitions,
     z866AOAcquisitions},
};

// The register the PWM gets for a setting.
uint32_t registerOf(const tPWM& p) {
    // Rounds the period to the nearest count: 40e6 / 8500 = 4705.88 becomes 4706.
    const auto period = static_cast<uint32_t>(40e6 / p.frequency + 0.5);
    // The high time is cut off, not rounded, so 90 % of 4706 = 4235.4 gives 4235. Rounding here
    // would put some expected registers one count off.
    const auto high = static_cast<uint32_t>(p.duty / 100.0 * period);
    // Low counts in the upper half, high counts in the lower. The low part is what remains of the
    // period, so the two add up to it exactly.
    return ((period - high) << 16) | high;
}

std::vector<tAcquisition> acquisitionsOf(const nQVELRU_TEST::tFakeAIRuntimeManager& ai) {
    std::vector<tAcquisition> list;
    for (const auto& r : ai.readings()) {
        // Stays null for a range that is none of the four, which then differs from every expected
        // tuple instead of passing unnoticed.
        const tScaledRange* range = nullptr;
        int32_t code = 0;
        for (const tScaledRange* known : {k10, k5, k2, k1})
            if (isEqualScaledRange(r.range, *known, code)) range = known;
        list.emplace_back(r.source, r.configuration, range, r.scans);
    }
    return list;
}

// Runs each test once per entry of kBoards. open() builds the bench and the board's calibrator, a
// test runs selfCalibrate or adjustToReference, and the outcome is compared with the board model
// by checkElements() and with the expected sequences by acquisitionsOf() and the recorded PWM
// values.
class BoardCalibrators : public nQVELRU_TEST::tStandInFixture,
                         public ::testing::WithParamInterface<tBoardCase> {
  protected:
    void SetUp() override {
        tStandInFixture::SetUp();
        open(nQVELRU_TEST::modelNamed(GetParam().model));
    }
    void TearDown() override {
        // The calibrator was initialized with pointers to parts of the bench, so it is released
        // first. open() keeps the same order.
        mCalibrator = {};
        mBench.reset();
        tStandInFixture::TearDown();
    }
    // The board's calibrator made by the class name in its model, on a fresh bench.
    void open(const tDeviceModelRecord& model, bool simulatedChain = false) {
        mCalibrator = {};
        mBench.reset();
        mBench = std::make_unique<tDravikCalibrationBench>(model, simulatedChain);
        ASSERT_EQ(mBench->status.code, 0);
        // Self-calibration takes the reference from storage, so the value must be there before it
        // runs. Storing the board's own voltage makes the resulting gains agree with the model.
        mBench->storeReferenceValue(static_cast<float>(mBench->board.referenceVolts));
        tStatus2 status;
        mCalibrator = tBaseMIOCalibrationManager::createBoardCalibrator<tDravikBoardCalibrator>(
            model.calibration->boardCalibrator, status);
        ASSERT_EQ(status.code, 0);
        ASSERT_NE(mCalibrator.get(), nullptr);
        mCalibrator->initialize(&mBench->storage, mBench->ai.get(), mBench->ao.get(),
                                mBench->pwm.get(), mBench->library.get(), &model, status);
        ASSERT_EQ(status.code, 0);
        // Forgets the calls made while opening, so the recorded PWM values begin with the
        // calibrator's first stage.
        R::clearRuntimeCalls();
    }

    // Every element inside its limits and near what the model gives; answers the count of
    // analog input and analog output elements.
    std::pair<size_t, size_t> checkElements() const {
        const tCalRanges* table = mBench->model.calibration->calibrationRanges;
        const auto& board = mBench->board;
        size_t ai = 0, ao = 0;
        // Walks over what was really written, so an element that was not written goes unnoticed
        // here. Callers must also check the returned counts.
        for (const auto& [key, value] : mBench->elements()) {
            const auto& [element, group, channel, rangeBytes, index] = key;
            SCOPED_TRACE(testing::Message() << "element " << element << " group " << group
                                            << " channel " << channel << " index " << index);
            if (group == 2) {
                ++ao;
                tStatus2 status;
                const auto* limits = tCalRanges::findById(table, 0, status)->values;
                if (element == 17) {
                    EXPECT_LT(value, limits->gainMaximum);
                    EXPECT_GT(value, limits->gainMinimum);
                    // Within 0.5 % of the board's true codes per volt. The offset below is allowed
                    // 3 codes.
                    EXPECT_NEAR(value, board.aoCodesPerVolt[channel],
                                board.aoCodesPerVolt[channel] * 5e-3);
                } else {
                    EXPECT_EQ(element, 18u);
                    EXPECT_NEAR(value, board.aoOffsetCodes[channel], 3.0);
                }
                continue;
            }
            EXPECT_EQ(group, 1u);
            ++ai;
            // Counted but not compared with the model: these are polynomial coefficients, not a
            // gain or an offset.
            if (index == 1) continue;  // the linearity polynomial
            const tScaledRange* range = nullptr;
            // The key holds the bytes of the range, so it is matched against the known ranges to
            // get back the limits and the full scale.
            for (const tScaledRange* known : {k10, k5, k2, k1})
                if (tDravikCalibrationBench::rangeBytes(*known) == rangeBytes) range = known;
            EXPECT_NE(range, nullptr);
            // EXPECT_NE does not end the loop body, so this keeps a null range from being
            // dereferenced below.
            if (range == nullptr) continue;
            tStatus2 status;
            const auto* limits = tCalRanges::findByRange(table, range, status)->values;
            const double half = tScaledValue::toDouble(range->maximum);
            // Volts per code for this channel. On +-10 V an ideal channel has 10 / 32768 =
            // 3.05e-4; one that reads 1 % too high needs a gain smaller by the same factor, hence
            // the division.
            const double gain = half / 32768 / board.gainError[channel];
            if (element == 17) {
                EXPECT_LT(value, limits->gainMaximum);
                EXPECT_GT(value, limits->gainMinimum);
                EXPECT_NEAR(value, gain, gain * 5e-3) << half;
            } else {
                EXPECT_EQ(element, 18u);
                EXPECT_LT(value, limits->offsetMaximum);
                EXPECT_GT(value, limits->offsetMinimum);
                // The offset cancels the codes the channel reads at zero, so it has the opposite
                // sign. The tolerance is 3 codes, expressed in volts of this range.
                EXPECT_NEAR(value, -board.offsetCodes[channel] * gain, 3 * gain) << half;
            }
        }
        return {ai, ao};
    }

    std::unique_ptr<tDravikCalibrationBench> mBench;
    nQVELX100::tBrokeredPtr<tDravikBoardCalibrator> mCalibrator;
};

TEST_P(BoardCalibrators, SelfCalibrationRunsTheBoardsStagesAndWritesEveryElementWithinLimits) {
    const auto& board = GetParam();
    EXPECT_STREQ(mBench->model.calibration->boardCalibrator, board.calibratorClass);
    tStatus2 status;
    mCalibrator->selfCalibrate(status);
    ASSERT_EQ(status.code, 0);
    EXPECT_FLOAT_EQ(mCalibrator->getReferenceValue(), 5.0f);
    const auto [ai, ao] = checkElements();
    // Four channels, each with four polynomial coefficients and a gain and an offset on four
    // ranges: 4 * (4 + 8) = 48.
    EXPECT_EQ(ai, 4u * (4 + 4 * 2));
    EXPECT_EQ(ao, board.aoChannels * 2);

    std::vector<uint32_t> expectedPWM;
    for (const tPWM& p : board.pwm()) expectedPWM.push_back(registerOf(p));
    expectedPWM.push_back(0);  // switched off before the outputs
    EXPECT_EQ(R::calPWMValues(mBench->device), expectedPWM);
    auto expected = board.acquisitions();
    // The outputs come last, after the PWM has been switched off, so their acquisitions follow the
    // whole input list.
    for (const auto& a : board.aoAcquisitions()) expected.push_back(a);
    EXPECT_EQ(acquisitionsOf(*mBench->fakeAI), expected);
    for (const auto& r : mBench->fakeAI->readings()) EXPECT_EQ(r.divisor, 83u);
}

TEST_P(BoardCalibrators, AdjustmentMeasuresTheReferenceAgainstTheExternalOne) {
    const auto& board = GetParam();
    // A value far from the true 5 V: if the adjustment used it, the gains would be off by a factor
    // of five and checkElements would fail.
    mBench->storeReferenceValue(1.0f);  // not read by an adjustment
    mBench->board.externalVolts = 7.5;
    // Called after the change to the board, so that the readings follow the new external voltage.
    mBench->useModel();
    tStatus2 status;
    mCalibrator->adjustToReference(7.5, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_NEAR(mCalibrator->getReferenceValue(), 5.0f, 2e-3f);
    const auto [ai, ao] = checkElements();
    EXPECT_EQ(ai, 48u);
    EXPECT_EQ(ao, board.aoChannels * 2);
    const auto list = acquisitionsOf(*mBench->fakeAI);
    const uint32_t n = board.referenceSamples;
    // The reference is measured after the 29 linearity readings and before the +-10 V stage, which
    // needs its value. The three are the internal reference, the zero and the external reference.
    EXPECT_EQ(std::vector<tAcquisition>(list.begin() + 29, list.begin() + 32),
              (std::vector<tAcquisition>{{261, 257, k10, n}, {257, 257, k10, n}, {0, 8, k10, n}}));
}

TEST_P(BoardCalibrators, AFailingStepWritesNothingMoreAndLeavesThePWMOn) {
    // The first reading after the +-10 V stage fails.
    mBench->fakeAI->failAcquisition(29 + 3 + 1, -201188);
    tStatus2 status;
    mCalibrator->selfCalibrate(status);
    EXPECT_EQ(status.code, -201188);
    // What was finished stays written: four polynomial coefficients for each of four channels, and
    // a gain and an offset each on +-10 V, 24 in total. There is no roll back.
    EXPECT_EQ(mBench->elements().size(), 4u * 4 + 4 * 2);
    EXPECT_EQ(mBench->fakeAI->readings().size(), 29u + 3 + 1);
    const auto pwm = R::calPWMValues(mBench->device);
    ASSERT_FALSE(pwm.empty());
    // Switching the PWM off belongs to the successful path, so after an error the register keeps
    // its last setting. A caller that needs it off has to see to that.
    EXPECT_NE(pwm.back(), 0u);
}

TEST_P(BoardCalibrators, ABoardWithoutAnalogOutputsCalibratesOnlyItsInputs) {
    tDeviceModelRecord withoutAO = nQVELRU_TEST::modelNamed(GetParam().model);
    withoutAO.analogOutput = nullptr;
    open(withoutAO);
    tStatus2 status;
    mCalibrator->selfCalibrate(status);
    ASSERT_EQ(status.code, 0);
    const auto [ai, ao] = checkElements();
    EXPECT_EQ(ai, 48u);
    EXPECT_EQ(ao, 0u);
    // The whole sequence is compared, so the input stages must be the same as on a board with
    // outputs and nothing may follow them.
    EXPECT_EQ(acquisitionsOf(*mBench->fakeAI), GetParam().acquisitions());
    // The PWM is switched off after the input stages even though no output stage comes next.
    EXPECT_EQ(R::calPWMValues(mBench->device).back(), 0u);
}

TEST_P(BoardCalibrators, WithoutItsLibraryNothingRuns) {
    // The calibrator was given a plain pointer to this library, yet it must notice that the
    // library is gone and report an error from both entry points before it touches the PWM or
    // starts an acquisition.
    mBench->library.reset();
    tStatus2 self, adjust;
    mCalibrator->selfCalibrate(self);
    mCalibrator->adjustToReference(7.5, adjust);
    EXPECT_EQ(self.code, -200157);
    EXPECT_EQ(adjust.code, -200157);
    EXPECT_TRUE(R::calPWMValues(mBench->device).empty());
    EXPECT_TRUE(mBench->fakeAI->readings().empty());
}

// ---- End to end, through the simulated AI chain -------------------------------------------------

TEST_P(BoardCalibrators, SelfCalibratesAndAdjustsEndToEndAgainstTheSimulatedBoard) {
    // Replaces the bench from SetUp with one that uses the simulated chain, so the codes pass
    // through it before the calibration sees them.
    open(nQVELRU_TEST::modelNamed(GetParam().model), true);
    tStatus2 status;
    mCalibrator->selfCalibrate(status);
    ASSERT_EQ(status.code, 0);
    EXPECT_FLOAT_EQ(mCalibrator->getReferenceValue(), 5.0f);
    auto [ai, ao] = checkElements();
    EXPECT_EQ(ai, 48u);
    EXPECT_EQ(ao, GetParam().aoChannels * 2);

    mBench->board.externalVolts = 7.5;
    mBench->useModel();
    // Runs on the calibrator that has just calibrated itself. The adjustment writes the same
    // elements again, so the counts below stay at 48 and two per output instead of doubling.
    mCalibrator->adjustToReference(7.5, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_NEAR(mCalibrator->getReferenceValue(), 5.0f, 2e-3f);
    std::tie(ai, ao) = checkElements();
    EXPECT_EQ(ai, 48u);
    EXPECT_EQ(ao, GetParam().aoChannels * 2);
    EXPECT_EQ(R::calPWMValues(mBench->device).back(), 0u);
}

INSTANTIATE_TEST_SUITE_P(NewerBoards, BoardCalibrators, ::testing::ValuesIn(kBoards),
                         [](const auto& info) {
                             std::string name = info.param.model;
                             // A test name may hold only letters, digits and underscores, so the
                             // dash is taken out: PCI-Z890 becomes PCIZ890.
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
}  // namespace nQVELR100

// The older board's simulated front end answers a run of samples exactly as it answers them
// one by one: directly, and as the signal model of the simulated AI chain.
#include "qexp/testing/tOlderBoardModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "qexp/testing.h"
#include "support/globalAllocationFailure.h"
#include "support/tStandInFixture.h"

namespace {

namespace X = nQEXP200::testing;
using M = X::tOlderBoardModel;

const nQOBJ100::tGUID& board() {
    static const nQOBJ100::tGUID device(
        {0x51, 0x76, 0x4f, 0x6c, 0x64, 0x65, 0x72, 0x42, 0x6f, 0x61, 0x72, 0x64, 0, 0, 0, 1});
    return device;
}

// Means where a cut could go wrong: integers, halves and their neighbours; means whose sum with
// a sample's dither lands on (or one step either side of) the integer above; both ends of both
// sample ranges and past them; values no reading should give; and a spread of ordinary ones.
std::vector<double> testedMeans() {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> means{0.0,      -0.0,    1e-300,  -1e-300, 0.5,      -0.5,
                              7.0,      -7.0,    32767.0, 32767.5, -32768.0, -32768.5,
                              -32769.0, 40000.0, 65534.5, 65535.0, 65535.99, 65536.0,
                              -1.0,     1e300,   -1e300,  inf,     -inf,     std::nan("")};
    for (uint64_t k : {0u, 1u, 2u, 17u, 999u, 38559u}) {
        const double spread = (k + 0.5) * 0.6180339887498949;
        const double towardsOne = 1.0 - (spread - std::floor(spread));
        for (double base : {-32768.0, -5.0, 0.0, 3.0, 1000.0, 32766.0, 65534.0}) {
            double mean = base + towardsOne;
            means.push_back(mean);
            for (int step = 0; step < 3; ++step) {
                means.push_back(mean = std::nextafter(mean, inf));
            }
            mean = base + towardsOne;
            for (int step = 0; step < 3; ++step) means.push_back(mean = std::nextafter(mean, -inf));
        }
    }
    for (int i = 0; i < 600; ++i) means.push_back(-33000.0 + i * 164.0123456789);
    return means;
}

TEST(tOlderBoardModel, ARunOfSamplesIsExactlyTheSamplesOneByOne) {
    struct tSpan {
        uint64_t first;
        uint32_t count;
    };
    // From the first scan, deep into an acquisition, across the last scan whose dither is
    // worked out in 32 bits, and far beyond it.
    const tSpan spans[] = {
        {0, 1200}, {38000, 100}, {(uint64_t{1} << 31) - 4, 8}, {uint64_t{1} << 40, 8}};
    for (const double mean : testedMeans())
        for (const bool isSigned : {true, false})
            for (const tSpan& span : spans) {
                std::vector<int64_t> codes(span.count, -1);
                M::samples(mean, span.first, span.count, isSigned, codes.data());
                for (uint32_t i = 0; i < span.count; ++i)
                    if (codes[i] != M::sample(mean, span.first + i, isSigned)) {
                        ADD_FAILURE()
                            << "mean " << mean << (isSigned ? " signed" : " unsigned") << ", scan "
                            << span.first + i << ": " << codes[i] << " instead of "
                            << M::sample(mean, span.first + i, isSigned);
                        break;
                    }
            }
}

// The signal model asked by runs, as the chain asks it, against the same model asked sample by
// sample, over acquisitions between which the board changes.
class OlderBoardSignal : public nQVELRU_TEST::tStandInFixture {
  protected:
    static X::tAISampleRequest request(uint32_t position, uint32_t scan, bool isSigned) {
        // Position 0 reads the calibration source, 1 the external input, 2 an output's loop-back.
        static const int32_t kInputs[3][2] = {{261, 257}, {0, 8}, {301, 256}};
        X::tAISampleRequest r;
        r.device = board();
        r.position = position;
        r.scan = scan;
        r.positiveInput = kInputs[position][0];
        r.negativeInput = kInputs[position][1];
        r.channelIndex = position;
        r.filterIndex = position;
        r.rangeMaximum = position == 2 ? 5.0 : 10.0;
        r.rangeMinimum = isSigned ? -r.rangeMaximum : 0.0;
        r.isSigned = isSigned;
        return r;
    }
    // One acquisition of `scans` scans of the three entries, in runs of at most `run` scans,
    // then (from `late` on, when given) a last run deep into the acquisition: the codes by
    // runs and sample by sample, entry by entry.
    void compare(uint32_t scans, uint32_t run, bool isSigned, uint32_t late = 0) {
        std::vector<int64_t> byRuns[3];
        std::vector<int64_t> bySamples[3];
        for (uint32_t k = 0; k < scans; k += run)
            for (uint32_t p = 0; p < 3; ++p) {
                std::vector<int64_t> codes(std::min(run, scans - k));
                mRuns.run()(request(p, k, isSigned), static_cast<uint32_t>(codes.size()),
                            codes.data());
                byRuns[p].insert(byRuns[p].end(), codes.begin(), codes.end());
            }
        for (uint32_t k = 0; k < scans; ++k)
            for (uint32_t p = 0; p < 3; ++p)
                bySamples[p].push_back(mSamples(request(p, k, isSigned)));
        if (late != 0)
            for (uint32_t p = 0; p < 3; ++p) {
                std::vector<int64_t> codes(24);
                mRuns.run()(request(p, late, isSigned), 24, codes.data());
                byRuns[p].insert(byRuns[p].end(), codes.begin(), codes.end());
                for (uint32_t k = late; k < late + 24; ++k)
                    bySamples[p].push_back(mSamples(request(p, k, isSigned)));
            }
        for (uint32_t p = 0; p < 3; ++p) {
            EXPECT_EQ(byRuns[p], bySamples[p]) << "entry " << p;
            // The entries read something other than one repeated code.
            EXPECT_NE(*std::min_element(byRuns[p].begin(), byRuns[p].end()),
                      *std::max_element(byRuns[p].begin(), byRuns[p].end()))
                << "entry " << p;
        }
    }

    M mModel{board(), 12, 12, ""};
    X::tAISignalModel mSamples = mModel.signalModel();
    X::tAISignalModel mRuns = mModel.signalModel();
};

TEST_F(OlderBoardSignal, RunsAnswerWhatTheSamplesAnswerAsTheBoardChanges) {
    ASSERT_TRUE(mRuns.run());
    mModel.offsets = {3.37, -2.71, 9.13, 0, 0, 0, 0, 0};
    compare(1200, 500, true, (1u << 20) - 8);
    // A later acquisition sees the board's new errors.
    mModel.offsets[0] += 0.61;
    mModel.offsets[1] -= 0.29;
    mModel.externalVolts = 2.5;
    compare(900, 512, true);
    // An acquisition on unipolar ranges, whose means lie where the signed ones did.
    compare(700, 333, false);
}

TEST_F(OlderBoardSignal, ARunWithoutRoomForItsDithersAnswersTheSameCodes) {
    compare(600, 600, true);
    // The next run needs the dithers of later scans: the storage for them cannot be had.
    std::vector<int64_t> codes(64);
    {
        nQVELRU_TEST::tFailNthGlobalAllocation failing(1);
        mRuns.run()(request(1, 5000, true), 64, codes.data());
        EXPECT_FALSE(nQVELRU_TEST::isGlobalAllocationFailurePending());
    }
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(codes[i], mSamples(request(1, 5000 + i, true))) << "scan " << 5000 + i;
    // And once there is room again, they are kept again.
    compare(700, 350, true);
}

}  // namespace

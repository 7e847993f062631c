/*
 * Checks how the manager sizes, reuses and averages its sample buffer, using a subclass whose
 * acquisition is a plain memory copy. Data flows from the samples vector through acquire() into
 * the buffer, and convertSamples() turns it into one average per channel. The data width has to be
 * set before configure(), because the byte size is channels times scans times width. One status
 * object runs through the calls, and an error already in it stops the acquisition and turns the
 * results into zeros.
 */
#include "qmior/cal/managers/tBufferManagedAIRuntimeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "qmior/status.h"
#include "support/tStandInFixture.h"

namespace nQVELR100 {
namespace {

using nQSTAT100::tStatus2;
using B = tBufferManagedAIRuntimeManager;

// The buffer part alone: configuring sizes the buffer, acquiring copies the samples a test
// gives into it.
class tBufferOnly final : public tBufferManagedAIRuntimeManager {
  public:
    std::vector<uint8_t> samples;
    uint32_t acquisitions = 0;

    void configure(uint32_t channels, uint32_t scans, const tScaledRange* range, tStatus2& status) {
        _configureBuffer(channels, scans, range, status);
    }
    // Counts only calls that arrive without an error, so a test can prove that nothing was
    // acquired. The copy is cut to the buffer's capacity, and the configured scan count is
    // returned however few samples were given.
    uint32_t acquire(uint8_t* destination, tStatus2& status) override {
        if (status.code < 0) return 0;
        ++acquisitions;
        const size_t n = std::min<size_t>(samples.size(), getBufferCapacity());
        // An empty vector may give a null data pointer, which memcpy must not get even for zero
        // bytes.
        if (n != 0) std::memcpy(destination, samples.data(), n);
        return getScans();
    }
    void open(tStatus2&) override {}
    void readSamples(uint32_t, uint32_t, const tScaledRange*, uint32_t, uint32_t, uint32_t,
                     const std::vector<uint32_t>&, tStatus2&, uint32_t, uint32_t) override {}
    void readSample(uint32_t, uint32_t, const tScaledRange*, uint32_t, uint32_t, uint32_t,
                    tStatus2&, uint32_t, uint32_t, uint32_t) override {}
    void close(tStatus2&) override {}
    void sendADCControl4102(tStatus2&) override {}
};

// The bytes keep the machine's own order, as the buffer is later read back as whole integers.
template <class T>
std::vector<uint8_t> bytesOf(std::initializer_list<T> values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

// The lower limit decides the sign: -10 makes the samples signed, 0 makes them unsigned.
const tScaledRange kBipolar = {{-10, 0, 1}, {10, 0, 1}};
const tScaledRange kUnipolar = {{0, 0, 1}, {10, 0, 1}};

class AISampleBuffer : public nQVELRU_TEST::tStandInFixture {
  protected:
    tBufferOnly mManager;
    tStatus2 mStatus;
};

TEST_F(AISampleBuffer, ALargeEnoughBufferServesAgain) {
    mManager.setDataWidth(2, mStatus);
    mManager.configure(1, 1000, &kBipolar, mStatus);
    ASSERT_EQ(mStatus.code, 0);
    EXPECT_EQ(mManager.getBufferCapacity(), 2000u);
    uint8_t* first = nullptr;
    mManager.getSampleBuffer(first, mStatus);
    // 500 scans of 2 bytes need only 1000 bytes, so the 2000 already held stay, at the same
    // address.
    mManager.configure(1, 500, &kBipolar, mStatus);
    uint8_t* second = nullptr;
    mManager.getSampleBuffer(second, mStatus);
    EXPECT_EQ(second, first);
    EXPECT_EQ(mManager.getBufferCapacity(), 2000u);
    EXPECT_EQ(mManager.getScans(), 500u);
    // 2 channels x 1500 scans x 2 bytes = 6000, more than is held, so the buffer has to grow.
    mManager.configure(2, 1500, &kBipolar, mStatus);
    EXPECT_EQ(mManager.getBufferCapacity(), 6000u);
    EXPECT_EQ(mManager.getChannelCount(mStatus), 2u);
    EXPECT_EQ(mStatus.code, 0);
}

TEST_F(AISampleBuffer, ASizeBeyond32BitsIsRefused) {
    mManager.setDataWidth(4, mStatus);
    // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits even before the width of 4 is applied.
    mManager.configure(65536, 65536, &kBipolar, mStatus);
    EXPECT_EQ(mStatus.code, -50175);
    EXPECT_EQ(mStatus.getLine(), B::kBufferTooLargeLine);
    EXPECT_EQ(mManager.getBufferCapacity(), 0u);
}

TEST_F(AISampleBuffer, AveragesReadSamplesByWidthAndSign) {
    // Channel 0 takes the first and third sample, channel 1 the others. Signed, (-2 + 4) / 2 = 1;
    // as unsigned 16-bit, -2 reads as 65534 and (65534 + 4) / 2 = 32769. In the last case the sum
    // is 4294967298, which would wrap in a 32-bit total.
    const struct {
        const char* name;
        uint32_t width;
        const tScaledRange* range;
        std::vector<uint8_t> samples;  // two channels, interleaved, two scans
        double average0;
        double average1;
    } cases[] = {
        {"16-bit signed", 2, &kBipolar, bytesOf<int16_t>({-2, 100, 4, 300}), 1.0, 200.0},
        {"16-bit unsigned", 2, &kUnipolar, bytesOf<int16_t>({-2, 100, 4, 300}), 32769.0, 200.0},
        {"32-bit signed", 4, &kBipolar, bytesOf<int32_t>({-70000, 1, 70002, 3}), 1.0, 2.0},
        {"32-bit unsigned", 4, &kUnipolar, bytesOf<int32_t>({-2, 1, 4, 3}), 2147483649.0, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tBufferOnly manager;
        tStatus2 status;
        manager.setDataWidth(c.width, status);
        manager.configure(2, 2, c.range, status);
        manager.samples = c.samples;
        double averages[2] = {-1, -1};
        manager.convertSamples(averages, status);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(averages[0], c.average0);
        EXPECT_EQ(averages[1], c.average1);
        EXPECT_EQ(manager.isSigned(), c.range == &kBipolar);
    }
}

TEST_F(AISampleBuffer, WithAnErrorEveryAverageIsZeroAndNothingIsAcquired) {
    mManager.setDataWidth(2, mStatus);
    mManager.configure(2, 2, &kBipolar, mStatus);
    mManager.samples = bytesOf<int16_t>({5, 5, 5, 5});
    setError(mStatus, -200010, "test", 1);
    double averages[2] = {-1, -1};
    mManager.convertSamples(averages, mStatus);
    EXPECT_EQ(averages[0], 0.0);
    EXPECT_EQ(averages[1], 0.0);
    EXPECT_EQ(mManager.acquisitions, 0u);
    // The getters also answer 0 under an error, although 2 was configured for both.
    EXPECT_EQ(mManager.getDataWidth(mStatus), 0u);
    EXPECT_EQ(mManager.getChannelCount(mStatus), 0u);
}

TEST_F(AISampleBuffer, AWidthTheBufferCannotHoldIsRefusedNotReadPast) {
    // Width 1 sizes one byte a sample; the averages would read four.
    mManager.setDataWidth(1, mStatus);
    mManager.configure(1, 4, &kBipolar, mStatus);
    double average = -1;
    mManager.convertSamples(&average, mStatus);
    EXPECT_EQ(mStatus.code, -50175);
    EXPECT_EQ(mStatus.getLine(), B::kBufferShortLine);
    // The output is still written on refusal, so the caller doesn't keep the initial -1.
    EXPECT_EQ(average, 0.0);
}

}  // namespace
}  // namespace nQVELR100

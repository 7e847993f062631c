// An AI calibration runtime that answers every acquisition from the stand-in's signal model
// (nQEXP200::testing::aiSignalModel), for tests of what reads through the interface before the
// simulated chain stands behind it. It journals each configuration and can fail on request.
#pragma once
#include <cstdint>
#include <vector>

#include "qexp/testing.h"
#include "qmior/cal/managers/iAIRuntimeManager.h"
#include "qobj/tGUID.h"

namespace nQVELRU_TEST {

class tFakeAIRuntimeManager : public nQVELR100::iAIRuntimeManager {
  public:
    struct tReading {
        uint32_t source = 0;
        uint32_t configuration = 0;
        nQVELR100::tScaledRange range{};
        uint32_t setting = 0;
        uint32_t divisor = 0;
        uint32_t scans = 0;
        std::vector<uint32_t> channels;
        uint32_t setting2 = 0;
        uint32_t setting3 = 0;
    };

    explicit tFakeAIRuntimeManager(const nQOBJ100::tGUID& device) : mDevice(device) {}

    void open(nQSTAT100::tStatus2&) override {}
    void readSamples(uint32_t source, uint32_t configuration, const nQVELR100::tScaledRange* range,
                     uint32_t setting, uint32_t divisor, uint32_t scans,
                     const std::vector<uint32_t>& channels, nQSTAT100::tStatus2& status,
                     uint32_t setting2, uint32_t setting3) override;
    void readSample(uint32_t, uint32_t, const nQVELR100::tScaledRange*, uint32_t, uint32_t,
                    uint32_t, nQSTAT100::tStatus2&, uint32_t, uint32_t, uint32_t) override {}
    // 16-bit samples, interleaved by channel.
    uint32_t acquire(uint8_t* destination, nQSTAT100::tStatus2& status) override;
    void convertSamples(double*, nQSTAT100::tStatus2&) override {}
    void close(nQSTAT100::tStatus2&) override {}
    void setDataWidth(uint32_t, nQSTAT100::tStatus2&) override {}
    uint32_t getDataWidth(nQSTAT100::tStatus2&) override { return 2; }
    void getSampleBuffer(uint8_t*& buffer, nQSTAT100::tStatus2&) override { buffer = nullptr; }
    void sendADCControl4102(nQSTAT100::tStatus2&) override {}
    // It averages nothing.
    uint32_t getChannelCount(nQSTAT100::tStatus2&) override { return 0; }

    const std::vector<tReading>& readings() const { return mReadings; }
    uint32_t acquisitions() const { return mAcquisitions; }
    // The n-th acquisition from now on (1 = the next) fails with the code.
    void failAcquisition(uint32_t nth, int32_t code) {
        mFailAt = mAcquisitions + nth;
        mFailCode = code;
    }

  private:
    nQOBJ100::tGUID mDevice;
    std::vector<tReading> mReadings;
    uint32_t mAcquisitions = 0;
    uint32_t mFailAt = 0;
    int32_t mFailCode = 0;
};

}  // namespace nQVELRU_TEST

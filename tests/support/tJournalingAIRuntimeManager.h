// An AI calibration runtime for tests of the calibrators and their readers: it keeps every
// configuration and acquisition in a journal stamped like the stand-ins' journals, and
// answers what a test's function gives per channel (samples dithered around that mean).
// Beside it, an AO runtime that journals every call before handing it on.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "qmior/cal/aoRefactor/iAORuntimeManager.h"
#include "qmior/cal/managers/iAIRuntimeManager.h"
#include "support/tOlderBoardModel.h"

namespace nQVELRU_TEST {

struct tAIConfiguration {
    bool multiChannel = false;
    uint32_t source = 0;
    uint32_t configuration = 0;
    nQVELR100::tScaledRange range{};
    uint32_t setting = 0;
    uint32_t divisor = 0;
    uint32_t scans = 0;
    std::vector<uint32_t> channels;  // the one channel of a single-channel configuration
    uint32_t setting2 = 0;
    uint32_t setting3 = 0;
};

struct tAIEvent {
    enum tKind { kOpen, kConfigure, kAcquire, kConvert, kClose };
    uint64_t stamp = 0;
    tKind kind = kOpen;
    tAIConfiguration configuration;  // the one in force
};

class tJournalingAIRuntimeManager : public nQVELR100::iAIRuntimeManager {
  public:
    // The mean code of one channel under a configuration.
    using tMean = std::function<double(const tAIConfiguration&, uint32_t channel)>;

    tJournalingAIRuntimeManager() = default;
    // Answers what the board model reads.
    explicit tJournalingAIRuntimeManager(const tOlderBoardModel& board);

    void open(nQSTAT100::tStatus2& status) override;
    void readSamples(uint32_t source, uint32_t configuration, const nQVELR100::tScaledRange* range,
                     uint32_t setting, uint32_t divisor, uint32_t scans,
                     const std::vector<uint32_t>& channels, nQSTAT100::tStatus2& status,
                     uint32_t setting2, uint32_t setting3) override;
    void readSample(uint32_t source, uint32_t configuration, const nQVELR100::tScaledRange* range,
                    uint32_t setting, uint32_t divisor, uint32_t scans, nQSTAT100::tStatus2& status,
                    uint32_t setting2, uint32_t channel, uint32_t setting3) override;
    uint32_t acquire(uint8_t* destination, nQSTAT100::tStatus2& status) override;
    void convertSamples(double* results, nQSTAT100::tStatus2& status) override;
    void close(nQSTAT100::tStatus2& status) override;
    void setDataWidth(uint32_t, nQSTAT100::tStatus2&) override {}
    uint32_t getDataWidth(nQSTAT100::tStatus2& status) override { return status.code < 0 ? 0 : 2; }
    void getSampleBuffer(uint8_t*& buffer, nQSTAT100::tStatus2&) override { buffer = nullptr; }
    void sendADCControl4102(nQSTAT100::tStatus2&) override {}
    uint32_t getChannelCount(nQSTAT100::tStatus2& status) override {
        return status.code < 0 ? 0 : static_cast<uint32_t>(mCurrent.channels.size());
    }

    const std::vector<tAIEvent>& journal() const { return mJournal; }
    std::vector<tAIEvent> events(tAIEvent::tKind kind) const;
    // The nth operation of the kind from now on (1 = the next) fails with the code.
    void failNth(tAIEvent::tKind kind, uint64_t nth, int32_t code);

    tMean mean;  // 0 for every channel when empty

  private:
    bool _record(tAIEvent::tKind kind, nQSTAT100::tStatus2& status);
    double _mean(uint32_t channel) const { return mean ? mean(mCurrent, channel) : 0.0; }

    tAIConfiguration mCurrent;
    std::vector<tAIEvent> mJournal;
    tAIEvent::tKind mFailKind = tAIEvent::kOpen;
    uint64_t mFailCountdown = 0;
    int32_t mFailCode = 0;
};

struct tAOEvent {
    enum tKind { kConfigure, kWrite, kClose };
    uint64_t stamp = 0;
    tKind kind = kConfigure;
    uint32_t channel = 0;
    int32_t field3 = 0;
    uint16_t code = 0;
};

class tRecordingAORuntimeManager : public nQVELR100::iAORuntimeManager {
  public:
    // Hands every call on to the runtime, when there is one.
    explicit tRecordingAORuntimeManager(nQVELR100::iAORuntimeManager* next = nullptr)
        : mNext(next) {}
    void configureChannel(uint32_t channel, int32_t field2, int32_t field3, int32_t field4,
                          int32_t field5, uint32_t unused, nQSTAT100::tStatus2& status) override;
    void writeCode(uint32_t channel, uint16_t code, nQSTAT100::tStatus2& status) override;
    void close(nQSTAT100::tStatus2& status) override;
    const std::vector<tAOEvent>& journal() const { return mJournal; }

  private:
    nQVELR100::iAORuntimeManager* mNext;
    std::vector<tAOEvent> mJournal;
};

}  // namespace nQVELRU_TEST

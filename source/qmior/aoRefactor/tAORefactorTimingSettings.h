// Settings of the analog output timing part: update clock, its timebase and divisor, start
// and pause conditions of one analog output task.
#pragma once
#include <cstdint>
#include <vector>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELR100 {

class tAORefactorTimingSettings : public tSettingsFrame<tAORefactorTimingSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tAORefactorTimingSettings";

    // The fixed-layout record the timing supervisor reads; entries in stream order. The
    // comments say what the AO experts put there where that is known.
    struct tTimingRecord {
        tTimingRecord() = default;
        tTimingRecord(const tTimingRecord& other) { *this = other; }
        tTimingRecord& operator=(const tTimingRecord& other);
        ~tTimingRecord() = default;

        // A list without storage is -50352 before anything is written or read.
        void write(nQOBJ100::iObjectWriter& writer, int32_t& status) const;
        void read(nQOBJ100::iObjectReader& reader, int32_t& status);

        uint32_t sampleClockDivisor = 0;        // 1: attribute 6379
        uint32_t lastSegmentSamples = 0;        // 2
        uint32_t segmentSamples = 0;            // 3
        uint32_t segmentCount = 0;              // 4
        int32_t notFinite = 0;                  // 5: 0 for a finite sample mode
        int32_t noStartTriggerA = 1;            // 6
        int32_t noStartTriggerB = 1;            // 7
        int32_t startTriggerC = 0;              // 8
        int32_t timingCommitted = 1;            // 9
        int32_t startTriggerD = 0;              // 10
        uint32_t startTriggerVerification = 2;  // 11
        int32_t hardwareTimedA = 0;             // 12
        int32_t hardwareTimedB = 0;             // 13
        int32_t outputBufferNotEmpty = 0;       // 14
        uint32_t buffered = 1;                  // 15
        int32_t requestCondition = 0;           // 16
        uint32_t attribute6202Value = 0;        // 17
        std::vector<uint32_t> dacIndexes;       // 18
        uint32_t constant19 = 1;                // 19
        uint32_t constant20 = 0;                // 20
        uint32_t onBoardMemorySized = 0;        // 21
        uint32_t onBoardBufferSize = 0;         // 22
        uint64_t onBoardDataBytes = 0;          // 23, written whole
        uint32_t halfMemoryTransferBytes = 0;   // 24
        // Set when the list could not get storage; it stays set.
        bool dacIndexesAllocationFailed = false;
    };

    tAORefactorTimingSettings() = default;
    tAORefactorTimingSettings& operator=(const tAORefactorTimingSettings& other);
    ~tAORefactorTimingSettings() override;

    // A list without storage is -50352 first.
    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // The record, the identifier, words A to C, then the base part.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    tTimingRecord record;
    nQRTL100::tGeneralIdentifier identifier;
    uint32_t wordA = 0;
    uint32_t wordB = 0;  // 1 when the device's property 0x58C00025 reads non-zero
    uint32_t wordC = 0;
};

}  // namespace nQVELR100

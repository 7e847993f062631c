// The sample buffer of an AI calibration runtime: sized for the configured acquisition,
// reused while it is large enough, and averaged per channel.
#pragma once
#include <cstdint>
#include <memory>

#include "qmior/cal/managers/iAIRuntimeManager.h"

namespace nQVELR100 {

class tBufferManagedAIRuntimeManager : public iAIRuntimeManager {
  public:
    static constexpr const char* kSourceFile = "qmior/cal/managers/tAIRuntimeManager";
    static constexpr uint32_t kBufferTooLargeLine = 820;
    static constexpr uint32_t kBufferStorageLine = 826;
    static constexpr uint32_t kBufferShortLine = 858;

    // Acquires into the own buffer, then each channel's average over the configured scans:
    // samples c, c + channels, ... read by data width (2: 16-bit, else 32-bit) and the signed
    // flag. 0.0 for every channel with an error in the status.
    void convertSamples(double* results, nQSTAT100::tStatus2& status) override;
    void setDataWidth(uint32_t bytesPerSample, nQSTAT100::tStatus2& status) override;
    uint32_t getDataWidth(nQSTAT100::tStatus2& status) override;
    void getSampleBuffer(uint8_t*& buffer, nQSTAT100::tStatus2& status) override;
    uint32_t getChannelCount(nQSTAT100::tStatus2& status) override {
        return status.code < 0 ? 0 : mChannels;
    }

    uint32_t getScans() const { return mScans; }
    uint32_t getChannelCount() const { return mChannels; }
    uint32_t getBufferCapacity() const { return mCapacity; }
    bool isSigned() const { return mSigned != 0; }

  protected:
    tBufferManagedAIRuntimeManager() = default;

    // The bytes one acquisition writes into its destination; 0 when not known.
    virtual uint64_t _bytesPerAcquisition() const { return 0; }

    // Data width x channels x scans bytes, computed in 64 bits: above 32 bits is -50175. A
    // buffer at least that large serves again. A range whose minimum lies below zero makes the
    // samples signed; a null range is the zero range.
    void _configureBuffer(uint32_t channels, uint32_t scans, const tScaledRange* range,
                          nQSTAT100::tStatus2& status);

  private:
    uint32_t mDataWidth = 0;
    uint32_t mScans = 0;
    uint32_t mChannels = 0;
    uint32_t mCapacity = 0;
    uint32_t mSigned = 0;
    std::unique_ptr<uint8_t[]> mBuffer;
};

}  // namespace nQVELR100

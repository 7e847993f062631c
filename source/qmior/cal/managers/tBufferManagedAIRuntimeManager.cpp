/*
 * Turns one acquisition into an average per channel, using a buffer this class owns. The data
 * width has to be set first, because _configureBuffer sizes the buffer from it and records the
 * channel count, scan count and signedness. convertSamples then has acquire fill that buffer and
 * decodes it with the recorded values. A configuration refused for its size leaves the previous
 * buffer and shape in place.
 */
#include "qmior/cal/managers/tBufferManagedAIRuntimeManager.h"

#include <cstring>
#include <new>

#include "qmior/status.h"

namespace nQVELR100 {

namespace {

constexpr int32_t kErrTooLarge = -50175;

// The index counts samples, not bytes: index 3 of a 16-bit type starts at byte 6. Copying the
// bytes avoids reading the buffer through a pointer of another type.
template <class T>
double sampleAt(const uint8_t* buffer, uint64_t index) {
    T value;
    std::memcpy(&value, buffer + index * sizeof(T), sizeof(T));
    return static_cast<double>(value);
}

}  // namespace

void tBufferManagedAIRuntimeManager::setDataWidth(uint32_t bytesPerSample,
                                                  nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mDataWidth = bytesPerSample;
}

uint32_t tBufferManagedAIRuntimeManager::getDataWidth(nQSTAT100::tStatus2& status) {
    return status.code < 0 ? 0 : mDataWidth;
}

void tBufferManagedAIRuntimeManager::getSampleBuffer(uint8_t*& buffer,
                                                     nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    buffer = mBuffer.get();
}

void tBufferManagedAIRuntimeManager::_configureBuffer(uint32_t channels, uint32_t scans,
                                                      const tScaledRange* range,
                                                      nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // This product may wrap; the division in the check below catches that case before the value is
    // used.
    const uint64_t bytes = uint64_t{mDataWidth} * channels * scans;
    const uint64_t product = uint64_t{channels} * scans;
    // channels x scans fits 64 bits; times a 32-bit width it may not.
    if ((mDataWidth != 0 && product > UINT64_MAX / mDataWidth) || bytes > UINT32_MAX) {
        setError(status, kErrTooLarge, kSourceFile, kBufferTooLargeLine);
        return;
    }
    // With width 2, 4 channels and 100 scans need 800 bytes; a later 2 channels by 100 scans need
    // 400 and keep the 800-byte buffer.
    if (mBuffer == nullptr || mCapacity < bytes) {
        // The old buffer goes first, so the two never coexist, and the capacity drops to 0 with it
        // so that a failed allocation cannot leave it describing freed memory.
        mBuffer.reset();
        mCapacity = 0;
        try {
            mBuffer.reset(new uint8_t[bytes]());
        } catch (const std::bad_alloc&) {
            setError(status, kErrAllocationFailed, kSourceFile, kBufferStorageLine);
            return;
        }
        mCapacity = static_cast<uint32_t>(bytes);
    }
    mChannels = channels;
    mScans = scans;
    mSigned = range != nullptr && range->minimum.mantissa < 0 ? 1 : 0;
}

void tBufferManagedAIRuntimeManager::convertSamples(double* results, nQSTAT100::tStatus2& status) {
    if (results == nullptr) return;
    // Zeroed before any check, so each error return below leaves defined results.
    for (uint32_t c = 0; c < mChannels; ++c) results[c] = 0.0;
    if (status.code < 0) return;
    // A data width never set (or set too narrow) leaves a buffer smaller than what the
    // acquisition writes.
    if (_bytesPerAcquisition() > mCapacity) {
        setError(status, kErrTooLarge, kSourceFile, kBufferShortLine);
        return;
    }
    acquire(mBuffer.get(), status);
    if (status.code < 0) return;
    // A width other than 2 is read as 32-bit samples: the buffer must hold them.
    const uint64_t size = mDataWidth == 2 ? 2 : 4;
    // A width of 1 with 4 channels and 10 scans allocates 40 bytes, while decoding as 32-bit
    // samples would read 160.
    if (size * mChannels * mScans > mCapacity) {
        setError(status, kErrTooLarge, kSourceFile, kBufferShortLine);
        return;
    }
    // Locals only in the loop, which every sample passes.
    const uint8_t* buffer = mBuffer.get();
    const uint32_t channels = mChannels;
    const uint32_t scans = mScans;
    const bool signedSamples = mSigned != 0;
    for (uint32_t c = 0; c < channels; ++c) {
        double sum = 0.0;
        for (uint64_t k = 0; k < scans; ++k) {
            // Samples are interleaved by scan: with 3 channels, channel 1 of scan 2 is at 1 + 2 *
            // 3 = 7.
            const uint64_t index = c + k * channels;
            if (size == 2)
                sum += signedSamples ? sampleAt<int16_t>(buffer, index)
                                     : sampleAt<uint16_t>(buffer, index);
            else
                sum += signedSamples ? sampleAt<int32_t>(buffer, index)
                                     : sampleAt<uint32_t>(buffer, index);
        }
        results[c] = sum / scans;
    }
}

}  // namespace nQVELR100

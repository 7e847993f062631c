// The analog input runtime of a calibration: a finite acquisition of a few scans on one or
// more channels, answered as raw samples or per-channel averages.
#pragma once
#include <cstdint>
#include <vector>

#include "qmior/tScaledValue.h"
#include "qmior/tWatchedPtr.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

// Those who borrow a manager watch it, so that it may end first.
class iAIRuntimeManager : public nQVELX100::tWatchedTarget {
  public:
    virtual ~iAIRuntimeManager() = default;
    virtual void open(nQSTAT100::tStatus2& status) = 0;
    // The status is not the last argument of these two.
    virtual void readSamples(uint32_t source, uint32_t configuration, const tScaledRange* range,
                             uint32_t setting, uint32_t sampleClockDivisor, uint32_t scans,
                             const std::vector<uint32_t>& channels, nQSTAT100::tStatus2& status,
                             uint32_t setting2, uint32_t setting3) = 0;
    virtual void readSample(uint32_t source, uint32_t configuration, const tScaledRange* range,
                            uint32_t setting, uint32_t sampleClockDivisor, uint32_t scans,
                            nQSTAT100::tStatus2& status, uint32_t setting2, uint32_t channel,
                            uint32_t setting3) = 0;
    // The scans read into the destination.
    virtual uint32_t acquire(uint8_t* destination, nQSTAT100::tStatus2& status) = 0;
    // One average per configured channel into `results`.
    virtual void convertSamples(double* results, nQSTAT100::tStatus2& status) = 0;
    virtual void close(nQSTAT100::tStatus2& status) = 0;
    virtual void setDataWidth(uint32_t bytesPerSample, nQSTAT100::tStatus2& status) = 0;
    // 0 with an error in the status.
    virtual uint32_t getDataWidth(nQSTAT100::tStatus2& status) = 0;
    virtual void getSampleBuffer(uint8_t*& buffer, nQSTAT100::tStatus2& status) = 0;
    // Control 4102 to the ADC part.
    virtual void sendADCControl4102(nQSTAT100::tStatus2& status) = 0;
    // How many averages convertSamples writes: the channels of the configuration in force; 0
    // with an error in the status.
    virtual uint32_t getChannelCount(nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQVELR100

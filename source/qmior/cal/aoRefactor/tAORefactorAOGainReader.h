// Reads an analog output channel's gain through the AI loop-back: the difference of the AI
// readings of two codes written to the channel.
#pragma once
#include <cstdint>

#include "qmior/cal/aoRefactor/iInputReader.h"
#include "qmior/tScaledValue.h"

namespace nQVELR100 {

class iAIRuntimeManager;
class iAORuntimeManager;

class tAORefactorAOGainReader : public iInputReader {
  public:
    static constexpr const char* kSourceFile = "qmior/cal/aoRefactor/tAORefactorAOGainReader";
    static constexpr uint32_t kNotOfferedLine = 31;
    static constexpr uint32_t kNoManagerLine = 37;

    // The caller has configured the AI runtime for the loop-back of the channel, one channel.
    tAORefactorAOGainReader(iAIRuntimeManager* ai, iAORuntimeManager* ao, int32_t field3,
                            uint32_t channel, int32_t firstCode, int32_t secondCode,
                            const tScaledRange* range)
        : mAI(ai),
          mAO(ao),
          mField3(field3),
          mChannel(channel),
          mFirstCode(firstCode),
          mSecondCode(secondCode),
          mRange(range) {}

    // -50256: the reader answers one value.
    void readValues(uint32_t count, double* out, nQSTAT100::tStatus2& status) override;
    // The reading of the first code minus that of the second, each after the settling wait.
    double readGain(uint32_t argument, nQSTAT100::tStatus2& status) override;

    void setChannel(uint32_t channel) { mChannel = channel; }
    uint32_t getChannel() const { return mChannel; }

  private:
    iAIRuntimeManager* mAI;
    iAORuntimeManager* mAO;
    int32_t mField3;
    uint32_t mChannel;
    int32_t mFirstCode;
    int32_t mSecondCode;
    const tScaledRange* mRange;  // table data
};

}  // namespace nQVELR100

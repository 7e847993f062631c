// Reads the AI runtime as configured by the caller: the average of each channel.
#pragma once
#include <cstdint>

#include "qmior/cal/aoRefactor/iInputReader.h"

namespace nQVELR100 {

class iAIRuntimeManager;

class tAORefactorInputReader : public iInputReader {
  public:
    static constexpr const char* kSourceFile = "qmior/cal/aoRefactor/tAORefactorInputReader";
    static constexpr uint32_t kNoManagerLine = 22;
    static constexpr uint32_t kTooManyChannelsLine = 27;

    explicit tAORefactorInputReader(iAIRuntimeManager* ai) : mAI(ai) {}

    // One average per configured channel into out, which holds `count`; more configured
    // channels than that is -50150, with nothing written.
    void readValues(uint32_t count, double* out, nQSTAT100::tStatus2& status) override;
    // The average of a one-channel configuration.
    double readGain(uint32_t argument, nQSTAT100::tStatus2& status) override;

  private:
    iAIRuntimeManager* mAI;
};

}  // namespace nQVELR100

// Turns a board model's candidate input ranges into the ranges that apply to one AI channel:
// the candidates, less what the model's constraint records rule out for the channel's front-end
// configuration.
#pragma once
#include <cstdint>
#include <vector>

#include "qmiorlp/tDeviceModelRecord.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {

class tAIFrontEndIntervalConstraintAlgorithm {
  public:
    explicit tAIFrontEndIntervalConstraintAlgorithm(const tModelAIRangeSet* rangeSet)
        : mRangeSet(rangeSet) {}
    virtual ~tAIFrontEndIntervalConstraintAlgorithm() = default;

    // The configuration words C0 to C4 the records are matched against. The AI experts set
    // {4, channel number, channel number + 8, 5, 33}.
    void setConfiguration(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4) {
        mConfiguration[0] = c0;
        mConfiguration[1] = c1;
        mConfiguration[2] = c2;
        mConfiguration[3] = c3;
        mConfiguration[4] = c4;
    }

    // Fills the result in candidate order. An unknown record kind reports -50150 and the records
    // after it no longer apply; storage that cannot be had reports -50352.
    void apply(nQSTAT100::tStatus2& status);

    const std::vector<const tScaledRange*>& getResult() const { return mResult; }

  private:
    const tModelAIRangeSet* mRangeSet;
    uint32_t mConfiguration[5] = {0, 0, 0, 0, 0};
    std::vector<const tScaledRange*> mResult;
};

}  // namespace nQVELRLP100

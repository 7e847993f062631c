// Converts a value between a channel's user units and volts through the channel chain.
#pragma once
#include <cstdint>

#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

class iChannelExpertScaler : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    // The class a query for this interface names.
    static const nQOBJ100::tClass& getInterfaceClass();

    // The bound selector, mode and flags belong to the stages that take part; the direction
    // picks the stages and the order in which the chain is walked.
    virtual double scale(double value, uint32_t boundSelector, uint32_t direction, uint32_t mode,
                         uint32_t* flags, nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQEXP200

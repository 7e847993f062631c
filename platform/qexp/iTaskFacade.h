// The framework's task facade as the experts and their attributes see it.
#pragma once
#include <cstdint>

#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQRTL100 {
struct tControlOperation;
class iControlParameterBlock;
}  // namespace nQRTL100

namespace nQEXP200 {

class iTaskFacade : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    virtual uint32_t isTaskCommitted(nQSTAT100::tStatus2& status) = 0;
    // Non-zero while plain attribute changes are refused: a change then needs a committal
    // strategy that applies it to the committed task.
    virtual uint32_t isAttributeChangeRefused(nQSTAT100::tStatus2& status) = 0;
    // One control to a committed part of the task (the task's runtime's control); either block
    // may be null.
    virtual void executeControl(const nQRTL100::tControlOperation& operation,
                                nQRTL100::iControlParameterBlock* input,
                                nQRTL100::iControlParameterBlock* output,
                                nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQEXP200

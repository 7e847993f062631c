// The framework's request to wait for the next sample clock of a running task.
#pragma once
#include <cstdint>

#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

class iWaitForNextSampleClockExpert : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    // The class a query for this interface names.
    static const nQOBJ100::tClass& getInterfaceClass();

    // Waits at most the timeout in seconds (-1.0 or +infinity: no limit); the code flag is
    // taken from the status code that the wait leaves.
    virtual void waitForNextSampleClock(double timeoutSeconds, uint32_t* codeFlag,
                                        nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQEXP200

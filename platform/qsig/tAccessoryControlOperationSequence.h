// The control operations that sequence accessories around a task's commit, start, stop and
// uncommit.
#pragma once
#include <cstdint>

#include "qexp/iItemAdder.h"
#include "qrtl/tControlOperation.h"
#include "qsig/interfaces.h"
#include "qstat/tStatus2.h"

namespace nQSIG100 {

// Each add method passes exactly one operation to the adder unless the status is fatal, so a
// caller can check the order of phases from the operations alone.
class tAccessoryControlOperationSequence : public iAccessoryControlOperationSequence {
  public:
    using tAdder = nQEXP200::iItemAdder<nQRTL100::tControlOperation>;

    explicit tAccessoryControlOperationSequence(nQSTAT100::tStatus2& status);
    ~tAccessoryControlOperationSequence() override;

    // Call before reusing the object for a new sequence; otherwise numbering continues from the
    // previous one.
    void clear(nQSTAT100::tStatus2& status);
    void addTriggerRoutingCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status);
    void addScanningCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status);
    void addPreScanningStartOperations(tAdder& adder, nQSTAT100::tStatus2& status);
    void addScanningStartOperations(tAdder& adder, nQSTAT100::tStatus2& status);
    void addScanningStopOperations(tAdder& adder, nQSTAT100::tStatus2& status);
    void addPostScanningStopOperations(tAdder& adder, nQSTAT100::tStatus2& status);
    void addScanningUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status);
    void addTriggerRoutingUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status);

  private:
    // n must be unique to the calling method, as it is the only thing that tells the phases apart.
    void _mark(uint32_t n, tAdder& adder, nQSTAT100::tStatus2& status);
    // Shared by all add methods and incremented before use, so the first operation is numbered 1.
    uint32_t mCalls = 0;
};

}  // namespace nQSIG100

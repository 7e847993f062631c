// A runtime: the parts (primitives) of one host, built from settings by their supervisors,
// taken through reserve and commit, and driven by numbered controls.
#pragma once
#include <cstdint>
#include <string>

#include "qobj/tObject.h"
#include "qrtl/iControlParameterBlock.h"
#include "qrtl/iRuntimeSpecificationChangeList.h"
#include "qrtl/tControlOperation.h"
#include "qstat/tStatus2.h"

namespace nQRTL110 {

class iRuntime {
  public:
    // States answered by getState.
    static constexpr uint32_t kCreated = 1;    // after creation or unreserve
    static constexpr uint32_t kReserved = 2;   // after reserve or uncommit
    static constexpr uint32_t kCommitted = 4;  // after commit

    virtual ~iRuntime() = default;
    // The supervisor object of a part of this runtime, or null.
    virtual nQOBJ100::tObject* getPrimitiveSupervisor(uint32_t primitiveID,
                                                      nQSTAT100::tStatus2& status) = 0;
    virtual void applyChanges(nQRTL100::iRuntimeSpecificationChangeList& changes,
                              nQSTAT100::tStatus2& status) = 0;
    virtual void reserve(nQSTAT100::tStatus2& status) = 0;
    virtual void commit(nQSTAT100::tStatus2& status) = 0;
    virtual void uncommit(nQSTAT100::tStatus2& status) = 0;
    virtual void unreserve(nQSTAT100::tStatus2& status) = 0;
    // A null block stands for "none". The answer is written into the output from its start,
    // up to its capacity: the output's write position is the answer's length.
    virtual void control(const nQRTL100::tControlOperation& operation,
                         nQRTL100::iControlParameterBlock* input,
                         nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status) = 0;
    virtual uint32_t getState(nQSTAT100::tStatus2& status) = 0;
    virtual void synchronize(nQSTAT100::tStatus2& status) = 0;
    // Ids count from 1 in each runtime.
    virtual uint32_t allocatePrimitiveID(nQSTAT100::tStatus2& status) = 0;
    virtual void releasePrimitiveID(uint32_t primitiveID, nQSTAT100::tStatus2& status) = 0;
};

class tRuntimeFactory {
  public:
    // The runtime of the host ("", "localhost" or "127.0.0.1": this machine); null on failure.
    static iRuntime* createRuntime(const std::string& host, nQSTAT100::tStatus2& status);
    // Ends a runtime made here, its parts with it, and clears the pointer; null is ignored.
    // Runs whatever the status holds, so that a runtime is never left behind.
    static void destroyRuntime(iRuntime*& runtime, nQSTAT100::tStatus2& status);
};

}  // namespace nQRTL110

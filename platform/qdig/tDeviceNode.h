// The root of a task's line tree: one per device. Derived libraries hang their per-task
// decisions on it.
#pragma once
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQDIGX100 {

class tDeviceNode : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    explicit tDeviceNode(nQSTAT100::tStatus2& status);
    ~tDeviceNode() override;
    tDeviceNode(const tDeviceNode&) = delete;
    tDeviceNode& operator=(const tDeviceNode&) = delete;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQDIGX100

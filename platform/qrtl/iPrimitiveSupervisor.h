// The supervisor of one runtime part: the runtime makes it by class name, hands it the
// settings it recreated, takes it through reserve and commit, and routes the part's controls
// to it. The plug-in implements it for its own supervisors.
#pragma once
#include <cstdint>

#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qrtl/iControlParameterBlock.h"
#include "qrtl/iPrimitiveSettings.h"
#include "qstat/tStatus2.h"

namespace nQRTL100 {

// What the runtime tells a supervisor it initializes; opaque to supervisors.
struct tInitializationContext;

class iPrimitiveSupervisor : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

    // Slots in order. The settings stay alive while the supervisor is.
    virtual void initialize(iPrimitiveSettings* settings, tInitializationContext* context,
                            nQSTAT100::tStatus2& status) = 0;
    virtual void applySettings(iPrimitiveSettings* settings, nQSTAT100::tStatus2& status) = 0;
    virtual void prepare(void* reserved, nQSTAT100::tStatus2& status) = 0;
    virtual void reserve(nQSTAT100::tStatus2& status) = 0;
    virtual void commit(nQSTAT100::tStatus2& status) = 0;
    virtual void uncommit(nQSTAT100::tStatus2& status) = 0;
    virtual void unreserve(nQSTAT100::tStatus2& status) = 0;
    virtual void finalize(nQSTAT100::tStatus2& status) = 0;
    virtual void control(uint32_t code, iControlParameterBlock* input,
                         iControlParameterBlock* output, nQSTAT100::tStatus2& status) = 0;
    virtual void reservedOperation9(nQSTAT100::tStatus2& status) = 0;
    virtual void reservedOperation10(nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQRTL100

// The signal-conditioning library's interfaces that experts answer to the framework: the
// accessory control sequence, the synchronous scanning master and the per-channel protocols.
#pragma once
#include <cstdint>

#include "qobj/tClass.h"
#include "qobj/tObject.h"

namespace nQSIG100 {

#define QSIG_INTERFACE_FRAME(T)                                            \
  public:                                                                  \
    static ::nQOBJ100::tClassIDWord kClassIDWord;                          \
    void* ___CPPKRLDynamicCast(const void* classID) override;              \
    /* The class a query for this interface names. */                      \
    static const ::nQOBJ100::tClass& getInterfaceClass();                  \
                                                                           \
  protected:                                                               \
    const void* _getClassIDWord() const override { return &kClassIDWord; } \
                                                                           \
  public:

class iAccessoryControlOperationSequence : public virtual nQOBJ100::tObject {
    QSIG_INTERFACE_FRAME(iAccessoryControlOperationSequence)
};

class iSynchronousScanningMaster : public virtual nQOBJ100::tObject {
    QSIG_INTERFACE_FRAME(iSynchronousScanningMaster)
};

class iSynchronousScanningProtocol : public virtual nQOBJ100::tObject {
    QSIG_INTERFACE_FRAME(iSynchronousScanningProtocol)
};

class iTrackHoldProtocol : public virtual nQOBJ100::tObject {
    QSIG_INTERFACE_FRAME(iTrackHoldProtocol)
};

}  // namespace nQSIG100

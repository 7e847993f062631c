// The device service object of a board, created by the framework by class name.
#pragma once

#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qrtl/iDriverHandle.h"
#include "qstat/tStatus2.h"

namespace nQRTL100 {

// The older client interface: a cast target only.
class iDriverClient : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQRTL100

namespace nQRTL120 {

class iDriverClient : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

    // The handle is the caller's; a client keeps its own clone.
    virtual void initialize(iDriverHandle& handle, nQSTAT100::tStatus2& status) = 0;
    virtual void selfTest(nQSTAT100::tStatus2& status) = 0;
    virtual void reset(nQSTAT100::tStatus2& status) = 0;
    // The object part of the service that answers the class, or null; callers cast by class id.
    virtual nQOBJ100::tObject* queryInterface(const nQOBJ100::tClass& requested,
                                              nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQRTL120

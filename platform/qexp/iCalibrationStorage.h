// Where calibration is stored: a board's EEPROM, reached in read and write brackets. Every
// operation does nothing with an error already in the status.
#pragma once
#include <cstdint>

#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQCAL110 {

// Purely abstract: an implementer has to define the reserved operations too before it can be
// instantiated.
class iCalibrationStorage : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

    // Slots in order.
    virtual void open(nQSTAT100::tStatus2& status) = 0;
    // Does nothing when the status already holds an error, so closing after a failure needs a
    // status without one.
    virtual void close(nQSTAT100::tStatus2& status) = 0;
    virtual void setArea(uint32_t area, nQSTAT100::tStatus2& status) = 0;
    // The return value alone cannot tell a failure from an area number; check the status first.
    virtual uint32_t getArea(nQSTAT100::tStatus2& status) = 0;
    virtual uint32_t reserved5(nQSTAT100::tStatus2& status) = 0;
    virtual void beginRead(nQSTAT100::tStatus2& status) = 0;
    virtual void beginWrite(nQSTAT100::tStatus2& status) = 0;
    // The one end for both beginRead and beginWrite. Passing on the status of a failed access
    // leaves the bracket open, since an error makes this call do nothing.
    virtual void endAccess(nQSTAT100::tStatus2& status) = 0;
    virtual void commitWrites(nQSTAT100::tStatus2& status) = 0;
    virtual void sendControl269(nQSTAT100::tStatus2& status) = 0;
    virtual void restore(nQSTAT100::tStatus2& status) = 0;
    // The reserved operations hold their slots; keep their number and order.
    virtual void reserved12(uint64_t first, uint64_t second, nQSTAT100::tStatus2& status) = 0;
    virtual void reserved13(uint64_t first, uint64_t second, nQSTAT100::tStatus2& status) = 0;
    virtual void reserved14(uint64_t first, uint64_t second, nQSTAT100::tStatus2& status) = 0;
    virtual void reserved15(uint64_t first, uint64_t second, nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQCAL110

// Stream flavours: what kind of data stream a terminal carries. The factory makes them and
// takes them back; a buffered input flavour is told its stream mode.
#pragma once
#include <cstdint>

#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQMEX200 {

class iStreamFlavor : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    ~iStreamFlavor() override = default;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

class iBufferInputStreamFlavor : public virtual iStreamFlavor {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    // Slot 1.
    virtual void setStreamMode(uint32_t mode, nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

class tStreamFlavorFactory {
  public:
    // Distinct objects; null with an error in the status.
    static iStreamFlavor* createInputStreamFlavor(nQSTAT100::tStatus2& status);
    static iStreamFlavor* createBufferInputStreamFlavor(nQSTAT100::tStatus2& status);
    static iStreamFlavor* createOutputStreamFlavor(nQSTAT100::tStatus2& status);
    static iStreamFlavor* createBufferOutputStreamFlavor(nQSTAT100::tStatus2& status);
    // Null is ignored.
    static void destroyStreamFlavor(iStreamFlavor* flavor, nQSTAT100::tStatus2& status);
};

}  // namespace nQMEX200

// The buffer library's expert of a DMA input transfer: the device expert creates it through the
// factory, sets it up on the task and adds its control operations and terminals to its own.
// Operations carry their slot in a comment where the slot is all that is known of them.
#pragma once
#include <cstdint>

#include "qexp/iControlProviderExpert.h"
#include "qexp/iTaskFacade.h"
#include "qexp/iTerminalProviderExpert.h"
#include "qobj/tGUID.h"
#include "qstat/tStatus2.h"

namespace nQBUFX100 {

class iOutputDMADataTransferExpert;

class iInputDMADataTransferExpert : public nQEXP200::iControlProviderExpert,
                                    public nQMEX200::iTerminalProviderExpert {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    virtual uint32_t getStreamPrimitiveID(nQSTAT100::tStatus2& status) = 0;  // 4
    virtual void setDeviceGUID(const nQOBJ100::tGUID& device,
                               nQSTAT100::tStatus2& status) = 0;                         // 6
    virtual uint32_t getTransferPrimitiveID0(nQSTAT100::tStatus2& status) = 0;           // 42
    virtual uint32_t getTransferPrimitiveID1(nQSTAT100::tStatus2& status) = 0;           // 43
    virtual void setUp(nQEXP200::iTaskFacade& facade, nQSTAT100::tStatus2& status) = 0;  // 44
    virtual void finish(nQSTAT100::tStatus2& status) = 0;                                // 45
    virtual void release(nQSTAT100::tStatus2& status) = 0;                               // 46

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

class tDMAExpertFactory {
  public:
    // Null with an error in the status (-50352 when there is no storage).
    static iInputDMADataTransferExpert* createInputExpert(uint32_t allocationFlags,
                                                          nQSTAT100::tStatus2& status);
    // Null is ignored.
    static void destroyInputExpert(iInputDMADataTransferExpert* expert,
                                   nQSTAT100::tStatus2& status);
    // Null with an error in the status (-50352 when there is no storage).
    static iOutputDMADataTransferExpert* createOutputExpert(nQSTAT100::tStatus2& status);
    // Finalizes the expert (its slot 45) and deletes it; null is ignored.
    static void destroyOutputExpert(iOutputDMADataTransferExpert* expert,
                                    nQSTAT100::tStatus2& status);
};

}  // namespace nQBUFX100

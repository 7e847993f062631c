// The buffer library's expert of a DMA input transfer: the device expert creates it through the
// factory, sets it up on the task and adds its control operations and terminals to its own.
// Operations carry their slot in a comment where the slot is all that is known of them.
#pragma once
#include <cstdint>

#include "qbuf/tDMAConfigParamBlock.h"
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
                               nQSTAT100::tStatus2& status) = 0;  // 6
    virtual void setConfigParamBlock(const nQBUFD100::tDMAConfigParamBlock& block,
                                     nQSTAT100::tStatus2& status) = 0;                        // 8
    virtual void setSampleAggregateSize(uint32_t bytes, nQSTAT100::tStatus2& status) = 0;     // 10
    virtual void setIsContinuous(uint32_t continuous, nQSTAT100::tStatus2& status) = 0;       // 12
    virtual void setSamplesPerChannel(uint64_t samples, nQSTAT100::tStatus2& status) = 0;     // 14
    virtual void setSampleRate(double rate, nQSTAT100::tStatus2& status) = 0;                 // 16
    virtual void setBufferSize(uint64_t samples, nQSTAT100::tStatus2& status) = 0;            // 17
    virtual uint32_t getChosenBufferSize(nQSTAT100::tStatus2& status) = 0;                    // 18
    virtual void setBlockMultiple(uint32_t multiple, nQSTAT100::tStatus2& status) = 0;        // 22
    virtual void setBlockMultipleEnabled(uint32_t enabled, nQSTAT100::tStatus2& status) = 0;  // 28
    virtual void setConditionFlag(uint32_t flag, nQSTAT100::tStatus2& status) = 0;            // 38
    virtual uint32_t getTransferPrimitiveID0(nQSTAT100::tStatus2& status) = 0;                // 42
    virtual uint32_t getTransferPrimitiveID1(nQSTAT100::tStatus2& status) = 0;                // 43
    virtual void setUp(nQEXP200::iTaskFacade& facade, nQSTAT100::tStatus2& status) = 0;       // 44
    virtual void finish(nQSTAT100::tStatus2& status) = 0;                                     // 45
    virtual void release(nQSTAT100::tStatus2& status) = 0;                                    // 46
    virtual void setOverwriteAllowed(uint32_t allowed, nQSTAT100::tStatus2& status) = 0;      // 48
    virtual void setPretriggerSamples(uint64_t samples, nQSTAT100::tStatus2& status) = 0;     // 50
    virtual void setStreamMode(uint32_t& mode, nQSTAT100::tStatus2& status) = 0;              // 52
    virtual void setValue53(uint32_t value, nQSTAT100::tStatus2& status) = 0;                 // 53
    virtual void setWaitBehavior(uint32_t behavior, nQSTAT100::tStatus2& status) = 0;         // 54
    virtual void setSleepTimeMs(uint32_t milliseconds, nQSTAT100::tStatus2& status) = 0;      // 55
    virtual void setCondition(uint32_t condition, nQSTAT100::tStatus2& status) = 0;           // 57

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

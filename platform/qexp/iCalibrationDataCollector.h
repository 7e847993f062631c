// A calibration manager's part that takes calibration data from the framework. Only `collect`
// and `queryInterface` are served; the other slots answer -50150.
#pragma once
#include <cstdint>

#include "qexp/tCalibrationContext.h"
#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQCAL110 {

// The virtual base leaves an object with one shared tObject part even when it implements several
// of these interfaces.
class iCalibrationDataCollector : public virtual nQOBJ100::tObject {
  public:
    // _getClassIDWord hands out this word's address, not its value, so the class is told apart by
    // where the word lives.
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

    // Slots in order.
    virtual void unsupportedOperation1(uint64_t argument, nQSTAT100::tStatus2& status) = 0;
    // tObject is a virtual base, so static_cast cannot lead from the answer to the interface; a
    // run-time cast must.
    virtual nQOBJ100::tObject* queryInterface(const nQOBJ100::tClass& interfaceClass,
                                              nQSTAT100::tStatus2& status) = 0;
    // Unserved operations stay declared because removing one would move collect to another slot.
    virtual void unsupportedOperation3(uint64_t argument, nQSTAT100::tStatus2& status) = 0;
    virtual void unsupportedOperation4(uint64_t argument, nQSTAT100::tStatus2& status) = 0;
    virtual void collect(tCalibrationContext& context, nQSTAT100::tStatus2& status) = 0;
    virtual void unsupportedOperation6(nQSTAT100::tStatus2& status) = 0;
    virtual void unsupportedOperation7(uint64_t argument, nQSTAT100::tStatus2& status) = 0;
    virtual void unsupportedOperation8(uint64_t argument, nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQCAL110

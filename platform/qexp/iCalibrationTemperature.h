// A board's temperature, as calibration reports it.
#pragma once

#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQCAL100 {

class iCalibrationTemperature : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

    // Degrees Celsius.
    virtual double getTemperature(nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQCAL100

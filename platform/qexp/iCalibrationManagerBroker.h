// The driver client's way to its device's one calibration manager.
#pragma once

#include "qexp/iCalibrationManager.h"
#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQCAL100 {

class iCalibrationManagerBroker : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

    // The same manager on every call until it is released; null on failure.
    virtual iCalibrationManager* getCalibrationManager(nQSTAT100::tStatus2& status) = 0;
    // Deletes the manager.
    virtual void releaseCalibrationManager() = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQCAL100

// The task's runtime as the settings managers see it: primitive ids are reserved here, and
// settings objects are added, updated and removed under those ids.
#pragma once
#include <cstdint>
#include <string>

#include "qobj/tObject.h"
#include "qrtl/iControlParameterBlock.h"
#include "qrtl/iPrimitiveSettings.h"
#include "qrtl/tControlOperation.h"
#include "qrtl/tEnvironmentID.h"
#include "qstat/tStatus2.h"

namespace nQRTX220 {

class iPrimitiveSettingsManager : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override {
        return nQOBJ100::castThroughBases<iPrimitiveSettingsManager, nQOBJ100::tObject>(this,
                                                                                        classID);
    }

    // A new id, unique in the runtime; 0xFFFFFFFF with an error in the status.
    virtual uint32_t reservePrimitiveID(nQSTAT100::tStatus2& status) = 0;
    virtual void releasePrimitiveID(uint32_t primitiveID, nQSTAT100::tStatus2& status) = 0;
    // The runtime recreates the settings by their registered class name and hands them to the
    // named supervisor.
    virtual void addSettings(nQRTL100::iPrimitiveSettings& settings,
                             const char* supervisorClassName,
                             const nQRTL100::tEnvironmentID& environment,
                             nQSTAT100::tStatus2& status) = 0;
    virtual void removeSettings(uint32_t primitiveID, const nQRTL100::tEnvironmentID& environment,
                                nQSTAT100::tStatus2& status) = 0;
    virtual void updateSettings(nQRTL100::iPrimitiveSettings& settings,
                                const nQRTL100::tEnvironmentID& environment, uint32_t linksModified,
                                nQSTAT100::tStatus2& status) = 0;
    // Slot 3: non-zero when the runtime runs on another machine.
    virtual uint32_t isRemoteRuntime(nQSTAT100::tStatus2& status) = 0;
    // Slot 4: the runtime's host, handed on unchanged to the terminal utilities.
    virtual void getRuntimeHostName(std::u16string& host, nQSTAT100::tStatus2& status) = 0;
    // One control to the part that owns the id; the task facade calls it executeControl.
    virtual void control(const nQRTL100::tControlOperation& operation,
                         nQRTL100::iControlParameterBlock* input,
                         nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQRTX220

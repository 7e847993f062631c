// A list of changes to a runtime's parts, applied together by iRuntime::applyChanges.
#pragma once
#include <cstdint>

#include "qrtl/iPrimitiveSettings.h"
#include "qrtl/tEnvironmentID.h"
#include "qstat/tStatus2.h"

namespace nQRTL100 {

class iRuntimeSpecificationChangeList {
  public:
    virtual ~iRuntimeSpecificationChangeList() = default;
    // Slot 1: a new part under the supervisor class; the settings are read back at the call.
    virtual void addPrimitive(iPrimitiveSettings& settings, const char* supervisorClassName,
                              const tEnvironmentID& environment, nQSTAT100::tStatus2& status) = 0;
    // Slot 2.
    virtual void removePrimitive(uint32_t primitiveID, const tEnvironmentID& environment,
                                 nQSTAT100::tStatus2& status) = 0;
    // Slot 3: new settings for a part; read back at the call.
    virtual void updatePrimitive(iPrimitiveSettings& settings, const tEnvironmentID& environment,
                                 uint32_t linksModified, nQSTAT100::tStatus2& status) = 0;
    // Slot 4: forgets the changes.
    virtual void clear(nQSTAT100::tStatus2& status) = 0;
};

class tRuntimeSpecificationChangeListFactory {
  public:
    // Null on failure.
    static iRuntimeSpecificationChangeList* createChangeList(nQSTAT100::tStatus2& status);
    // Ends a list made here and clears the pointer; null is ignored. Runs whatever the status
    // holds, so that a list is never left behind.
    static void destroyChangeList(iRuntimeSpecificationChangeList*& list,
                                  nQSTAT100::tStatus2& status);
};

}  // namespace nQRTL100

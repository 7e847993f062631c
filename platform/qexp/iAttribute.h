// The framework's attribute: an id, an owner, two strategies, a state and a change word, and
// the import and export of the user-desired value.
#pragma once
#include <cstdint>

#include "qexp/tAttributeID.h"
#include "qobj/iObjectStream.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

class iTaskFacade;
class iAttributeCommittalStrategy;
class iAttributeRetrievalStrategy;

class iAttribute : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    // States of an attribute.
    static constexpr int32_t kStateDefault = 0;
    // Requested for the task: set only by the framework's task-level set and by an import.
    static constexpr int32_t kStateRequested = 1;
    // Written by the attribute's own user-desired setter.
    static constexpr int32_t kStateUserSet = 2;
    static constexpr int32_t kStateUnset = 3;

    virtual nQATTR100::tAttributeID getID() const = 0;
    // Reads a saved user value (written by exportUserDesiredValue) and marks it requested.
    virtual void importUserDesiredValue(nQOBJ100::iObjectReader& reader,
                                        nQSTAT100::tStatus2& status) = 0;
    virtual void exportUserDesiredValue(nQOBJ100::iObjectWriter& writer,
                                        nQSTAT100::tStatus2& status) const = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQEXP200

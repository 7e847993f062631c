// Several attributes of one channel in one call, as its own queries by id answer them.
#pragma once
#include <vector>

#include "qexp/iAttribute.h"
#include "qexp/tAttributeID.h"
#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQEXP200 {

class iChannelExpertMultiAttributeAccessor : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

    // One answer per id, in the ids' order: what the channel's queryChannelAttributePtr (id)
    // answers, null for an id it does not know. The list is replaced whole, or left as it was
    // when the answer cannot be stored (-50352).
    virtual void queryChannelAttributePtrs(const std::vector<nQATTR100::tAttributeID>& ids,
                                           std::vector<iAttribute*>& attributes,
                                           nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQEXP200

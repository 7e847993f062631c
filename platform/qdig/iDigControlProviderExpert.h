// Gathers the control lists of a digital task's parts for the framework.
#pragma once
#include <cstdint>

#include "qexp/iControlProviderExpert.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQDIGX100 {

class iDigControlProviderExpert : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    // Operation 9: the provider's lists join the task's until the next device compile. With
    // startStop 0 its start and stop operations are left out, with commitUncommit 0 its commit
    // and uncommit operations. A provider registered again keeps its place and takes the new
    // flags. The provider is a part of the same device expert.
    virtual void registerControlProvider(nQEXP200::iControlProviderExpert& provider,
                                         uint32_t startStop, uint32_t commitUncommit,
                                         nQSTAT100::tStatus2& status) = 0;
    // Operation 10: at every device compile, before the parts compile and register again:
    // every registration ends.
    virtual void onDeviceCompile(nQSTAT100::tStatus2& status) = 0;
    // A provider about to be deleted leaves the lists.
    virtual void unregisterControlProvider(const nQEXP200::iControlProviderExpert& provider) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQDIGX100

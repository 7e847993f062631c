// The library's control-provider expert: the lists of every part registered since the last
// device compile, in the order the parts first registered.
#pragma once
#include <cstdint>
#include <vector>

#include "qdig/iDigControlProviderExpert.h"
#include "qdig/liveCount.h"

namespace nQDIGX100 {

// Plays two roles: the registry that parts sign up with, and a control provider itself. A caller
// that holds it as iControlProviderExpert reaches the registered parts through the four add
// methods without knowing them.
class tDigControlProviderExpert : public virtual iDigControlProviderExpert,
                                  public virtual nQEXP200::iControlProviderExpert {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    void registerControlProvider(nQEXP200::iControlProviderExpert& provider, uint32_t startStop,
                                 uint32_t commitUncommit, nQSTAT100::tStatus2& status) override;
    void onDeviceCompile(nQSTAT100::tStatus2& status) override;
    void unregisterControlProvider(const nQEXP200::iControlProviderExpert& provider) override;

    void addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;

    std::size_t getProviderCount() const { return mProviders.size(); }
    uint32_t getDeviceCompileCount() const { return mDeviceCompiles; }

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

  private:
    struct tEntry {
        nQEXP200::iControlProviderExpert* provider;  // a part of the same device expert
        // Nonzero means the provider is asked for both start and stop operations.
        uint32_t startStop;
        // Nonzero means the provider is asked for both commit and uncommit operations.
        uint32_t commitUncommit;
    };
    // The pointers are borrowed, so a provider deleted between compiles must be unregistered
    // first, or the add methods would call a dead object.
    std::vector<tEntry> mProviders;
    // Counts the compile notices that arrived with a good status; a failing one leaves both count
    // and list alone.
    uint32_t mDeviceCompiles = 0;
    tLiveCount mLive;
};

}  // namespace nQDIGX100

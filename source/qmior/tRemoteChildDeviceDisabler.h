// The child-device disabler of a device on another machine: per call it deploys the remote
// supervisor into that machine's runtime, sends it one control (430 disable, 431 enable) and
// withdraws it again, so that nothing of it stays in the runtime between calls.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "qmior/iChildDeviceDisabler.h"
#include "qmior/runtimeOwners.h"
#include "qmior/tRemoteChildDeviceDisablerSettings.h"
#include "qobj/tGUID.h"
#include "qrtl/iDriverHandle.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

class tRemoteChildDeviceDisabler : public iChildDeviceDisabler {
  public:
    static constexpr const char* kSourceFile = "qmior/tRemoteChildDeviceDisabler";
    static constexpr uint32_t kHostStorageLine = 48;
    static constexpr uint32_t kNoRuntimeLine = 71;
    static constexpr const char* kSupervisorClassName =
        "nQVELR100::tRemoteChildDeviceDisablerSupervisor";
    static constexpr uint32_t kDisableControl = 430;
    static constexpr uint32_t kEnableControl = 431;
    static constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;

    // Takes the device and its host from the handle, makes a change list and the host's
    // runtime, and has the runtime allocate the supervisor's primitive id.
    tRemoteChildDeviceDisabler(nQRTL120::iDriverHandle& handle, nQSTAT100::tStatus2& status);
    tRemoteChildDeviceDisabler(const tRemoteChildDeviceDisabler&) = delete;
    tRemoteChildDeviceDisabler& operator=(const tRemoteChildDeviceDisabler&) = delete;
    // Withdraws the supervisor, gives the id back and ends the runtime and the change list,
    // whatever happens on the way.
    ~tRemoteChildDeviceDisabler() override;

    void disableChildren(nQSTAT100::tStatus2& status) override;
    void enableChildren(nQSTAT100::tStatus2& status) override;

    // Adds the supervisor (or updates it while still deployed), then reserves and commits.
    void deploy(nQSTAT100::tStatus2& status);
    // Runs whatever the status holds: takes the runtime back by its state and removes the
    // supervisor; each step under a status of its own merged into the caller's.
    void undeploy(nQSTAT100::tStatus2& status);

    uint32_t getPrimitiveID() const { return mPrimitiveID; }
    bool isDeployed() const { return mDeployed != 0; }

  private:
    void _runControl(uint32_t code, nQSTAT100::tStatus2& status);
    // Kind 1, number 0, on the device's host.
    void _setHost(nQRTL100::tEnvironmentID& environment, nQSTAT100::tStatus2& status) const;

    nQOBJ100::tGUID mDevice;
    std::string mHost;
    tRemoteChildDeviceDisablerSettings mSettings;
    // Destroyed in reverse: the runtime before the change list.
    tChangeListOwner mChangeList;
    tRuntimeOwner mRuntime;
    uint32_t mPrimitiveID = kNoPrimitiveID;
    uint32_t mDeployed = 0;
};

}  // namespace nQVELR100

// The child-device disabler of a device on another machine: per call it deploys the remote
// supervisor into that machine's runtime, sends it one control (430 disable, 431 enable) and
// withdraws it again, so that nothing of it stays in the runtime between calls.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "qmior/iChildDeviceDisabler.h"
#include "qmior/tRemoteChildDeviceDisablerSettings.h"
#include "qmior/tRemotePrimitive.h"
#include "qrtl/iDriverHandle.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

class tRemoteChildDeviceDisabler : public iChildDeviceDisabler {
  public:
    static constexpr const char* kSourceFile = "qmior/tRemoteChildDeviceDisabler";
    static constexpr uint32_t kHostStorageLine = tRemotePrimitive::kHostStorageLine;
    static constexpr uint32_t kNoRuntimeLine = tRemotePrimitive::kNoRuntimeLine;
    static constexpr const char* kSupervisorClassName =
        "nQVELR100::tRemoteChildDeviceDisablerSupervisor";
    static constexpr uint32_t kDisableControl = 430;
    static constexpr uint32_t kEnableControl = 431;
    static constexpr uint32_t kNoPrimitiveID = tRemotePrimitive::kNoPrimitiveID;

    // Takes the device and its host from the handle, makes a change list and the host's
    // runtime, and has the runtime allocate the supervisor's primitive id.
    tRemoteChildDeviceDisabler(nQRTL120::iDriverHandle& handle, nQSTAT100::tStatus2& status);
    tRemoteChildDeviceDisabler(const tRemoteChildDeviceDisabler&) = delete;
    tRemoteChildDeviceDisabler& operator=(const tRemoteChildDeviceDisabler&) = delete;
    // Withdraws the supervisor, gives the id back and ends the runtime and the change list,
    // whatever happens on the way.
    ~tRemoteChildDeviceDisabler() override = default;

    void disableChildren(nQSTAT100::tStatus2& status) override;
    void enableChildren(nQSTAT100::tStatus2& status) override;

    // Adds the supervisor (or updates it while still deployed), then reserves and commits.
    void deploy(nQSTAT100::tStatus2& status);
    // Runs whatever the status holds: takes the runtime back by its state and removes the
    // supervisor; each step under a status of its own merged into the caller's.
    void undeploy(nQSTAT100::tStatus2& status) { mPrimitive.withdraw(status); }

    uint32_t getPrimitiveID() const { return mPrimitive.getPrimitiveID(); }
    bool isDeployed() const { return mPrimitive.isAdded(); }

  private:
    void _runControl(uint32_t code, nQSTAT100::tStatus2& status);

    tRemoteChildDeviceDisablerSettings mSettings;
    // Declared after the settings it deploys: withdrawn before they go.
    tRemotePrimitive mPrimitive{kSourceFile};
};

}  // namespace nQVELR100

// One supervisor primitive of this library in the runtime of the device's machine, deployed
// around each call and withdrawn after it, so that nothing of it stays there between calls.
// What the remote child-device disabler and the remoting calibration manager share.
#pragma once
#include <cstdint>
#include <string>

#include "qmior/runtimeOwners.h"
#include "qobj/tGUID.h"
#include "qrtl/iControlParameterBlock.h"
#include "qrtl/iDriverHandle.h"
#include "qrtl/iPrimitiveSettings.h"
#include "qrtl/tEnvironmentID.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

class tRemotePrimitive {
  public:
    static constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;
    // Lines of the reports, which carry the owner's source unit.
    static constexpr uint32_t kHostStorageLine = 48;
    static constexpr uint32_t kNoRuntimeLine = 71;

    explicit tRemotePrimitive(const char* sourceFile) : mSourceFile(sourceFile) {}
    tRemotePrimitive(const tRemotePrimitive&) = delete;
    tRemotePrimitive& operator=(const tRemotePrimitive&) = delete;
    // Withdraws the primitive, gives the id back and ends the runtime, then the change list,
    // whatever happens on the way.
    ~tRemotePrimitive();

    // Takes the device and its host from the handle, makes a change list and the host's
    // runtime, and has the runtime allocate the primitive's id. Nothing with an error.
    void open(nQRTL120::iDriverHandle& handle, nQSTAT100::tStatus2& status);
    // Gives the settings the primitive id, adds the primitive under the supervisor name (or
    // updates it while still added), then reserves and commits the runtime. -50004 without a
    // runtime or change list.
    void deploy(nQRTL100::iPrimitiveSettings& settings, const char* supervisor,
                nQSTAT100::tStatus2& status);
    // Runs whatever the status holds: takes the runtime back by its state and removes the
    // primitive; each step under a status of its own merged into the caller's.
    void withdraw(nQSTAT100::tStatus2& status);
    // The control {primitive id, code} on the runtime; null blocks stand for none.
    void control(uint32_t code, nQRTL100::iControlParameterBlock* input,
                 nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status);

    const nQOBJ100::tGUID& getDeviceGUID() const { return mDevice; }
    const std::string& getHostName() const { return mHost; }
    uint32_t getPrimitiveID() const { return mPrimitiveID; }
    bool isAdded() const { return mAdded != 0; }
    bool holdsRuntime() const { return mRuntime != nullptr && mChangeList != nullptr; }

  private:
    // Kind 1, number 0, on the device's host.
    nQRTL100::tEnvironmentID _environment(nQSTAT100::tStatus2& status) const;

    const char* mSourceFile;
    nQOBJ100::tGUID mDevice;
    std::string mHost;
    // Destroyed in reverse: the runtime before the change list.
    tChangeListOwner mChangeList;
    tRuntimeOwner mRuntime;
    uint32_t mPrimitiveID = kNoPrimitiveID;
    uint32_t mAdded = 0;
};

}  // namespace nQVELR100

// The supervisor that the remote child-device disabler deploys into the runtime of the
// device's machine: there it runs a local disabler on the device, driven by controls 430
// (disable the children) and 431 (enable them).
#pragma once
#include <cstdint>
#include <memory>

#include "package/tClassFrame.h"
#include "qmior/tChildDeviceDisabler.h"
#include "qrtl/iPrimitiveSupervisor.h"
#include "qrtl/tDriverProxy.h"

namespace nQVELR100 {

class tRemoteChildDeviceDisablerSupervisor : public nQRTL100::iPrimitiveSupervisor {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tRemoteChildDeviceDisablerSupervisor";
    static constexpr const char* kSourceFile = "qmior/tRemoteChildDeviceDisablerSupervisor";
    static constexpr uint32_t kWrongSettingsLine = 37;
    static constexpr uint32_t kProxyStorageLine = 45;
    static constexpr uint32_t kNoProxyLine = 56;
    static constexpr uint32_t kDisablerStorageLine = 64;
    static constexpr uint32_t kNoDisablerLine = 80;
    static constexpr uint32_t kUnknownControlLine = 90;

    tRemoteChildDeviceDisablerSupervisor();
    tRemoteChildDeviceDisablerSupervisor(const tRemoteChildDeviceDisablerSupervisor&) = delete;
    tRemoteChildDeviceDisablerSupervisor& operator=(const tRemoteChildDeviceDisablerSupervisor&) =
        delete;
    ~tRemoteChildDeviceDisablerSupervisor() override;

    // The context is not used.
    void initialize(nQRTL100::iPrimitiveSettings* settings,
                    nQRTL100::tInitializationContext* context,
                    nQSTAT100::tStatus2& status) override;
    // A new driver proxy for the settings' device; the settings must be this disabler's.
    void applySettings(nQRTL100::iPrimitiveSettings* settings,
                       nQSTAT100::tStatus2& status) override;
    void prepare(void* reserved, nQSTAT100::tStatus2& status) override;
    // A new local disabler on the driver proxy; -50004 without one (no settings applied).
    void reserve(nQSTAT100::tStatus2& status) override;
    void commit(nQSTAT100::tStatus2& status) override;
    void uncommit(nQSTAT100::tStatus2& status) override;
    // The local disabler goes.
    void unreserve(nQSTAT100::tStatus2& status) override;
    void finalize(nQSTAT100::tStatus2& status) override;
    // 430 disables the children, 431 enables them, other codes are -50256; -50004 before
    // reserve. The blocks are not used.
    void control(uint32_t code, nQRTL100::iControlParameterBlock* input,
                 nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status) override;
    void reservedOperation9(nQSTAT100::tStatus2& status) override;
    void reservedOperation10(nQSTAT100::tStatus2& status) override;

    bool holdsDriverProxy() const { return mDriverProxy != nullptr; }
    bool holdsDisabler() const { return mDisabler != nullptr; }

  private:
    std::unique_ptr<nQRTL120::tDriverProxy> mDriverProxy;
    std::unique_ptr<tChildDeviceDisabler> mDisabler;
};

}  // namespace nQVELR100

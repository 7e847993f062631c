// The child-device disabler of a device on this machine: asks the driver for the children and
// disables or enables each through its own driver client.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "qmior/iChildDeviceDisabler.h"
#include "qobj/tGUID.h"
#include "qobj/tObject.h"
#include "qrtl/iDriverClientCompatibilityAdapter.h"
#include "qrtl/iDriverHandle.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

class tChildDeviceDisabler : public iChildDeviceDisabler {
  public:
    static constexpr const char* kSourceFile = "qmior/tChildDeviceDisabler";
    static constexpr uint32_t kNoHandleLine = 40;
    static constexpr uint32_t kNoClientLine = 95;
    static constexpr uint32_t kUnknownOperationLine = 110;
    static constexpr uint32_t kNullClientLine = 128;
    static constexpr uint32_t kNotAnAdapterLine = 135;
    static constexpr uint32_t kNoClientInterfaceLine = 146;
    static constexpr uint32_t kNoAdapterLine = 152;

    // applyToChild's operations.
    static constexpr uint32_t kDisable = 0;
    static constexpr uint32_t kEnable = 1;

    // Keeps its own clone of the handle; none when the status holds an error or the clone
    // fails, and every operation then answers -50004.
    tChildDeviceDisabler(nQRTL120::iDriverHandle& handle, nQSTAT100::tStatus2& status);
    tChildDeviceDisabler(const tChildDeviceDisabler&) = delete;
    tChildDeviceDisabler& operator=(const tChildDeviceDisabler&) = delete;
    ~tChildDeviceDisabler() override;

    // From the last child down; after a failure the children disabled already are enabled
    // again (best effort) and the failure stays.
    void disableChildren(nQSTAT100::tStatus2& status) override;
    // Every child from the first, whatever happened to the ones before; the first error wins.
    void enableChildren(nQSTAT100::tStatus2& status) override;

    // The child list from controls 35 and 36, in the driver's order.
    void refreshChildren(nQSTAT100::tStatus2& status);
    // One child through its own driver client; a client or adapter that cannot be had is
    // -50002, an operation other than kDisable and kEnable -50150.
    void applyToChild(uint32_t operation, const nQOBJ100::tGUID& child,
                      nQSTAT100::tStatus2& status);
    // The adapter of a client of either interface; null and -50002 when there is none.
    nQRTL100::iDriverClientCompatibilityAdapter* findCompatibilityAdapter(
        nQOBJ100::tObject* client, nQSTAT100::tStatus2& status);

    const std::vector<nQOBJ100::tGUID>& children() const { return mChildren; }

  private:
    std::unique_ptr<nQRTL120::iDriverHandle> mHandle;
    std::vector<nQOBJ100::tGUID> mChildren;
};

}  // namespace nQVELR100

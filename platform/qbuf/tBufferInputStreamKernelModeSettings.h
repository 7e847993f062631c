// The buffer library's kernel-mode input stream settings (a small stand-in): registered by name
// and read back by the runtime like every settings object.
#pragma once
#include <cstdint>
#include <string>

#include "qrtl/tPrimitiveSettings.h"

namespace nQBUFR100 {

// Holds two configurable values, the accessor deployment and the dispatcher name, plus a count of
// accepted changes that is local to the object and is neither copied nor streamed.
class tBufferInputStreamKernelModeSettings : public nQRTL100::tPrimitiveSettings {
    QOBJ_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQBUFR100::tBufferInputStreamKernelModeSettings";
    static constexpr const char* kSupervisorClassName =
        "nQBUFR100::tBufferInputStreamKernelModeSupervisor";

    tBufferInputStreamKernelModeSettings() = default;
    // Has to initialize the virtual base nQOBJ100::tObject itself, since the most derived class
    // constructs virtual bases; without that the base would be default constructed instead of
    // copied.
    tBufferInputStreamKernelModeSettings(const tBufferInputStreamKernelModeSettings& other);
    tBufferInputStreamKernelModeSettings& operator=(
        const tBufferInputStreamKernelModeSettings& other);
    ~tBufferInputStreamKernelModeSettings() override;

    virtual const char* getSupervisorClassName() const { return kSupervisorClassName; }
    // There is no linked primitive ID among these fields, so no setter here can make links stale
    // and the answer is a constant 0.
    virtual uint32_t requiresModifiedLinks() const { return 0; }
    virtual void acceptChanges() { ++mAccepted; }

    void setAccessorDeployment(uint32_t value) { mAccessorDeployment = value; }
    void setDispatcherName(const std::string& name) { mDispatcherName = name; }
    uint32_t getAccessorDeployment() const { return mAccessorDeployment; }
    // Returns a reference into the object: it changes with the next setDispatcherName and ends
    // with the object.
    const std::string& getDispatcherName() const { return mDispatcherName; }
    uint32_t getAcceptChangesCount() const { return mAccepted; }

    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // Base part, accessor deployment, dispatcher name.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

  private:
    uint32_t mAccessorDeployment = 0;
    std::string mDispatcherName;
    uint32_t mAccepted = 0;
};

}  // namespace nQBUFR100

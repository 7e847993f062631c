// The buffer library's output stream settings (small stand-ins): the user-mode stream that
// holds the task's buffer and the kernel-mode stream that feeds the device. Both are
// registered by name and read back by the runtime like every settings object; every setter
// keeps its last value for tests.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "qrtl/tPrimitiveSettings.h"

namespace nQBUFR100 {

class tBufferOutputStreamUserModeSettings : public nQRTL100::tPrimitiveSettings {
    QOBJ_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQBUFR100::tBufferOutputStreamUserModeSettings";
    static constexpr const char* kSupervisorClassName =
        "nQBUFR100::tBufferOutputStreamUserModeSupervisor";

    // The fields in written order.
    enum tField : uint32_t {
        kKernelPrimitiveID,
        kMainBufferSizeInSampleAggregates,
        kSampleAggregateSizeInBytes,
        kIsRegenerationFromMainBufferAllowed,
        kAccessorDeployment,
        kUseOnlyOnboardMemory,
        kSampleAggregatesProducedPrimitiveID,
        kSampleAggregatesProducedControlCode,
        kDeviceFIFOTransferRequestConditionInBytes,
        kBehavior,
        kSleepTime,
        kFieldCount
    };

    tBufferOutputStreamUserModeSettings();
    tBufferOutputStreamUserModeSettings(const tBufferOutputStreamUserModeSettings& other);
    tBufferOutputStreamUserModeSettings& operator=(
        const tBufferOutputStreamUserModeSettings& other);
    ~tBufferOutputStreamUserModeSettings() override;

    virtual const char* getSupervisorClassName() const { return kSupervisorClassName; }
    // 1 when the linked kernel part changed since the last acceptChanges.
    virtual uint32_t requiresModifiedLinks() const { return mLinksModified ? 1 : 0; }
    virtual void acceptChanges();

    void setKernelPrimitiveID(uint32_t id);
    void setMainBufferSizeInSampleAggregates(uint32_t v) {
        _set(kMainBufferSizeInSampleAggregates, v);
    }
    void setSampleAggregateSizeInBytes(uint32_t v) { _set(kSampleAggregateSizeInBytes, v); }
    void setIsRegenerationFromMainBufferAllowed(uint32_t v) {
        _set(kIsRegenerationFromMainBufferAllowed, v);
    }
    void setAccessorDeployment(uint32_t v) { _set(kAccessorDeployment, v); }
    void setUseOnlyOnboardMemory(uint32_t v) { _set(kUseOnlyOnboardMemory, v); }
    void setSampleAggregatesProducedPrimitiveID(uint32_t v) {
        _set(kSampleAggregatesProducedPrimitiveID, v);
    }
    void setSampleAggregatesProducedControlCode(uint32_t v) {
        _set(kSampleAggregatesProducedControlCode, v);
    }
    void setDeviceFIFOTransferRequestConditionInBytes(uint32_t v) {
        _set(kDeviceFIFOTransferRequestConditionInBytes, v);
    }
    void setBehavior(uint32_t v) { _set(kBehavior, v); }
    void setSleepTime(uint32_t milliseconds) { _set(kSleepTime, milliseconds); }

    uint32_t get(tField field) const { return field < kFieldCount ? mFields[field] : 0; }
    uint32_t getAcceptChangesCount() const { return mAccepted; }
    // The setters called on this object, in order (not copied with the object).
    const std::vector<tField>& getSetterJournal() const { return mSetterJournal; }

    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // Base part, then the fields in their order, each a u32.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

  private:
    void _set(tField field, uint32_t value);

    std::array<uint32_t, kFieldCount> mFields{};
    bool mLinksModified = false;
    uint32_t mAccepted = 0;
    std::vector<tField> mSetterJournal;
};

class tBufferOutputStreamKernelModeSettings : public nQRTL100::tPrimitiveSettings {
    QOBJ_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQBUFR100::tBufferOutputStreamKernelModeSettings";
    static constexpr const char* kSupervisorClassName =
        "nQBUFR100::tBufferOutputStreamKernelModeSupervisor";

    tBufferOutputStreamKernelModeSettings() = default;
    tBufferOutputStreamKernelModeSettings(const tBufferOutputStreamKernelModeSettings& other);
    tBufferOutputStreamKernelModeSettings& operator=(
        const tBufferOutputStreamKernelModeSettings& other);
    ~tBufferOutputStreamKernelModeSettings() override;

    virtual const char* getSupervisorClassName() const { return kSupervisorClassName; }
    virtual uint32_t requiresModifiedLinks() const { return 0; }
    virtual void acceptChanges() { ++mAccepted; }

    void setAccessorDeployment(uint32_t value) { mAccessorDeployment = value; }
    uint32_t getAccessorDeployment() const { return mAccessorDeployment; }
    uint32_t getAcceptChangesCount() const { return mAccepted; }

    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // Base part, accessor deployment.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

  private:
    uint32_t mAccessorDeployment = 0;
    uint32_t mAccepted = 0;
};

}  // namespace nQBUFR100

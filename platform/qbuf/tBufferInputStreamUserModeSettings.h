// The buffer library's user-mode input stream settings (a small stand-in): registered by name
// and read back by the runtime like every settings object.
#pragma once
#include <cstdint>
#include <string>

#include "qrtl/tPrimitiveSettings.h"

namespace nQBUFR100 {

class tBufferInputStreamUserModeSettings : public nQRTL100::tPrimitiveSettings {
    QOBJ_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQBUFR100::tBufferInputStreamUserModeSettings";
    static constexpr const char* kSupervisorClassName =
        "nQBUFR100::tBufferInputStreamUserModeSupervisor";

    tBufferInputStreamUserModeSettings() = default;
    tBufferInputStreamUserModeSettings(const tBufferInputStreamUserModeSettings& other);
    tBufferInputStreamUserModeSettings& operator=(const tBufferInputStreamUserModeSettings& other);
    ~tBufferInputStreamUserModeSettings() override;

    virtual const char* getSupervisorClassName() const { return kSupervisorClassName; }
    // 1 when the linked kernel part changed since the last acceptChanges.
    virtual uint32_t requiresModifiedLinks() const { return mLinksModified ? 1 : 0; }
    virtual void acceptChanges();

    // The u32 fields beside the kernel id and the continuous flag, in written order.
    enum tField : uint32_t {
        kBehavior,
        kSleepTime,
        kMainBufferSizeInSampleAggregates,
        kMirrorBufferSizeInSampleAggregates,
        kSampleAggregateSizeInBytes,
        kAccessorDeployment,
        kIsOverwritingInMainBufferAllowed,
        kIsDAQEventMessagingEnabled,
        kFieldCount
    };

    void setKernelPrimitiveID(uint32_t id);
    void setIsContinuous(uint32_t value) { mIsContinuous = value; }
    void setBehavior(uint32_t value) { mFields[kBehavior] = value; }
    void setSleepTime(uint32_t milliseconds) { mFields[kSleepTime] = milliseconds; }
    void setMainBufferSizeInSampleAggregates(uint32_t value) {
        mFields[kMainBufferSizeInSampleAggregates] = value;
    }
    void setMirrorBufferSizeInSampleAggregates(uint32_t value) {
        mFields[kMirrorBufferSizeInSampleAggregates] = value;
    }
    void setSampleAggregateSizeInBytes(uint32_t value) {
        mFields[kSampleAggregateSizeInBytes] = value;
    }
    void setAccessorDeployment(uint32_t value) { mFields[kAccessorDeployment] = value; }
    void setIsOverwritingInMainBufferAllowed(uint32_t value) {
        mFields[kIsOverwritingInMainBufferAllowed] = value;
    }
    void setIsDAQEventMessagingEnabled(uint32_t value) {
        mFields[kIsDAQEventMessagingEnabled] = value;
    }
    void setPreReferenceTriggerSampleAggregates(uint64_t value) { mPreReferenceTrigger = value; }
    uint32_t getField(tField field) const { return mFields[field]; }
    uint64_t getPreReferenceTriggerSampleAggregates() const { return mPreReferenceTrigger; }
    void setTotalSampleAggregatesToAcquire(uint64_t value) { mTotal = value; }
    void setSampleAggregatesPerSecond(double value) { mRate = value; }
    void setBufferUpdaterDispatcherName(const std::string& name) { mDispatcherName = name; }

    uint32_t getKernelPrimitiveID() const { return mKernelPrimitiveID; }
    uint32_t getIsContinuous() const { return mIsContinuous; }
    uint64_t getTotalSampleAggregatesToAcquire() const { return mTotal; }
    double getSampleAggregatesPerSecond() const { return mRate; }
    const std::string& getBufferUpdaterDispatcherName() const { return mDispatcherName; }
    uint32_t getAcceptChangesCount() const { return mAccepted; }

    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // Base part, kernel id, continuous flag, total (u64), rate (its u64 bits), dispatcher name,
    // the u32 fields, the pre-reference count (u64).
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

  private:
    uint32_t mKernelPrimitiveID = kNoPrimitiveID;
    uint32_t mIsContinuous = 0;
    uint64_t mTotal = 0;
    double mRate = 0.0;
    std::string mDispatcherName;
    uint32_t mFields[kFieldCount] = {};
    uint64_t mPreReferenceTrigger = 0;
    bool mLinksModified = false;
    uint32_t mAccepted = 0;
};

}  // namespace nQBUFR100

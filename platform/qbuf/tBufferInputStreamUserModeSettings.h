// The buffer library's user-mode input stream settings (a small stand-in): registered by name
// and read back by the runtime like every settings object.
#pragma once
#include <cstdint>
#include <string>

#include "qrtl/tPrimitiveSettings.h"

namespace nQBUFR100 {

// A plain value holder with one piece of behaviour: it remembers whether the kernel primitive ID
// changed since the changes were last accepted. The other setters store what they get without
// checks and do not touch that flag.
class tBufferInputStreamUserModeSettings : public nQRTL100::tPrimitiveSettings {
    QOBJ_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQBUFR100::tBufferInputStreamUserModeSettings";
    static constexpr const char* kSupervisorClassName =
        "nQBUFR100::tBufferInputStreamUserModeSupervisor";

    tBufferInputStreamUserModeSettings() = default;
    // Initializes the virtual base nQOBJ100::tObject and the settings base from the other object,
    // then leaves the remaining fields to operator=, so there is one list of copied members to
    // maintain.
    tBufferInputStreamUserModeSettings(const tBufferInputStreamUserModeSettings& other);
    tBufferInputStreamUserModeSettings& operator=(const tBufferInputStreamUserModeSettings& other);
    ~tBufferInputStreamUserModeSettings() override;

    virtual const char* getSupervisorClassName() const { return kSupervisorClassName; }
    // 1 when the linked kernel part changed since the last acceptChanges.
    virtual uint32_t requiresModifiedLinks() const { return mLinksModified ? 1 : 0; }
    // Lowers the link flag and counts the call, so it belongs after requiresModifiedLinks has been
    // asked; called earlier, it would hide the change.
    virtual void acceptChanges();

    // The one setter that can make requiresModifiedLinks answer 1, and only if id differs from the
    // stored one.
    void setKernelPrimitiveID(uint32_t id);
    // The flags are u32 and are stored as given, not reduced to 0 or 1: a 2 is kept, returned and
    // streamed as 2.
    void setIsContinuous(uint32_t value) { mIsContinuous = value; }
    // Takes 64 bits, as does the pre-reference-trigger count, while the buffer sizes take 32. The
    // stream uses the same widths, so changing a type here means changing both stream methods.
    void setTotalSampleAggregatesToAcquire(uint64_t value) { mTotal = value; }
    void setSampleAggregatesPerSecond(double value) { mRate = value; }
    void setBufferUpdaterDispatcherName(const std::string& name) { mDispatcherName = name; }
    void setBehavior(uint32_t value) { mBehavior = value; }
    void setSleepTime(uint32_t value) { mSleepTime = value; }
    void setMainBufferSizeInSampleAggregates(uint32_t value) { mMainBufferSize = value; }
    void setMirrorBufferSizeInSampleAggregates(uint32_t value) { mMirrorBufferSize = value; }
    void setSampleAggregateSizeInBytes(uint32_t value) { mSampleAggregateSize = value; }
    void setAccessorDeployment(uint32_t value) { mAccessorDeployment = value; }
    void setIsOverwritingInMainBufferAllowed(uint32_t value) { mOverwriting = value; }
    void setPreReferenceTriggerSampleAggregates(uint64_t value) { mPreReferenceTrigger = value; }
    void setIsDAQEventMessagingEnabled(uint32_t value) { mDAQEventMessaging = value; }

    uint32_t getKernelPrimitiveID() const { return mKernelPrimitiveID; }
    uint32_t getIsContinuous() const { return mIsContinuous; }
    uint64_t getTotalSampleAggregatesToAcquire() const { return mTotal; }
    double getSampleAggregatesPerSecond() const { return mRate; }
    // Refers to the member itself, so a later set, assignment or read changes what the caller
    // sees; copy the string to keep it.
    const std::string& getBufferUpdaterDispatcherName() const { return mDispatcherName; }
    uint32_t getBehavior() const { return mBehavior; }
    uint32_t getSleepTime() const { return mSleepTime; }
    uint32_t getMainBufferSizeInSampleAggregates() const { return mMainBufferSize; }
    uint32_t getMirrorBufferSizeInSampleAggregates() const { return mMirrorBufferSize; }
    uint32_t getSampleAggregateSizeInBytes() const { return mSampleAggregateSize; }
    uint32_t getAccessorDeployment() const { return mAccessorDeployment; }
    uint32_t getIsOverwritingInMainBufferAllowed() const { return mOverwriting; }
    uint64_t getPreReferenceTriggerSampleAggregates() const { return mPreReferenceTrigger; }
    uint32_t getIsDAQEventMessagingEnabled() const { return mDAQEventMessaging; }
    // Tells how often acceptChanges ran on this very object. Copies start again at 0.
    uint32_t getAcceptChangesCount() const { return mAccepted; }

    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // Base part, kernel id, continuous flag, total (u64), rate (its u64 bits), dispatcher name,
    // behavior, sleep time, main and mirror buffer sizes, sample aggregate size, accessor
    // deployment, overwriting flag, pre-reference-trigger aggregates (u64), event messaging.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    // Fills the object in place, so fields that were read before an error keep their new values.
    // The acceptance count and the link flag are not in the stream and stay as they were.
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

  private:
    // Starts at kNoPrimitiveID, so assigning the first ID that differs from it counts as a link
    // change.
    uint32_t mKernelPrimitiveID = kNoPrimitiveID;
    uint32_t mIsContinuous = 0;
    uint64_t mTotal = 0;
    double mRate = 0.0;
    std::string mDispatcherName;
    uint32_t mBehavior = 0;
    uint32_t mSleepTime = 0;
    uint32_t mMainBufferSize = 0;
    uint32_t mMirrorBufferSize = 0;
    uint32_t mSampleAggregateSize = 0;
    uint32_t mAccessorDeployment = 0;
    uint32_t mOverwriting = 0;
    uint64_t mPreReferenceTrigger = 0;
    uint32_t mDAQEventMessaging = 0;
    // Copied by operator= but not streamed: it describes a step still to be taken with this
    // object, not a setting.
    bool mLinksModified = false;
    // Neither copied nor streamed, so it reflects only calls made on this object.
    uint32_t mAccepted = 0;
};

}  // namespace nQBUFR100

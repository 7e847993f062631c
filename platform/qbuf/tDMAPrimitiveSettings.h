// The buffer library's DMA parts of an input acquisition (a small stand-in): its own DMA tap,
// which carries the board and the DMA configuration block, and the transfer coordinator that
// moves the tapped samples into the kernel-mode stream. Registered by name and read back by the
// runtime like every settings object.
#pragma once
#include <cstdint>

#include "qbuf/tDMAConfigParamBlock.h"
#include "qobj/tGUID.h"
#include "qrtl/tPrimitiveSettings.h"

namespace nQBUFD100 {

// Holds two optional values, the device GUID and the configuration block, each with a flag beside
// it that tells a value that was set from the default. The flags travel in copies and streams
// together with their values.
class tDMATapPrimitiveSettings : public nQRTL100::tPrimitiveSettings {
    QOBJ_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQBUFD100::tDMATapPrimitiveSettings";
    static constexpr const char* kSupervisorClassName = "nQBUFD100::tDMATapPrimitiveSupervisor";

    tDMATapPrimitiveSettings() = default;
    tDMATapPrimitiveSettings(const tDMATapPrimitiveSettings& other);
    tDMATapPrimitiveSettings& operator=(const tDMATapPrimitiveSettings& other);
    ~tDMATapPrimitiveSettings() override;

    virtual const char* getSupervisorClassName() const { return kSupervisorClassName; }
    // No setter here changes a link to another primitive, so there is no link state to report or
    // to clear in acceptChanges.
    virtual uint32_t requiresModifiedLinks() const { return 0; }
    virtual void acceptChanges() { ++mAccepted; }

    // Each marks its value as set. Storage the block cannot have drops it (unset).
    void setDeviceGUID(const nQOBJ100::tGUID& device) {
        mDevice = device;
        mDeviceSet = 1;
    }
    // Keeps a copy, so later changes to the caller's block do not show here. As it is noexcept and
    // has no status, isConfigParamBlockSet is the way to learn whether the block was stored.
    void setConfigParamBlock(const tDMAConfigParamBlock& block) noexcept;

    const nQOBJ100::tGUID& getDeviceGUID() const { return mDevice; }
    // Any nonzero flag counts as set, since the flag may come from a stream as well as from the
    // setter, which writes 1.
    bool isDeviceGUIDSet() const { return mDeviceSet != 0; }
    // Refers to the member itself, so a later set, assignment or read shows through the reference.
    // Before a block is set this is an empty one of version 0.
    const tDMAConfigParamBlock& getConfigParamBlock() const { return mBlock; }
    bool isConfigParamBlockSet() const { return mBlockSet != 0; }
    uint32_t getAcceptChangesCount() const { return mAccepted; }

    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // Base part, device set flag, the GUID, block set flag, block version, attribute count,
    // then each attribute as key and value.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

  private:
    nQOBJ100::tGUID mDevice;
    uint32_t mDeviceSet = 0;
    tDMAConfigParamBlock mBlock;
    uint32_t mBlockSet = 0;
    // Counts acceptChanges calls on this object; neither copied nor streamed, so a
    // copy-constructed object starts at 0.
    uint32_t mAccepted = 0;
};

// A plain record of the transfer's sizes, flags and links: the setters store what they are given,
// without range checks or checks against one another. It names the primitives at both ends by id,
// the DMA tap as source and the kernel-mode stream as destination.
class tDMATransferCoordinatorPrimitiveSettingsEx : public nQRTL100::tPrimitiveSettings {
    QOBJ_CLASS_FRAME()
  public:
    static constexpr const char* kClassName =
        "nQBUFD100::tDMATransferCoordinatorPrimitiveSettingsEx";
    // This name has no Ex, unlike kClassName, so it cannot be formed from the class name by
    // swapping the ending.
    static constexpr const char* kSupervisorClassName =
        "nQBUFD100::tDMATransferCoordinatorPrimitiveSupervisor";

    tDMATransferCoordinatorPrimitiveSettingsEx() = default;
    tDMATransferCoordinatorPrimitiveSettingsEx(
        const tDMATransferCoordinatorPrimitiveSettingsEx& other);
    tDMATransferCoordinatorPrimitiveSettingsEx& operator=(
        const tDMATransferCoordinatorPrimitiveSettingsEx& other);
    ~tDMATransferCoordinatorPrimitiveSettingsEx() override;

    virtual const char* getSupervisorClassName() const { return kSupervisorClassName; }
    virtual uint32_t requiresModifiedLinks() const { return 0; }
    // Only counts the call; no setting changes and no pending state is cleared.
    virtual void acceptChanges() { ++mAccepted; }

    void setPageLockedBufferSizeInSampleAggregates(uint32_t v) { mPageLockedBufferSize = v; }
    // Unlike the tap's setter this keeps no set flag, so a GUID that was never given cannot be
    // told from a default one.
    void setDeviceGUID(const nQOBJ100::tGUID& device) { mDevice = device; }
    // Flags are kept as the u32 given, not reduced to 0 or 1: a 2 stored here reads back as 2 and
    // is streamed as 2.
    void setIsContinuous(uint32_t v) { mIsContinuous = v; }
    void setRuntimeDMATapPrimitiveID(uint32_t id) { mDMATapPrimitiveID = id; }
    void setSampleAggregateSizeInBytes(uint32_t v) { mSampleAggregateSize = v; }
    void setIsOverTransferInPageLockedBufferAllowed(uint32_t v) { mOverTransfer = v; }
    void setObserveSampleAggregatesTransferredEvents(uint32_t v) { mObserveTransferred = v; }
    void setObserveTransferCompleteEvents(uint32_t v) { mObserveComplete = v; }
    void setObserveErrorEvents(uint32_t v) { mObserveError = v; }
    void setObservePauseEvents(uint32_t v) { mObservePause = v; }
    void setBufferCoordinatorToUse(uint32_t v) { mBufferCoordinator = v; }
    void setTransferThresholdInSampleAggregates(uint32_t v) { mThreshold = v; }
    // The one 64-bit amount here: a total of 5000000000 is above the u32 limit of 4294967295 and
    // would wrap to 705032704 in 32 bits. It is therefore streamed with writeU64 and readU64,
    // apart from the u32 fields.
    void setTotalSampleAggregatesToTransfer(uint64_t v) { mTotal = v; }
    void setKernelStreamPrimitiveID(uint32_t id) { mKernelStreamPrimitiveID = id; }

    uint32_t getPageLockedBufferSizeInSampleAggregates() const { return mPageLockedBufferSize; }
    const nQOBJ100::tGUID& getDeviceGUID() const { return mDevice; }
    uint32_t getIsContinuous() const { return mIsContinuous; }
    uint32_t getRuntimeDMATapPrimitiveID() const { return mDMATapPrimitiveID; }
    uint32_t getSampleAggregateSizeInBytes() const { return mSampleAggregateSize; }
    uint32_t getIsOverTransferInPageLockedBufferAllowed() const { return mOverTransfer; }
    uint32_t getObserveSampleAggregatesTransferredEvents() const { return mObserveTransferred; }
    uint32_t getObserveTransferCompleteEvents() const { return mObserveComplete; }
    uint32_t getObserveErrorEvents() const { return mObserveError; }
    uint32_t getObservePauseEvents() const { return mObservePause; }
    uint32_t getBufferCoordinatorToUse() const { return mBufferCoordinator; }
    uint32_t getTransferThresholdInSampleAggregates() const { return mThreshold; }
    uint64_t getTotalSampleAggregatesToTransfer() const { return mTotal; }
    uint32_t getKernelStreamPrimitiveID() const { return mKernelStreamPrimitiveID; }
    uint32_t getAcceptChangesCount() const { return mAccepted; }

    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // Base part, page-locked size, the GUID, continuous flag, DMA tap id, aggregate size,
    // over-transfer flag, the four observe flags, buffer coordinator, threshold, total (u64),
    // kernel stream id.
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    // Reads in exactly the written order; a field added to one side must be added at the same
    // place on the other, or the values after it shift.
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

  private:
    uint32_t mPageLockedBufferSize = 0;
    nQOBJ100::tGUID mDevice;
    uint32_t mIsContinuous = 0;
    // Starts as kNoPrimitiveID rather than 0, so that an unset link does not look like a link to
    // primitive 0. The kernel stream id below starts the same way.
    uint32_t mDMATapPrimitiveID = kNoPrimitiveID;
    uint32_t mSampleAggregateSize = 0;
    uint32_t mOverTransfer = 0;
    uint32_t mObserveTransferred = 0;
    uint32_t mObserveComplete = 0;
    uint32_t mObserveError = 0;
    uint32_t mObservePause = 0;
    uint32_t mBufferCoordinator = 0;
    uint32_t mThreshold = 0;
    uint64_t mTotal = 0;
    uint32_t mKernelStreamPrimitiveID = kNoPrimitiveID;
    // Left out of assignment and of the stream, because it tells about this object's calls and is
    // not a setting.
    uint32_t mAccepted = 0;
};

}  // namespace nQBUFD100

/*
 * Copies, streams and registers the settings of the DMA tap and of the transfer coordinator. Both
 * copy constructors build the bases and then go through the assignment operator, so that operator
 * decides which fields a copy carries. Streaming does nothing on a status already negative;
 * otherwise the base part goes first and the own fields follow in a fixed order, which
 * writeExternal and readExternal must share because position alone tells the values apart. The
 * tap's attribute list has a variable length, so its reader also checks key order and storage.
 */
#include "qbuf/tDMAPrimitiveSettings.h"

#include <new>

#include "qbuf/settingsClass.h"
#include "qobj/iObjectStream.h"
#include "qobj/tClass.h"

namespace nQBUFD100 {

QOBJ_DEFINE_CLASS_FRAME(tDMATapPrimitiveSettings, nQRTL100::tPrimitiveSettings)
QOBJ_DEFINE_CLASS_FRAME(tDMATransferCoordinatorPrimitiveSettingsEx, nQRTL100::tPrimitiveSettings)

// ---- DMA tap -------------------------------------------------------------------------------

tDMATapPrimitiveSettings::tDMATapPrimitiveSettings(const tDMATapPrimitiveSettings& other)
    : nQOBJ100::tObject(other), nQRTL100::tPrimitiveSettings(other) {
    *this = other;
}

// Takes the fields of other except mAccepted: the target keeps its own count, and a
// copy-constructed object starts at 0. A new field must be added here to reach copies.
tDMATapPrimitiveSettings& tDMATapPrimitiveSettings::operator=(
    const tDMATapPrimitiveSettings& other) {
    if (this == &other) return *this;
    mBlock = other.mBlock;  // may throw, before anything changed
    mDevice = other.mDevice;
    mDeviceSet = other.mDeviceSet;
    mBlockSet = other.mBlockSet;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tDMATapPrimitiveSettings::~tDMATapPrimitiveSettings() = default;

void tDMATapPrimitiveSettings::setConfigParamBlock(const tDMAConfigParamBlock& block) noexcept {
    try {
        mBlock = block;
        mBlockSet = 1;
    } catch (const std::bad_alloc&) {
        // A map copy that runs out of storage may leave mBlock half filled, so an empty block of
        // version 0 replaces it. The block held before the call is lost too.
        mBlock = tDMAConfigParamBlock();
        mBlockSet = 0;
    }
}

nQOBJ100::iCloneable* tDMATapPrimitiveSettings::clone(int32_t& status) const {
    return nQBUFR100::detail::cloneSettings(*this, status);
}

void tDMATapPrimitiveSettings::writeExternal(nQOBJ100::iObjectWriter& writer,
                                             int32_t& status) const {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
    writer.writeU32(mDeviceSet, status);
    mDevice.writeExternal(writer, status);
    // Version and attributes follow even when this flag is 0, so the layout does not depend on it
    // and the reader needs no branch.
    writer.writeU32(mBlockSet, status);
    writer.writeU32(mBlock.getVersion(), status);
    // The count precedes the pairs because readExternal loops by it. Attributes 0 = 5 and 3 = 7
    // give 2, 0, 5, 3, 7; std::map yields its keys ascending, as the reader demands.
    writer.writeU32(static_cast<uint32_t>(mBlock.attributes().size()), status);
    for (const auto& [key, value] : mBlock.attributes()) {
        writer.writeU32(key, status);
        writer.writeU32(value, status);
    }
}

void tDMATapPrimitiveSettings::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    reader.readU32(mDeviceSet, status);
    mDevice.readExternal(reader, status);
    reader.readU32(mBlockSet, status);
    uint32_t version = 0;
    uint32_t count = 0;
    reader.readU32(version, status);
    reader.readU32(count, status);
    // Filled apart from mBlock, so that a list failing part-way leaves the former block in place.
    tDMAConfigParamBlock block(version);
    // The count comes from the stream: attributes are taken one by one while they can be read.
    // The block is written in ascending key order, each key once; any other order is not one
    // of its streams.
    for (uint32_t i = 0; i < count && status >= 0; ++i) {
        uint32_t key = 0;
        uint32_t value = 0;
        reader.readU32(key, status);
        reader.readU32(value, status);
        // Leaving here keeps the reader's own error code; the order check below would otherwise
        // judge a key that was not read.
        if (status < 0) break;
        // The new key must exceed the largest one taken so far. Keys 0, 2, 3 pass; 0, 3, 2 stops
        // because 2 <= 3, and a repeated 2 because 2 <= 2. The empty test comes first since an
        // empty map has no last element to look at.
        if (!block.attributes().empty() && key <= block.attributes().rbegin()->first) {
            status = -88335;
            break;
        }
        // The setter drops a value it cannot store and reports nothing, so the key is looked up
        // again; a missing one becomes -50352, which also ends the loop.
        block.setU32Attribute(key, value);
        uint32_t stored = 0;
        if (!block.getU32Attribute(key, stored)) status = -50352;
    }
    if (status < 0) return;
    try {
        mBlock = block;
    } catch (const std::bad_alloc&) {
        status = -50352;
    }
}

// ---- transfer coordinator ------------------------------------------------------------------

using tCoordinator = tDMATransferCoordinatorPrimitiveSettingsEx;

// tObject is a virtual base, so the most derived class has to pass other to it; left out, it would
// be default-constructed.
tCoordinator::tDMATransferCoordinatorPrimitiveSettingsEx(const tCoordinator& other)
    : nQOBJ100::tObject(other), nQRTL100::tPrimitiveSettings(other) {
    *this = other;
}

// Field by field, without mAccepted, which counts calls on this object alone. The copy constructor
// relies on this list being complete.
tCoordinator& tCoordinator::operator=(const tCoordinator& other) {
    if (this == &other) return *this;
    mPageLockedBufferSize = other.mPageLockedBufferSize;
    mDevice = other.mDevice;
    mIsContinuous = other.mIsContinuous;
    mDMATapPrimitiveID = other.mDMATapPrimitiveID;
    mSampleAggregateSize = other.mSampleAggregateSize;
    mOverTransfer = other.mOverTransfer;
    mObserveTransferred = other.mObserveTransferred;
    mObserveComplete = other.mObserveComplete;
    mObserveError = other.mObserveError;
    mObservePause = other.mObservePause;
    mBufferCoordinator = other.mBufferCoordinator;
    mThreshold = other.mThreshold;
    mTotal = other.mTotal;
    mKernelStreamPrimitiveID = other.mKernelStreamPrimitiveID;
    nQRTL100::tPrimitiveSettings::operator=(other);
    return *this;
}

tCoordinator::~tDMATransferCoordinatorPrimitiveSettingsEx() = default;

nQOBJ100::iCloneable* tCoordinator::clone(int32_t& status) const {
    return nQBUFR100::detail::cloneSettings(*this, status);
}

void tCoordinator::writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::writeExternal(writer, status);
    writer.writeU32(mPageLockedBufferSize, status);
    mDevice.writeExternal(writer, status);
    // These ten values must stay in the same order as the pointer list in readExternal. Two
    // swapped entries would still read without error, as all are u32, but land in each other's
    // fields.
    for (uint32_t value : {mIsContinuous, mDMATapPrimitiveID, mSampleAggregateSize, mOverTransfer,
                           mObserveTransferred, mObserveComplete, mObserveError, mObservePause,
                           mBufferCoordinator, mThreshold})
        writer.writeU32(value, status);
    writer.writeU64(mTotal, status);
    writer.writeU32(mKernelStreamPrimitiveID, status);
}

void tCoordinator::readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) {
    if (status < 0) return;
    nQRTL100::tPrimitiveSettings::readExternal(reader, status);
    reader.readU32(mPageLockedBufferSize, status);
    mDevice.readExternal(reader, status);
    // Pointers, not values, so that the loop fills the members themselves.
    for (uint32_t* field : {&mIsContinuous, &mDMATapPrimitiveID, &mSampleAggregateSize,
                            &mOverTransfer, &mObserveTransferred, &mObserveComplete, &mObserveError,
                            &mObservePause, &mBufferCoordinator, &mThreshold})
        reader.readU32(*field, status);
    reader.readU64(mTotal, status);
    reader.readU32(mKernelStreamPrimitiveID, status);
}

namespace {
// The stand-in registers its classes when it is loaded, as the buffer library does.
nQBUFR100::detail::tSettingsRegistration<tDMATapPrimitiveSettings> gTapRegistration;
nQBUFR100::detail::tSettingsRegistration<tDMATransferCoordinatorPrimitiveSettingsEx>
    gCoordinatorRegistration;
}  // namespace

}  // namespace nQBUFD100

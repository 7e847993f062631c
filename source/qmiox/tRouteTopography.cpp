/*
 * Keeps one decompressed topography alive for as long as it has holders. acquire and release
 * change the count between _enter and _leave, so their decompression and cleanup calls run one at
 * a time. The step from 0 to 1 decompresses and the step from 1 to 0 cleans up; a step such as 1
 * to 2 changes only the count.
 */
#include "qmiox/tRouteTopography.h"

#include "qmior/status.h"

namespace nQVELX100 {

tTopographySharedState::tTopographySharedState(const tTopographyData& data) : mData(data) {
    tSyncParameters parameters;
    parameters.kind = kSyncKindLock;
    mLock = syncOpen(parameters, mLockStatus);
}

tTopographySharedState::~tTopographySharedState() {
    if (mLockStatus >= 0 && mLock != nullptr) {
        int32_t closing = 0;
        syncClose(mLock, closing);
        mLock = nullptr;
    }
    // Three references left over still mean one decompression, so one cleanup settles them all.
    // Its errors end in scratch, as a destructor has no caller to tell.
    if (mReferenceCount != 0) {
        nQSTAT100::tStatus2 scratch;
        nQRTX210::tTopographyInformation* information = mInformation.load();
        nQRTX230::tDecompressor::cleanupTopographyDecompression(information, mContext, scratch);
        mInformation.store(information);
        mReferenceCount = 0;
    }
}

// On false the lock is not held, so the caller must return without calling _leave.
bool tTopographySharedState::_enter(nQSTAT100::tStatus2& status) {
    // The constructor has no status to report to, so a failed opening comes out here.
    nQVELR100::mergeCode(status, mLockStatus);
    // A lock that was not opened is never used.
    if (status.isFatal() || mLock == nullptr) return false;
    int32_t locking = 0;
    mLock->lock(kSyncWaitForever, locking);
    if (locking < 0) {
        nQVELR100::mergeCode(status, locking);
        return false;
    }
    return true;
}

void tTopographySharedState::_leave(nQSTAT100::tStatus2& status) {
    int32_t unlocking = 0;
    mLock->unlock(unlocking);
    nQVELR100::mergeCode(status, unlocking);
}

void tTopographySharedState::acquire(nQSTAT100::tStatus2& status) {
    if (!_enter(status)) return;
    if (++mReferenceCount == 1) {
        nQRTX210::tTopographyInformation* information =
            nQRTX230::tDecompressor::decompressTopography(
                kTopographyVersionWord, mData.decompressedSize, mData.compressed,
                mData.compressedSize, mData.words, mData.wordCount, mData.terminalSets, mContext,
                status);
        // Pairs with the acquire load in getInformation: a reader without the lock that sees the
        // pointer also sees the data behind it.
        mInformation.store(information, std::memory_order_release);
        // A failed decompression takes no reference: the next acquire tries again rather than
        // reporting success without a topography.
        if (status.isFatal()) mReferenceCount = 0;
    }
    _leave(status);
}

void tTopographySharedState::release(nQSTAT100::tStatus2& status) {
    if (!_enter(status)) return;
    // A release without a reference would wrap the count round.
    if (mReferenceCount != 0 && --mReferenceCount == 0) {
        nQRTX210::tTopographyInformation* information = mInformation.load();
        nQRTX230::tDecompressor::cleanupTopographyDecompression(information, mContext, status);
        mInformation.store(information, std::memory_order_release);
    }
    _leave(status);
}

}  // namespace nQVELX100

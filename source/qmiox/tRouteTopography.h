// Route topographies: a board layout's routing network, kept compressed and handed to the
// routing library decompressed while it holds a reference. One shared state per topography
// class, built at load: a lock, the reference count and the decompressed information.
#pragma once
#include <atomic>
#include <cstdint>
#include <new>

#include "package/tClassFrame.h"
#include "qhost/sync.h"
#include "qmior/newInstanceAs.h"
#include "qobj/tClass.h"
#include "qrtx2/iTopography.h"
#include "qrtx2/tDecompressor.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

// The constants of one topography class.
struct tTopographyData {
    const uint8_t* compressed;
    uint32_t compressedSize;
    uint32_t decompressedSize;
    const uint32_t* words;
    uint32_t wordCount;
    // Indexed by terminal-set number, ended by a null entry.
    const char* const* terminalSets;
};

// The version word every topography is decompressed with.
inline constexpr uint32_t kTopographyVersionWord = 0x01004012;

class tTopographySharedState {
  public:
    // Opens the lock; how that went is the lock status.
    explicit tTopographySharedState(const tTopographyData& data);
    // Closes the lock and frees information that references still hold.
    ~tTopographySharedState();
    tTopographySharedState(const tTopographySharedState&) = delete;
    tTopographySharedState& operator=(const tTopographySharedState&) = delete;

    // Takes a reference; the first one decompresses.
    void acquire(nQSTAT100::tStatus2& status);
    // Gives one back; the last one frees the information. Without a reference it does nothing.
    void release(nQSTAT100::tStatus2& status);

    nQRTX210::tTopographyInformation* getInformation() const {
        return mInformation.load(std::memory_order_acquire);
    }
    uint64_t getReferenceCount() const { return mReferenceCount; }
    int32_t getLockStatus() const { return mLockStatus; }

  private:
    // False when the caller's status holds an error; the lock is taken when true.
    bool _enter(nQSTAT100::tStatus2& status);
    void _leave(nQSTAT100::tStatus2& status);

    const tTopographyData& mData;
    int32_t mLockStatus = 0;
    iSync* mLock = nullptr;
    // Written under the lock; read without it by getTopographyInformation.
    std::atomic<nQRTX210::tTopographyInformation*> mInformation{nullptr};
    void* mContext = nullptr;
    uint64_t mReferenceCount = 0;
};

// The code every topography class shares; tSelf gives the constants and its class frame.
template <class tSelf>
class tRouteTopography : public nQRTX230::iReferenceCountingTopography {
  public:
    // Set while the library is loaded.
    static inline tTopographySharedState* sState = nullptr;

    nQRTX210::tTopographyInformation* getTopographyInformation() override {
        return sState != nullptr ? sState->getInformation() : nullptr;
    }
    void acquire(nQSTAT100::tStatus2& status) override {
        if (_hasState(status)) sState->acquire(status);
    }
    void release(nQSTAT100::tStatus2& status) override {
        if (_hasState(status)) sState->release(status);
    }
    // A new instance shares its class's state; it is made through the class, so that deleting
    // it through the class keeps the broker's books.
    nQOBJ100::iCloneable* clone(int32_t& status) const override {
        if (status < 0) return nullptr;
        nQOBJ100::tClass* cls =
            const_cast<tSelf&>(static_cast<const tSelf&>(*this)).getClass(status);
        if (cls == nullptr) {
            nQVELR100::setCode(status, nQVELR100::kErrWrongClass);
            return nullptr;
        }
        return static_cast<nQOBJ100::iCloneable*>(newInstanceAs<tSelf>(*cls, status));
    }
    void writeExternal(nQOBJ100::iObjectWriter&, int32_t&) const override {}
    void readExternal(nQOBJ100::iObjectReader&, int32_t&) override {}

  private:
    static bool _hasState(nQSTAT100::tStatus2& status) {
        if (sState != nullptr) return true;
        if (status.isNotFatal()) nQVELR100::setCode(status, nQVELR100::kErrNullPointer);
        return false;
    }
};

}  // namespace nQVELX100

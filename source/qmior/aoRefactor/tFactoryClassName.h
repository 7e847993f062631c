// The factory class name of a writer block: a narrow string that remembers when it could not
// get storage, so that its settings object reports -50352 at its next use instead of carrying
// a wrong name.
#pragma once
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "qmior/status.h"
#include "qmior/tSettingsFrame.h"
#include "qobj/iObjectStream.h"

namespace nQVELR100 {

class tFactoryClassName {
  public:
    tFactoryClassName() = default;
    tFactoryClassName(const tFactoryClassName& other) { *this = other; }
    // A copy of a name without storage has none either.
    tFactoryClassName& operator=(const tFactoryClassName& other) noexcept {
        if (this != &other) {
            assign(other.mValue);
            if (other.mAllocationFailed) mAllocationFailed = true;
        }
        return *this;
    }
    ~tFactoryClassName() = default;

    // A copy that cannot get storage keeps the old text and sets the flag, which stays set.
    void assign(std::string_view text) noexcept {
        try {
            mValue.assign(text);
        } catch (const std::bad_alloc&) {
            mAllocationFailed = true;
        }
    }
    // The string read replaces the name; nothing changes when the read fails.
    void read(nQOBJ100::iObjectReader& reader, int32_t& status) {
        std::string text;
        reader.readString(text, status);
        if (status >= 0) mValue.swap(text);
    }

    // A set flag turns success or a warning into -50352.
    void mergeFlag(int32_t& status) const { mergeLostStorage(mAllocationFailed, status); }
    void mergeFlag(nQSTAT100::tStatus2& status) const {
        if (mAllocationFailed) setCode(status, kErrAllocationFailed);
    }

    const std::string& get() const { return mValue; }
    bool isAllocationFailed() const { return mAllocationFailed; }

  private:
    std::string mValue;
    bool mAllocationFailed = false;
};

}  // namespace nQVELR100

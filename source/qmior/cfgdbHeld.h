// One reference to a configuration-store object (a configuration, an object, a blob), released
// when the holder goes.
#pragma once
#include <utility>

namespace nQVELR100 {

template <class T>
class tCfgdbHeld {
  public:
    tCfgdbHeld() = default;
    // Takes over a reference the caller holds.
    explicit tCfgdbHeld(T* object) : mObject(object) {}
    tCfgdbHeld(const tCfgdbHeld&) = delete;
    tCfgdbHeld& operator=(const tCfgdbHeld&) = delete;
    tCfgdbHeld(tCfgdbHeld&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    tCfgdbHeld& operator=(tCfgdbHeld&& other) noexcept {
        if (this != &other) {
            reset();
            mObject = std::exchange(other.mObject, nullptr);
        }
        return *this;
    }
    ~tCfgdbHeld() { reset(); }

    void reset() {
        if (T* object = std::exchange(mObject, nullptr)) object->Release();
    }
    // Where a store call answers the object; what was held before is released first.
    T** out() {
        reset();
        return &mObject;
    }
    T* get() const { return mObject; }
    T* operator->() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }
    // Hands the reference to the caller.
    T* release() { return std::exchange(mObject, nullptr); }

  private:
    T* mObject = nullptr;
};

}  // namespace nQVELR100

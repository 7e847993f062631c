// A pointer to an object whose life the holder does not control. The object carries a
// tWatchedTarget, which on destruction clears every tWatchedPtr to it; a tWatchedPtr destroyed
// first takes itself off the target's list. Either may die first and no one is left pointing at
// freed memory. Nothing here allocates or throws: the links are intrusive.
//
// Single-threaded, like the experts that use it.
#pragma once

namespace nQVELX100 {

class tWatchedTarget;

class tWatchedLink {
  public:
    tWatchedLink(const tWatchedLink&) = delete;
    tWatchedLink& operator=(const tWatchedLink&) = delete;

  protected:
    tWatchedLink() noexcept = default;
    ~tWatchedLink() { _unlink(); }

    void _link(tWatchedTarget& target) noexcept;
    void _unlink() noexcept;
    bool _isLinked() const noexcept { return mTarget != nullptr; }

  private:
    friend class tWatchedTarget;
    tWatchedTarget* mTarget = nullptr;
    tWatchedLink* mPrevious = nullptr;
    tWatchedLink* mNext = nullptr;
};

class tWatchedTarget {
  public:
    tWatchedTarget() noexcept = default;
    // A copy is a new object: no one watches it yet.
    tWatchedTarget(const tWatchedTarget&) noexcept {}
    tWatchedTarget& operator=(const tWatchedTarget&) noexcept { return *this; }
    ~tWatchedTarget() {
        while (mFirst != nullptr) mFirst->_unlink();
    }

  private:
    friend class tWatchedLink;
    tWatchedLink* mFirst = nullptr;
};

inline void tWatchedLink::_link(tWatchedTarget& target) noexcept {
    _unlink();
    mTarget = &target;
    mNext = target.mFirst;
    if (mNext != nullptr) mNext->mPrevious = this;
    target.mFirst = this;
}

inline void tWatchedLink::_unlink() noexcept {
    if (mTarget == nullptr) return;
    if (mPrevious != nullptr)
        mPrevious->mNext = mNext;
    else
        mTarget->mFirst = mNext;
    if (mNext != nullptr) mNext->mPrevious = mPrevious;
    mTarget = nullptr;
    mPrevious = nullptr;
    mNext = nullptr;
}

// T derives from tWatchedTarget. Reads null once the target is gone.
template <class T>
class tWatchedPtr : private tWatchedLink {
  public:
    tWatchedPtr() noexcept = default;
    explicit tWatchedPtr(T* object) noexcept { reset(object); }
    tWatchedPtr(const tWatchedPtr& other) noexcept : tWatchedLink() { reset(other.get()); }
    tWatchedPtr& operator=(const tWatchedPtr& other) noexcept {
        if (this != &other) reset(other.get());
        return *this;
    }
    ~tWatchedPtr() = default;

    void reset(T* object = nullptr) noexcept {
        _unlink();
        mObject = object;
        if (object != nullptr) _link(static_cast<tWatchedTarget&>(*object));
    }
    T* get() const noexcept { return _isLinked() ? mObject : nullptr; }

  private:
    // Kept apart from the link: T may sit at another address than its tWatchedTarget part.
    T* mObject = nullptr;
};

}  // namespace nQVELX100

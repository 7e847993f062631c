// The library's static objects, built in one fixed order at load and destroyed in reverse
// order at unload.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "package/tClassFrame.h"
#include "qobj/tClass.h"

namespace nQVELR100 {

class tStaticObjectList {
  public:
    tStaticObjectList() = default;
    ~tStaticObjectList() { destroyAll(); }
    tStaticObjectList(const tStaticObjectList&) = delete;
    tStaticObjectList& operator=(const tStaticObjectList&) = delete;

    // Builds an object that lives until unload.
    template <class T, class... tArgs>
    T* add(tArgs&&... args) {
        try {
            auto holder = std::make_unique<tHolder<T>>(std::forward<tArgs>(args)...);
            T* object = &holder->object;
            mObjects.push_back(std::move(holder));
            return object;
        } catch (const std::bad_alloc&) {
            _fail(kErrAllocationFailed);
            return nullptr;
        }
    }

    // Runs `destroy` at unload, in reverse order with everything else.
    void atUnload(std::function<void()> destroy);

    template <class T>
    void registerClass(const char* name) {
        _register(name, &createInstance<T>, &destroyInstance, &T::kClassIDWord);
    }
    template <class T>
    void registerAbstractClass(const char* name) {
        _register(name, &createAbstractInstance, &destroyAbstractInstance, &T::kClassIDWord);
    }

    // The names this library registered, in order.
    const std::vector<const char*>& getRegisteredNames() const { return mRegisteredNames; }

    // The first failure met while building; 0 when everything was built.
    int32_t getStatus() const { return mStatus; }
    void destroyAll();

  private:
    struct tEntry {
        virtual ~tEntry() = default;
    };
    template <class T>
    struct tHolder : tEntry {
        template <class... tArgs>
        explicit tHolder(tArgs&&... args) : object(std::forward<tArgs>(args)...) {}
        T object;
    };
    struct tAction : tEntry {
        explicit tAction(std::function<void()> f) : action(std::move(f)) {}
        ~tAction() override {
            if (action) action();
        }
        std::function<void()> action;
    };

    void _register(const char* name, nQOBJ100::tCreator creator, nQOBJ100::tDestroyer destroyer,
                   const void* classIDWord);
    void _fail(int32_t code) { mergeCode(mStatus, code); }

    std::vector<std::unique_ptr<tEntry>> mObjects;
    std::vector<const char*> mRegisteredNames;
    int32_t mStatus = 0;
};

// The list of this library, built when it is loaded.
tStaticObjectList& staticObjects();

}  // namespace nQVELR100

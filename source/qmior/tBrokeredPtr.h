// Owns an object made through a broker class and deletes it through that class, so the
// broker's books balance on every path, including a constructor or initialize that stops
// half-way.
#pragma once
#include <cstdint>
#include <memory>

#include "qobj/tClass.h"
#include "qobj/tObject.h"

namespace nQVELX100 {

class tBrokeredDeleter {
  public:
    tBrokeredDeleter() = default;
    explicit tBrokeredDeleter(const nQOBJ100::tClass* cls) : mClass(cls) {}
    template <class T>
    void operator()(T* object) const {
        if (object == nullptr || mClass == nullptr) return;
        int32_t status = 0;
        mClass->deleteInstance(object, status);
    }
    const nQOBJ100::tClass* getClass() const { return mClass; }

  private:
    // Registered classes live as long as the library, so this pointer never outlives its class.
    const nQOBJ100::tClass* mClass = nullptr;
};

template <class T>
using tBrokeredPtr = std::unique_ptr<T, tBrokeredDeleter>;

// Takes an instance that `cls` made; null stays empty.
template <class T>
tBrokeredPtr<T> adoptBrokered(T* object, const nQOBJ100::tClass& cls) {
    return tBrokeredPtr<T>(object, tBrokeredDeleter(&cls));
}

}  // namespace nQVELX100

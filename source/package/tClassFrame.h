// The class frame of every class the library registers with the object broker: its class-id
// word and checked cast, its storage from the platform allocator, and the uniform creators
// and destroyers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "qhost/memory.h"
#include "qmior/status.h"
#include "qobj/tObject.h"

namespace nQVELR100 {

// Storage of brokered objects comes from the platform allocator; a failure there is a
// std::bad_alloc for code that uses `new` directly.
void* allocateObjectStorage(std::size_t size);
void freeObjectStorage(void* block);

// Creator of a concrete class.
template <class T>
nQOBJ100::tObject* createInstance(int32_t& status) {
    if (status < 0) return nullptr;
    void* block = _memNewUsingCRT(sizeof(T), 0, status);
    if (block == nullptr) return nullptr;
    try {
        T* object = ::new (block) T();
        return static_cast<nQOBJ100::tObject*>(object);
    } catch (const std::bad_alloc&) {
        _memDelete(block);
        setCode(status, kErrAllocationFailed);
        return nullptr;
    }
}

// Destroyer of every concrete class: nothing happens with an error in the status.
void destroyInstance(nQOBJ100::tObject* object, int32_t& status);

// Creator and destroyer of every abstract class: -88306 unless the status holds an error.
nQOBJ100::tObject* createAbstractInstance(int32_t& status);
void destroyAbstractInstance(nQOBJ100::tObject* object, int32_t& status);

}  // namespace nQVELR100

// In a class body: the class-id word, the checked cast and the platform storage.
#define QVELRU_CLASS_FRAME()                                                            \
    QOBJ_CLASS_FRAME()                                                                  \
  public:                                                                               \
    static void* operator new(std::size_t size) {                                       \
        return ::nQVELR100::allocateObjectStorage(size);                                \
    }                                                                                   \
    static void* operator new(std::size_t, void* place) noexcept { return place; }      \
    static void operator delete(void* block) { ::nQVELR100::freeObjectStorage(block); } \
                                                                                        \
  private:

// In a source file: the class-id word and the cast over the registered bases listed.
#define QVELRU_DEFINE_CLASS_FRAME(T, ...) QOBJ_DEFINE_CLASS_FRAME(T, __VA_ARGS__)

/*
 * Gives brokered objects their storage and shared destroyers, turning a null block into
 * std::bad_alloc and leaving a status that already holds an error untouched.
 */
#include "package/tClassFrame.h"

namespace nQVELR100 {

void* allocateObjectStorage(std::size_t size) {
    int32_t status = 0;
    void* block = _memNewUsingCRT(size, 0, status);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void freeObjectStorage(void* block) { _memDelete(block); }

void destroyInstance(nQOBJ100::tObject* object, int32_t& status) {
    // A null object is accepted and leaves the status unchanged.
    if (status < 0 || object == nullptr) return;
    delete object;
}

nQOBJ100::tObject* createAbstractInstance(int32_t& status) {
    if (status >= 0) status = kErrAbstractClass;
    return nullptr;
}

void destroyAbstractInstance(nQOBJ100::tObject*, int32_t& status) {
    if (status >= 0) status = kErrAbstractClass;
}

}  // namespace nQVELR100

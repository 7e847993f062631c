/*
 * Finds the file of the module around an address with dladdr, and gives tests a switch that makes
 * this fail and a reset for the whole set of services.
 */
#include "win/module.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>

#include "win/internalState.h"
#include "win/testing.h"

namespace {
std::atomic<bool> gFailModuleFileName{false};
}

uint32_t GetModuleFileNameA(void* address, char* buffer, uint32_t size) {
    if (gFailModuleFileName || buffer == nullptr || size == 0) return 0;
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return 0;
    const std::size_t length = std::strlen(info.dli_fname);
    // Leaves room for the terminator: a path of 10 characters with size 8 copies 7 and answers 7.
    const std::size_t copied = length < size ? length : size - 1;
    std::memcpy(buffer, info.dli_fname, copied);
    buffer[copied] = '\0';
    return static_cast<uint32_t>(copied);
}

namespace nWIN::testing {
void failModuleFileName(bool on) { gFailModuleFileName = on; }
void reset() {
    gFailModuleFileName = false;
    nWIN::detail::resetServices();
}
}  // namespace nWIN::testing

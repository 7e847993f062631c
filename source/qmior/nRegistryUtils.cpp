/*
 * Reads a registry string in two queries, one for its size and one for its bytes, through a
 * temporary buffer that is trimmed before it reaches the result. Failures go into the record, and
 * the key and the buffer are released on each path that obtained them.
 */
#include "qmior/nRegistryUtils.h"

#include <cstring>
#include <new>

#include "qhost/memory.h"
#include "qmior/status.h"
#include "win/registry.h"

namespace nQVELR100::nQGLORN_1_0::nRegistryUtils {

namespace {
void fail(tStatusRecord& record, int32_t code, uint32_t line) {
    setStatusRecord(record, code, kComponentName, kSourceFile, line);
}
}  // namespace

void readString(const char16_t* subKey, const char16_t* valueName, std::u16string& result,
                tStatusRecord& record) {
    if (record.code < 0) return;
    HKEY key{};
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        fail(record, kErrRegistry, 166);
        return;
    }
    // The registry counts bytes, not characters: "AB" with its NUL gives 6, so the buffer gets 7
    // units (14 bytes) and the trim below leaves 2.
    uint32_t size = 0;
    if (RegQueryValueExW(key, valueName, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        fail(record, kErrRegistry, 179);
        size = 0;
    }
    // Twice the room the registry is told of, zero-filled: the text always ends with a NUL
    // inside the buffer, whatever the value holds.
    const std::size_t units = static_cast<std::size_t>(size) + 1;
    int32_t allocation = 0;
    auto* buffer = static_cast<char16_t*>(_memNewUsingCRT(units * sizeof(char16_t), 0, allocation));
    if (buffer == nullptr) {
        fail(record, kErrAllocationFailed, 202);
        RegCloseKey(key);
        return;
    }
    std::memset(buffer, 0, units * sizeof(char16_t));
    // One byte more than measured is offered, unless adding it wraps: for 0xFFFFFFFF the sum is 0,
    // so size itself is passed.
    uint32_t told = size + 1 < size ? size : size + 1;
    if (RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<uint8_t*>(buffer),
                         &told) != ERROR_SUCCESS) {
        fail(record, kErrRegistry, 193);
        // Clearing again drops anything a failed query left behind, so the trim reaches length 0
        // and the result becomes empty.
        std::memset(buffer, 0, units * sizeof(char16_t));
    }
    std::size_t length = units;
    while (length > 0 && buffer[length - 1] == 0) --length;
    try {
        result.assign(buffer, length);
    } catch (const std::exception&) {
        fail(record, kErrAllocationFailed, 202);
    }
    RegCloseKey(key);
    _memDelete(buffer);
}

}  // namespace nQVELR100::nQGLORN_1_0::nRegistryUtils

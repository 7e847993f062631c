/*
 * Turns a driver name into a registry path, opens that key for reading and fetches one 32-bit
 * value from it. The path builder runs first, and its failure ends the read with the status
 * already set. Absence is answered by false alone, while other failures also go into the status,
 * so a caller must look at both. No state changes between calls, and each opened key is closed
 * within its call.
 */
#include "includes/qrtbase/impl/tRegistryDriverParametersDataProvider.h"

#include <cstring>
#include <new>

#include "qmior/status.h"

namespace nQRTBASE100 {

namespace {
constexpr const char* kSourceFile =
    "includes\\qrtbase\\impl\\tRegistryDriverParametersDataProvider";
constexpr int32_t kErrInvalidName = -50003;
constexpr int32_t kErrRegistryAccess = -50202;
}  // namespace

bool tRegistryDriverParametersDataProvider::_buildParametersKeyPath(
    const char* driverName, std::u16string& path, nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return false;
    if (driverName == nullptr || *driverName == '\0') {
        nQVELR100::setError(status, kErrInvalidName, kSourceFile, 63);
        return false;
    }
    std::size_t length = std::strlen(driverName);
    // The check above ensures at least one character here. One letter at most is dropped: with the
    // suffix "k\Parameters", "abc", "abck" and "abcu" all lead to "abck\Parameters", while "abkk"
    // keeps its first k.
    if (driverName[length - 1] == 'k' || driverName[length - 1] == 'u') --length;
    try {
        path.assign(mKeyPrefix);
        // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9; a signed char would
        // widen to 0xFFE9.
        for (std::size_t i = 0; i < length; ++i)
            path.push_back(static_cast<unsigned char>(driverName[i]));
        path.append(mKeySuffix);
    } catch (const std::exception&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
        return false;
    }
    return true;
}

bool tRegistryDriverParametersDataProvider::readU32Parameter(const char* driverName,
                                                             const char16_t* valueName,
                                                             uint32_t* result,
                                                             nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    if (result == nullptr) {
        nQVELR100::setCode(status, nQVELR100::kErrNullPointer);
        return false;
    }
    *result = 0;
    std::u16string path;
    if (!_buildParametersKeyPath(driverName, path, status)) return false;

    HKEY key{};
    const LONG opened = RegOpenKeyExW(mRootKey, path.c_str(), 0, KEY_READ, &key);
    if (opened != ERROR_SUCCESS) {
        if (opened != ERROR_FILE_NOT_FOUND)
            nQVELR100::setError(status, kErrRegistryAccess, kSourceFile, 194);
        return false;
    }
    // Read into a local word: the result is written only once the type is known to be right.
    uint32_t value = 0;
    uint32_t type = REG_NONE;
    // Passed in as the buffer's capacity, 4 bytes. A longer value fails the query with
    // ERROR_MORE_DATA and so is reported as an access error before its type is looked at.
    uint32_t size = sizeof value;
    const LONG queried =
        RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<uint8_t*>(&value), &size);
    // Closed before the answer is examined, so that no return below leaks the handle.
    RegCloseKey(key);
    if (queried != ERROR_SUCCESS) {
        if (queried != ERROR_FILE_NOT_FOUND)
            nQVELR100::setError(status, kErrRegistryAccess, kSourceFile, 213);
        return false;
    }
    // A value of another type that fits in 4 bytes gets this far, so the size alone proves
    // nothing.
    if (type != REG_DWORD) {
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, 217);
        return false;
    }
    *result = value;
    return true;
}

}  // namespace nQRTBASE100

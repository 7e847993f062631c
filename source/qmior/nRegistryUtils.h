// The utility library's registry reader.
#pragma once
#include <string>

#include "qmior/tStatusRecord.h"

namespace nQVELR100::nQGLORN_1_0::nRegistryUtils {

inline constexpr const char* kSourceFile = "nRegistryUtils";
inline constexpr int32_t kErrRegistry = -50204;

// Reads a string value of a key below HKEY_LOCAL_MACHINE, without its trailing NUL characters.
// A key that cannot be opened leaves the result unchanged; a value that cannot be read leaves
// it empty. Nothing when the record holds an error.
void readString(const char16_t* subKey, const char16_t* valueName, std::u16string& result,
                tStatusRecord& record);

}  // namespace nQVELR100::nQGLORN_1_0::nRegistryUtils

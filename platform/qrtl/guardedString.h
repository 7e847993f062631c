// String storage of the runtime library's value types: a failed allocation answers false
// instead of throwing. Internal to the stand-in.
#pragma once
#include <string>
#include <string_view>

namespace nQRTL100::detail {

// Gets the buffer of an empty string.
bool acquireEmptyBuffer(std::string& target);
// Copies the text; on failure the target is left empty.
bool assignGuarded(std::string& target, std::string_view text);

}  // namespace nQRTL100::detail

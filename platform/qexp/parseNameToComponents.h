// Splits a full physical channel name such as "Dev1/ai0" into its device and channel parts.
#pragma once
#include <string>

namespace nQMAI100 {

// The device part before the first "/", the channel part after it; a name without "/" is a
// channel of no named device. False, both parts untouched, for an empty name or channel part.
bool parseNameToComponentsW(const std::u16string& name, std::u16string& device,
                            std::u16string& channel);

}  // namespace nQMAI100

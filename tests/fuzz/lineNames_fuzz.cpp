// Fuzz target: arbitrary UTF-16 text as a digital channel's physical channel name. A name is
// either refused with nothing added, or read into at most 32 lines of one port, each numbered
// within 0 to 31. Input: little-endian units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qdig/tLineTree.h"

namespace nQVELRU_FUZZ {

inline void checkLineNames(const uint8_t* data, std::size_t size) {
    std::u16string name;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        name.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    std::vector<nQDIGX100::tLineName> lines;
    nQSTAT100::tStatus2 status;
    nQDIGX100::expandLineNames(name, lines, status);
    if (status.code < 0) {
        if (!lines.empty()) std::abort();
        return;
    }
    if (lines.empty() || lines.size() > 32) std::abort();
    for (const auto& line : lines)
        if (line.port != lines.front().port || line.line > nQDIGX100::kMaximumLineNumber)
            std::abort();
}

}  // namespace nQVELRU_FUZZ

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    nQVELRU_FUZZ::checkLineNames(data, size);
    return 0;
}

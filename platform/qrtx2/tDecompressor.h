// Expansion of a built-in compressed topography into the topography information the routing
// library works on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qstat/tStatus2.h"

namespace nQRTX210 {

// What a decompression produced. The stand-in keeps the inputs it was given.
class tTopographyInformation {
  public:
    uint64_t serial = 0;  // 1 upward in decompression order
    uint32_t versionWord = 0;
    uint32_t decompressedSize = 0;
    std::vector<uint8_t> compressed;
    std::vector<uint32_t> words;
    std::vector<std::string> terminalSets;  // indexed by terminal-set number
};

}  // namespace nQRTX210

namespace nQRTX230 {

class tDecompressor {
  public:
    // `terminalSetNames` ends with a null entry. `context` is the caller's slot for what the
    // decompression keeps until its cleanup. Null with an error in the status.
    static nQRTX210::tTopographyInformation* decompressTopography(
        uint32_t versionWord, uint32_t decompressedSize, const uint8_t* compressed,
        uint32_t compressedSize, const uint32_t* words, uint32_t wordCount,
        const char* const* terminalSetNames, void*& context, nQSTAT100::tStatus2& status);
    // Frees what decompressTopography answered, given with the context it handed out; both are
    // nulled. Runs whatever the status holds, so that the information is never lost.
    static void cleanupTopographyDecompression(nQRTX210::tTopographyInformation*& information,
                                               void*& context, nQSTAT100::tStatus2& status);
};

}  // namespace nQRTX230

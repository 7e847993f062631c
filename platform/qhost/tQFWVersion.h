// A framework version word, with its text form "a.b.c.d" (the highest byte first).
#pragma once
#include <cstddef>
#include <cstdint>

class tQFWVersion {
  public:
    constexpr tQFWVersion() = default;
    constexpr explicit tQFWVersion(uint32_t versionWord) : word(versionWord) {}

    constexpr uint32_t getWord() const { return word; }
    // Writes as much of the text as fits, always terminated; nothing into a null or empty buffer.
    void toString(char* buffer, std::size_t capacity) const;

    uint32_t word = 0;
};

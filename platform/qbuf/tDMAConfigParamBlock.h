// The buffer library's DMA configuration parameter block: u32 attributes by key.
#pragma once
#include <cstdint>
#include <map>

namespace nQBUFD100 {

class tDMAConfigParamBlock {
  public:
    explicit tDMAConfigParamBlock(uint32_t version = 0) : mVersion(version) {}

    // Keys the library knows: 0, 2, 3, 0x10001, 0x10003, 0x10004, 0x30000. Storage that cannot
    // be had drops the value.
    void setU32Attribute(uint32_t key, uint32_t value) noexcept;
    // False when the key was never set.
    bool getU32Attribute(uint32_t key, uint32_t& value) const;
    uint32_t getVersion() const { return mVersion; }
    const std::map<uint32_t, uint32_t>& attributes() const { return mAttributes; }

  private:
    uint32_t mVersion;
    std::map<uint32_t, uint32_t> mAttributes;
};

}  // namespace nQBUFD100

// What a digital channel knows of one of its lines: where the line sits in its port, in the
// task's ports and in the channel's own value.
#pragma once
#include <cstdint>
#include <string>

namespace nQDIGX100 {

class tLineNode;

class tDigLineInfo {
  public:
    // The node is the tree's; the channel drops its line infos before its lines leave the tree.
    explicit tDigLineInfo(const tLineNode& node) : mNode(&node) {}
    virtual ~tDigLineInfo() = default;
    tDigLineInfo(const tDigLineInfo&) = delete;
    tDigLineInfo& operator=(const tDigLineInfo&) = delete;

    const tLineNode& getLineNode() const { return *mNode; }

    // Set at the channel's compile: the line's bit in its port, its port's place among the
    // task's ports, and the line's bit in the channel's value.
    uint32_t lineOffset = 0;
    uint32_t portOffset = 0;
    uint32_t waveformOffset = 0;

  private:
    const tLineNode* mNode;
};

}  // namespace nQDIGX100

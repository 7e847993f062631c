// The channel group of a correlated digital task: every channel must agree on the transfer
// attributes of the group's direction, and the agreed values go into the device node.
#pragma once
#include "package/tClassFrame.h"
#include "qdig/tChannelGroup.h"

namespace nQVELX100 {

class tCDIOChannelGroup : public nQDIGX100::tChannelGroup {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kSourceFile = "qmiox/cdio/tCDIOChannelGroup";
    static constexpr int32_t kErrChannelsDisagree = -200106;

    tCDIOChannelGroup();
    ~tCDIOChannelGroup() override;

    // The base's compile; then, with a good status, the agreement of the group's direction.
    void compile(nQSTAT100::tStatus2& status) override;

  private:
    void _agreeInputChannels(nQSTAT100::tStatus2& status);
    void _agreeOutputChannels(nQSTAT100::tStatus2& status);
};

}  // namespace nQVELX100

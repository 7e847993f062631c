// Follows the control codes a runtime part (a supervisor) is driven with and keeps its state,
// taking into account which of the six generic codes the supervisor handles.
#pragma once
#include <cstdint>

#include "qstat/tStatus2.h"

namespace nQRTBASE100 {

class iStateTracker {
  public:
    virtual ~iStateTracker() = default;
    virtual void beginTransition(uint32_t code, nQSTAT100::tStatus2& status) = 0;
    virtual void transition(uint32_t code, nQSTAT100::tStatus2& status) = 0;
    virtual bool handles1(nQSTAT100::tStatus2& status) = 0;
    virtual bool handles4100(nQSTAT100::tStatus2& status) = 0;
    virtual bool handles2(nQSTAT100::tStatus2& status) = 0;
    virtual bool handles3(nQSTAT100::tStatus2& status) = 0;
    virtual bool handles4101(nQSTAT100::tStatus2& status) = 0;
    virtual bool handles4(nQSTAT100::tStatus2& status) = 0;
    virtual bool handlesControl(uint32_t code, nQSTAT100::tStatus2& status) = 0;
    virtual int32_t getState() = 0;
    virtual void setHandles1(bool handled, nQSTAT100::tStatus2& status) = 0;
    virtual void setHandles4100(bool handled, nQSTAT100::tStatus2& status) = 0;
    virtual void setHandles2(bool handled, nQSTAT100::tStatus2& status) = 0;
    virtual void setHandles3(bool handled, nQSTAT100::tStatus2& status) = 0;
    virtual void setHandles4101(bool handled, nQSTAT100::tStatus2& status) = 0;
    virtual void setHandles4(bool handled, nQSTAT100::tStatus2& status) = 0;
};

// States: 0 before the first control, then 10 to 70 in steps of 10.
class tSupStateTracker : public iStateTracker {
  public:
    tSupStateTracker() = default;
    ~tSupStateTracker() override = default;

    // Does nothing: the state moves when a control has been executed.
    void beginTransition(uint32_t code, nQSTAT100::tStatus2& status) override;
    // Setup codes and the commit and start codes move the state only after a clean execution;
    // the stop, uncommit and teardown codes move it whatever the status holds.
    void transition(uint32_t code, nQSTAT100::tStatus2& status) override;
    bool handles1(nQSTAT100::tStatus2& status) override;
    bool handles4100(nQSTAT100::tStatus2& status) override;
    bool handles2(nQSTAT100::tStatus2& status) override;
    bool handles3(nQSTAT100::tStatus2& status) override;
    bool handles4101(nQSTAT100::tStatus2& status) override;
    bool handles4(nQSTAT100::tStatus2& status) override;
    // False for any code but the six generic ones.
    bool handlesControl(uint32_t code, nQSTAT100::tStatus2& status) override;
    int32_t getState() override { return mState; }
    void setHandles1(bool handled, nQSTAT100::tStatus2& status) override;
    void setHandles4100(bool handled, nQSTAT100::tStatus2& status) override;
    void setHandles2(bool handled, nQSTAT100::tStatus2& status) override;
    void setHandles3(bool handled, nQSTAT100::tStatus2& status) override;
    void setHandles4101(bool handled, nQSTAT100::tStatus2& status) override;
    void setHandles4(bool handled, nQSTAT100::tStatus2& status) override;

  private:
    enum tBit : uint32_t {
        kBit1 = 1u << 0,
        kBit4100 = 1u << 1,
        kBit2 = 1u << 2,
        kBit3 = 1u << 3,
        kBit4101 = 1u << 4,
        kBit4 = 1u << 5,
    };
    bool _has(uint32_t bits) const { return (mHandled & bits) != 0; }
    void _set(uint32_t bit, bool handled, const nQSTAT100::tStatus2& status);

    int32_t mState = 0;
    uint32_t mHandled = 0;
};

}  // namespace nQRTBASE100

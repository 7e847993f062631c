// The analog trigger's chip part on the older boards, built around the ZORA timing-controller
// chip: "PFI0" is both the dedicated analog trigger input and a digital trigger input, so only
// one of the two uses may hold it at a time, and whenever analog triggering is used the chip's
// lock-out signals are routed so that PFI0 is withheld from other uses.
#pragma once
#include <cstdint>

#include "qmior/tWatchedPtr.h"
#include "qmiox/iChipAnalogTriggerSubExpert.h"
#include "qmiox/iTriggerAttributeDescriptionSetter.h"
#include "qmiox/tRouteExpert.h"

namespace nQVELX100 {

class tZORAAnalogTriggerSubExpert : public iChipAnalogTriggerSubExpert {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tZORAAnalogTriggerSubExpert";

    // Who holds PFI0.
    static constexpr uint32_t kPFI0Free = 0;
    static constexpr uint32_t kPFI0Digital = 1;
    static constexpr uint32_t kPFI0Analog = 2;

    tZORAAnalogTriggerSubExpert() = default;
    ~tZORAAnalogTriggerSubExpert() override;

    // Also initializes both lock-out routes with the owner's device as default device.
    void initialize(nQRTX220::iPrimitiveSettingsManager* manager,
                    nQRTX220::iTerminalUtilities* utilities, tAnalogTriggerSubExpert* owner,
                    iRouteSpecifierStrategyParamBlock* parameterBlock,
                    nQSTAT100::tStatus2& status) override;
    // -200330 while a digital trigger holds PFI0.
    void setSource(const tName& source, iTriggerAttributeDescriptionSetter& trigger,
                   nQSTAT100::tStatus2& status) override;
    // -200330 for PFI0 while the analog trigger holds it; other terminals are not claimed.
    void claimDigitalSource(const tName& terminal, iTriggerAttributeDescriptionSetter& trigger,
                            nQSTAT100::tStatus2& status) override;
    uint32_t getSourceSelector(nQSTAT100::tStatus2& status) override;
    void updateSettings(nQSTAT100::tStatus2& status) override;
    void releaseSettings(nQSTAT100::tStatus2& status) override;
    void resetClaims(nQSTAT100::tStatus2& status) override;
    void addCommitControlOperations(tControlOperationAdder& adder,
                                    nQSTAT100::tStatus2& status) override;
    void addUncommitControlOperations(tControlOperationAdder& adder,
                                      nQSTAT100::tStatus2& status) override;

    // PFI0 is free again once its holder is gone.
    uint32_t getPFI0User() const { return mPFI0Holder.get() != nullptr ? mPFI0User : kPFI0Free; }
    iTriggerAttributeDescriptionSetter* getPFI0Holder() const { return mPFI0Holder.get(); }
    const tRouteExpert& getInputLockOutRoute() const { return mInputLockOut; }
    const tRouteExpert& getOutputLockOutRoute() const { return mOutputLockOut; }

  private:
    void _reportPFI0Conflict(iTriggerAttributeDescriptionSetter& trigger, uint32_t line,
                             nQSTAT100::tStatus2& status);
    const nQOBJ100::tGUID& _device() const;

    tRouteExpert mInputLockOut;
    tRouteExpert mOutputLockOut;
    uint32_t mPFI0User = kPFI0Free;
    tWatchedPtr<iTriggerAttributeDescriptionSetter> mPFI0Holder;
};

}  // namespace nQVELX100

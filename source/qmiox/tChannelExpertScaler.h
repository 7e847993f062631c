// The scaling part of a channel expert: its two scaling stages, and the nearest scalers up
// (primary) and down (secondary) the chain, through which a value passes in a fixed order.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qexp/iChannelExpert.h"
#include "qexp/iChannelExpertScaler.h"
#include "qmiox/trackedLink.h"

namespace nQVELX100 {

class tChannelExpertScaler : public virtual nQEXP200::iChannelExpertScaler {
    QVELRU_CLASS_FRAME()

  public:
    // Directions of scale.
    static constexpr uint32_t kStage1ThenDown = 0;
    static constexpr uint32_t kStage2ThenUp = 1;
    static constexpr uint32_t kUpThenStage1 = 2;
    static constexpr uint32_t kDownThenStage2 = 3;

    tChannelExpertScaler() = default;
    // Binds the primary scaler when the status holds no error.
    tChannelExpertScaler(nQEXP200::iChannelExpert* parent, nQSTAT100::tStatus2& status);
    tChannelExpertScaler(const tChannelExpertScaler&) = delete;
    tChannelExpertScaler& operator=(const tChannelExpertScaler&) = delete;
    ~tChannelExpertScaler() override;

    // The nearest scaler up the chain from the parent; left as it was with an error in the
    // status or without a parent.
    virtual void bindPrimaryScaler(nQEXP200::iChannelExpert* parent, nQSTAT100::tStatus2& status);
    // The channel's own stages, inverse conversions of each other. The bound selector, mode
    // and flags are the caller's and are passed on unchanged.
    virtual double scaleRawToScaled(double value, uint32_t boundSelector, uint32_t mode,
                                    uint32_t* flags, nQSTAT100::tStatus2& status) = 0;
    virtual double scaleScaledToRaw(double value, uint32_t boundSelector, uint32_t mode,
                                    uint32_t* flags, nQSTAT100::tStatus2& status) = 0;
    // Runs once, before the first scaling: binds the secondary scaler.
    virtual void prepare(nQSTAT100::tStatus2& status) = 0;

    // Directions 0 and 1 apply this channel's stage and then hand on (down or up); 2 and 3
    // hand on first and apply the stage last, so a value comes back the way it went. Any other
    // direction answers the value unchanged.
    double scale(double value, uint32_t boundSelector, uint32_t direction, uint32_t mode,
                 uint32_t* flags, nQSTAT100::tStatus2& status) override;

    nQEXP200::iChannelExpertScaler* getPrimaryScaler() const { return mPrimaryScaler; }
    nQEXP200::iChannelExpertScaler* getSecondaryScaler() const { return mSecondaryScaler; }
    bool isPrepared() const { return mPrepared != 0; }

  protected:
    // Runs the preparation once; the scaler counts as prepared even when it failed.
    void _prepareOnce(nQSTAT100::tStatus2& status);
    void _setSecondaryScaler(nQEXP200::iChannelExpertScaler* scaler) {
        _link(scaler, kSecondaryLink);
    }

  private:
    // The scalers up and down the chain are other channels' parts: where they are ours, the
    // one that dies first clears the other's link to it.
    using tLink = tTrackedLink<tChannelExpertScaler, nQEXP200::iChannelExpertScaler>;
    static const tLink kPrimaryLink;
    static const tLink kSecondaryLink;
    void _link(nQEXP200::iChannelExpertScaler* scaler, const tLink& link) {
        setTrackedLink(*this, scaler, dynamic_cast<tChannelExpertScaler*>(scaler), link);
    }

    nQEXP200::iChannelExpertScaler* mPrimaryScaler = nullptr;
    uint32_t mPrepared = 0;
    nQEXP200::iChannelExpertScaler* mSecondaryScaler = nullptr;
    tChannelExpertScaler* mPrimaryOurs = nullptr;
    tChannelExpertScaler* mSecondaryOurs = nullptr;
    tChannelExpertScaler* mBoundAsPrimaryBy = nullptr;
    tChannelExpertScaler* mBoundAsSecondaryBy = nullptr;
};

}  // namespace nQVELX100

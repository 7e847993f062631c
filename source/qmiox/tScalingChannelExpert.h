// The base of the AI and AO channel experts: a channel expert with a scaling part, which
// answers the scaler interface for its chain and checks range attributes in the user's units.
#pragma once
#include <cstdint>

#include "qexp/tAttribute.h"
#include "qmiox/f64kInterval.h"
#include "qmiox/tChannelExpert.h"
#include "qmiox/tChannelExpertScaler.h"

namespace nQVELX100 {

class tScalingChannelExpert : public tChannelExpert, public tChannelExpertScaler {
    QVELRU_CLASS_FRAME()

  public:
    // Attribute ids of a channel's custom-scale name.
    static constexpr nQATTR100::tAttributeID kInputScaleNameID = 6112;
    static constexpr nQATTR100::tAttributeID kOutputScaleNameID = 4488;

    tScalingChannelExpert() = default;
    tScalingChannelExpert(const tName& name, nQEXP200::iTaskFacade& facade,
                          nQEXP200::iChannelExpert* parent, nQSTAT100::tStatus2& status);
    ~tScalingChannelExpert() override;

    // The base's initialize, then the primary scaler is bound again from the new parent.
    void initialize(const tName& name, nQEXP200::iTaskFacade& facade,
                    nQEXP200::iChannelExpert* parent, nQSTAT100::tStatus2& status) override;
    // The scaler part for the scaler interface, else null.
    nQOBJ100::tObject* queryChannelExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                                   nQSTAT100::tStatus2& status) override;
    // The nearest scaler down the chain from the child.
    void prepare(nQSTAT100::tStatus2& status) override;

    // Checks that the attribute's user-desired value lies within the valid interval (each end
    // allowed within 1e-7); otherwise reports the error in the user's units, with the valid
    // range carried through the scaling chain. alternateID is the partner limit, reported when
    // the scaling reverses the order of the bounds.
    void verifyScaledRange(nQEXP200::tAttribute<double>& attribute, const f64kInterval& valid,
                           nQSTAT100::tStatus2& status, uint32_t alternateID,
                           uint32_t inputChannel);

    // For a user value inside the scaled range, tells why the device cannot reach it: a
    // custom scale (-200537), the device limit on the scaling's side (-200535), or otherwise
    // (-200536). A value outside the scaled range is left to the caller.
    static void diagnoseScaledRangeError(nQEXP200::tAttribute<double>& attribute, double userValue,
                                         double scaledLower, double scaledUpper,
                                         nQEXP200::iChannelExpert* channel, double deviceLower,
                                         double deviceUpper, uint32_t inverted,
                                         nQSTAT100::tStatus2& status, uint32_t inputChannel);
};

}  // namespace nQVELX100

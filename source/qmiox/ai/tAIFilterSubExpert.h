// The low-pass filter of an AI channel: enable (6146) and requested cutoff (6147) over the
// front end's cutoff list.
#pragma once
#include <cstdint>

#include "qexp/tAttribute.h"
#include "qmior/tInitializationState.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tMIOAttributeMap.h"

namespace nQVELX100 {

class tAIFilterSubExpert {
  public:
    static constexpr const char* kSourceFile = "tAIFilterSubExpert";
    static constexpr uint32_t kSecondAttachLine = 40;
    static constexpr uint32_t kSharedFilterLine = 152;
    static constexpr int32_t kErrChannelsDisagree = -200106;
    static constexpr nQATTR100::tAttributeID kEnableID = 6146;
    static constexpr nQATTR100::tAttributeID kCutoffID = 6147;

    tAIFilterSubExpert() = default;
    tAIFilterSubExpert(const tAIFilterSubExpert&) = delete;
    tAIFilterSubExpert& operator=(const tAIFilterSubExpert&) = delete;
    virtual ~tAIFilterSubExpert();

    // Keeps the front end and its cutoff count, then registers 6146 and 6147.
    void attach(tMIOAttributeMap& map, const nQVELRLP100::tModelAIInputRecord* frontEnd,
                nQSTAT100::tStatus2& status);

    // Enable 0: code 0. Else 1 + the index of the first cutoff not below the requested one;
    // the code is left as it was when no cutoff applies.
    void computeFilterCode(uint32_t& filterCode, uint32_t& enable, nQSTAT100::tStatus2& status);
    // On a front end with one filter for all channels, a later channel must enable it as the
    // first did.
    void verifySharedFilter(uint32_t firstChannel, uint32_t& enableRequested,
                            uint32_t& enableReference, nQSTAT100::tStatus2& status);

    uint32_t getCutoffCount() const { return mCutoffCount; }
    nQEXP200::tAttribute<uint32_t>& enable() { return m6146; }
    nQEXP200::tAttribute<double>& cutoff() { return m6147; }

  private:
    tInitializationState mInit;
    const nQVELRLP100::tModelAIInputRecord* mFrontEnd = nullptr;
    nQEXP200::tAttribute<uint32_t> m6146{kEnableID};
    nQEXP200::tAttribute<double> m6147{kCutoffID};
    uint32_t mCutoffCount = 0;
};

}  // namespace nQVELX100

// The low-pass filter of an AI channel: enable (6146) and requested cutoff (6147) over the
// front end's cutoff list.
#pragma once
#include <cstdint>

#include "qexp/tAttribute.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qmiox/tInitializationState.h"
#include "qmiox/tMIOAttributeMap.h"

namespace nQVELX100 {

class tAIFilterSubExpert {
  public:
    static constexpr const char* kSourceFile = "tAIFilterSubExpert";
    static constexpr uint32_t kSecondAttachLine = 40;
    static constexpr nQATTR100::tAttributeID kEnableID = 6146;
    static constexpr nQATTR100::tAttributeID kCutoffID = 6147;

    tAIFilterSubExpert() = default;
    tAIFilterSubExpert(const tAIFilterSubExpert&) = delete;
    tAIFilterSubExpert& operator=(const tAIFilterSubExpert&) = delete;
    virtual ~tAIFilterSubExpert();

    // Keeps the front end and its cutoff count, then registers 6146 and 6147.
    void attach(tMIOAttributeMap& map, const nQVELRLP100::tModelAIInputRecord* frontEnd,
                nQSTAT100::tStatus2& status);

    uint32_t getCutoffCount() const { return mCutoffCount; }

  private:
    tInitializationState mInit;
    const nQVELRLP100::tModelAIInputRecord* mFrontEnd = nullptr;
    nQEXP200::tAttribute<uint32_t> m6146{kEnableID};
    nQEXP200::tAttribute<double> m6147{kCutoffID};
    uint32_t mCutoffCount = 0;
};

}  // namespace nQVELX100

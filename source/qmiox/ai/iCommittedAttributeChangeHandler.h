// How the channel sub-experts' committal strategies reach the scanning front end of a committed
// task: a new input range or new input codes for one channel.
#pragma once
#include <cstdint>

#include "qexp/iAttribute.h"
#include "qexp/tAttributeID.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qmior/tScaledValue.h"
#include "qmior/tWatchedPtr.h"
#include "qstat/tStatus2.h"

namespace nQVELX100 {

// A watched target: the channels' sub-experts hold it through tWatchedPtr.
class iCommittedAttributeChangeHandler : public tWatchedTarget {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    virtual ~iCommittedAttributeChangeHandler() = default;
    virtual void changeInputRange(const tName& channel, const nQVELR100::tScaledRange& range,
                                  nQSTAT100::tStatus2& status) = 0;
    virtual void changeInputCodes(const tName& channel, uint32_t positiveCode,
                                  uint32_t negativeCode, nQSTAT100::tStatus2& status) = 0;
    // The channel's attribute of that id; null when no channel has the name.
    virtual nQEXP200::iAttribute* getChannelAttributePtr(nQATTR100::tAttributeID id,
                                                         const tName& channel,
                                                         nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQVELX100

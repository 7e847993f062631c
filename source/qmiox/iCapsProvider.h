// The capabilities provider: an expert that knows its board model answers the model's record
// through this interface, so that experts it creates need not look the model up again.
#pragma once

#include "package/tClassFrame.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELX100 {

class iCapsProvider : public virtual nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::iCapsProvider";

    ~iCapsProvider() override;

    // The board's record, not owned; null before the provider knows its board.
    virtual const nQVELRLP100::tDeviceModelRecord* getDeviceModelRecord(
        nQSTAT100::tStatus2& status) = 0;
};

}  // namespace nQVELX100

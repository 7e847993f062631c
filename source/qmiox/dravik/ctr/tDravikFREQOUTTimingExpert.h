// The timing of a newer board's frequency-output task: the sample timing attributes of the
// attribute manager and, where the board has one, its reference clock and the clock's export.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qexp/iAttributeProvider.h"
#include "qexp/iTimingExpert.h"
#include "qmiox/dravik/ctr/tDravikCtrAttributeManager.h"
#include "qobj/tGUID.h"

namespace nQVELX100 {

class tDravikFREQOUTTimingExpert : public virtual nQEXP200::iTimingExpert,
                                   public nQEXP200::iAttributeProvider {
    QVELRU_CLASS_FRAME()
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    static constexpr const char* kClassName = "nQVELX100::tDravikFREQOUTTimingExpert";

    tDravikFREQOUTTimingExpert() = default;
    ~tDravikFREQOUTTimingExpert() override;

    // The device expert hands over its device and manager once the manager is built.
    void setUp(const nQOBJ100::tGUID& device, tDravikCtrAttributeManager* manager) {
        mDevice = device;
        mManager = manager;
    }

    nQOBJ100::tObject* reservedTimingQuery0(nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryTimingAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                  nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryTimingAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) override;
    nQOBJ100::tObject* reservedTimingQuery3(nQSTAT100::tStatus2& status) override;
    void reservedTimingOperation4(nQSTAT100::tStatus2& status) override;
    void exportTimingAttributes(nQOBJ100::iObjectWriter& writer,
                                nQSTAT100::tStatus2& status) override;

    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                          nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;

    const nQOBJ100::tGUID& getDevice() const { return mDevice; }

  private:
    nQOBJ100::tGUID mDevice;
    tDravikCtrAttributeManager* mManager = nullptr;  // the device expert owns it and this expert
};

}  // namespace nQVELX100

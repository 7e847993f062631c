// The newer boards' counter output: routes the counter's signal to the one terminal that the
// output-terminal attribute names, stored device-qualified.
#pragma once
#include <cstdint>

#include "qexp/tAttribute.h"
#include "qmiox/tRouteExpert.h"

namespace nQVELX100 {

class tDravikCtrOutputRouteExpert : public tRouteExpert {
  public:
    static constexpr const char* kSourceFile = "tDravikCtrOutputRouteExpert";
    static constexpr uint32_t kSourceNameFailedLine = 66;
    static constexpr nQATTR100::tAttributeID kOutputTerminalID = 6369;

    tDravikCtrOutputRouteExpert() = default;
    ~tDravikCtrOutputRouteExpert() override;

    // 6369, else null (null also over an error).
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;
    void exportAttributes(nQOBJ100::iObjectWriter& writer, nQSTAT100::tStatus2& status) override;
    virtual void routeSignal(const tName& source, uint32_t modifiers, nQSTAT100::tStatus2& status);

    nQEXP200::tAttribute<tName>& getOutputTerminalAttribute() { return mOutputTerminal; }

  private:
    nQEXP200::tAttribute<tName> mOutputTerminal{kOutputTerminalID};
};

}  // namespace nQVELX100

/*
 * Registers attribute 100 in the channel's attribute map through attachOnce, then translates its
 * coerced value into the coupling code of the compile record.
 */
#include "qmiox/ai/tAICouplingSubExpert.h"

#include "qmior/status.h"
#include "qmiox/ai/channelFrontEnd.h"

namespace nQVELX100 {

tAICouplingSubExpert::~tAICouplingSubExpert() = default;

void tAICouplingSubExpert::attach(tMIOAttributeMap& map,
                                  const nQVELRLP100::tDeviceModelRecord* model,
                                  nQSTAT100::tStatus2& status) {
    attachOnce(mInit, kSourceFile, kSecondAttachLine, map, status, [&] { mModel = model; },
               {&m100});
}

void tAICouplingSubExpert::computeCouplingCode(uint32_t& code, nQSTAT100::tStatus2& status) {
    // A fatal status, on entry or from reading m100, also leaves `code` as the caller had it.
    if (status.isFatal()) return;
    const int32_t coupling = m100.getCoercedValue(status);
    if (status.isFatal()) return;
    if (coupling == 10045)
        code = 1;
    else if (coupling == 10050)
        code = 0;
    else
        nQVELR100::setError(status, nQVELR100::kErrNotSupported, kSourceFile, kUnknownCouplingLine);
}

}  // namespace nQVELX100

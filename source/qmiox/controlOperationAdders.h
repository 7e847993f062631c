// How a device expert adds its own entries to a control list: one operation while the status
// is good, and the form that adds it only for settings the runtime holds.
#pragma once
#include <cstdint>

#include "qexp/iControlProviderExpert.h"
#include "qmiox/tSettingsManager.h"
#include "qrtl/tControlOperation.h"

namespace nQVELX100 {

inline void addOperation(nQEXP200::iControlProviderExpert::tAdder& adder, uint32_t primitiveID,
                         uint32_t code, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    adder.add(nQRTL100::tControlOperation{primitiveID, code}, status);
}

template <class T>
void addIfCommitted(nQEXP200::iControlProviderExpert::tAdder& adder,
                    const tSettingsManager<T>& manager, uint32_t code,
                    nQSTAT100::tStatus2& status) {
    if (manager.committed != 0) addOperation(adder, manager.primitiveID, code, status);
}

}  // namespace nQVELX100

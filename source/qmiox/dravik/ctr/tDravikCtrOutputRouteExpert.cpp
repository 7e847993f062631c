/*
 * Keeps the output-terminal attribute and routes a source signal to the terminal it names.
 * routeSignal reads the coerced name, qualifies it with the device, stores it back and passes the
 * stored name to setRoute. The strategy and the terminal utilities must be in place before that
 * call.
 */
#include "qmiox/dravik/ctr/tDravikCtrOutputRouteExpert.h"

#include <string>

#include "qmior/status.h"

namespace nQVELX100 {

tDravikCtrOutputRouteExpert::~tDravikCtrOutputRouteExpert() = default;

nQEXP200::iAttribute* tDravikCtrOutputRouteExpert::getAttributePtr(nQATTR100::tAttributeID id,
                                                                   nQSTAT100::tStatus2& status) {
    if (status.isFatal() || id != kOutputTerminalID) return nullptr;
    return &mOutputTerminal;
}

void tDravikCtrOutputRouteExpert::exportAttributes(nQOBJ100::iObjectWriter& writer,
                                                   nQSTAT100::tStatus2& status) {
    mOutputTerminal.exportUserDesiredValue(writer, status);
}

void tDravikCtrOutputRouteExpert::routeSignal(const tName& source, uint32_t modifiers,
                                              nQSTAT100::tStatus2& status) {
    // A name can carry a failed allocation as a flag instead of an exception, so it is turned into
    // an error here before the name is used.
    if (source.isAllocationFailed())
        nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSourceFile,
                            kSourceNameFailedLine);
    if (status.isFatal()) return;
    if (!_hasStrategy(status, kSourceNameFailedLine) ||
        !_hasTerminalUtilities(status, kSourceNameFailedLine))
        return;
    try {
        std::u16string qualified;
        // getCoercedValue runs the attribute's retrieval strategy, when it has one.
        const tName terminal = mOutputTerminal.getCoercedValue(status);
        mTerminalUtilities->qualifyTerminalName(terminal, _device(), qualified, status);
        // Only a successful qualification overwrites the coerced value; after a failure the
        // attribute keeps the name it had.
        if (status.isNotFatal()) mOutputTerminal.setCoercedValue(tName(qualified), status);
        const tName destination = mOutputTerminal.getCoercedValue(status);
        setRoute(source, destination, modifiers, status);
    } catch (const std::bad_alloc&) {
        nQVELR100::setCode(status, nQVELR100::kErrAllocationFailed);
    }
}

}  // namespace nQVELX100

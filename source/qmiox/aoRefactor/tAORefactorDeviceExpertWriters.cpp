// The AO device expert's writer and stream configuration for the path the compile chose.
#include "qmiox/aoRefactor/tAORefactorDeviceExpert.h"

namespace nQVELX100 {

// The writers, streams and their settings come with the AO writer configuration; until then
// the compile reaches these and nothing is committed for the writer.
void tAORefactorDeviceExpert::_configureBufferBehavior(uint32_t, nQSTAT100::tStatus2&) {}

void tAORefactorDeviceExpert::_configureBufferedWriter(const nQRTL100::tEnvironmentID&,
                                                       const nQRTL100::tEnvironmentID&,
                                                       nQSTAT100::tStatus2&) {}

void tAORefactorDeviceExpert::_configureUnbufferedWriter(uint32_t, uint32_t,
                                                         const nQRTL100::tEnvironmentID&,
                                                         const nQRTL100::tEnvironmentID&,
                                                         nQSTAT100::tStatus2&) {}

}  // namespace nQVELX100

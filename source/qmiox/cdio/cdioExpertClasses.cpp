// Registration of the correlated digital experts.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmiox/cdio/tCDIOChannelExpert.h"
#include "qmiox/cdio/tCDIODeviceExpert.h"
#include "qmiox/cdio/tCDIOInputStreamSettingsBuilder.h"
#include "qmiox/cdio/tCDIOOutputStreamSettingsBuilder.h"

namespace nQVELR100 {

// Adds the channel expert, the device expert and the two stream settings builders, all through
// registerClass and each under its own kClassName. The list comes from the caller, and there is no
// status here to report a failure through.
void registerCDIOExpertClasses(tStaticObjectList& list) {
    list.registerClass<nQVELX100::tCDIOChannelExpert>(nQVELX100::tCDIOChannelExpert::kClassName);
    list.registerClass<nQVELX100::tCDIODeviceExpert>(nQVELX100::tCDIODeviceExpert::kClassName);
    list.registerClass<nQVELX100::tCDIOInputStreamSettingsBuilder>(
        nQVELX100::tCDIOInputStreamSettingsBuilder::kClassName);
    list.registerClass<nQVELX100::tCDIOOutputStreamSettingsBuilder>(
        nQVELX100::tCDIOOutputStreamSettingsBuilder::kClassName);
}

}  // namespace nQVELR100

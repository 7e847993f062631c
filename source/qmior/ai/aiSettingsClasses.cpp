// Registration of the analog input settings classes.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmior/ai/tAIADCSettings.h"
#include "qmior/ai/tAIDMATapSettings.h"
#include "qmior/ai/tAIDeviceFIFOSettings.h"
#include "qmior/ai/tAIImmediateTapSettings.h"
#include "qmior/ai/tAIInterruptTapSettings.h"
#include "qmior/ai/tAIScanningFrontEndSettings.h"
#include "qmior/ai/tAISubsystemSettings.h"
#include "qmior/ai/tAITimingControllerSettings.h"
#include "qmior/ai/tAIWFNSCSettings.h"

namespace nQVELR100 {

// Adds nine classes to the list in the order written, which is also the order of their names in
// getRegisteredNames. Nothing is returned: a failed registration goes into the list's status and
// the next one still runs. Each class needs a default constructor, because createInstance builds
// it with T(), and the kClassName text must outlive the list, which keeps only the pointer.
void registerAISettingsClasses(tStaticObjectList& list) {
    list.registerClass<tAIADCSettings>(tAIADCSettings::kClassName);
    list.registerClass<tAIDeviceFIFOSettings>(tAIDeviceFIFOSettings::kClassName);
    list.registerClass<tAIDMATapSettings>(tAIDMATapSettings::kClassName);
    list.registerClass<tAIImmediateTapSettings>(tAIImmediateTapSettings::kClassName);
    list.registerClass<tAIInterruptTapSettings>(tAIInterruptTapSettings::kClassName);
    list.registerClass<tAIScanningFrontEndSettings>(tAIScanningFrontEndSettings::kClassName);
    list.registerClass<tAISubsystemSettings>(tAISubsystemSettings::kClassName);
    list.registerClass<tAITimingControllerSettings>(tAITimingControllerSettings::kClassName);
    list.registerClass<tAIWFNSCSettings>(tAIWFNSCSettings::kClassName);
}

}  // namespace nQVELR100

// The analog output settings classes, registered with the other runtime settings classes.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmior/aoRefactor/tAOImmedWriterSettings.h"
#include "qmior/aoRefactor/tAOInterruptWriterSettings.h"
#include "qmior/aoRefactor/tAORefactorTimingSettings.h"
#include "qmior/aoRefactor/tAOWaitForNextSampleClockSettings.h"
#include "qmior/aoRefactor/tAO_DACSettings.h"
#include "qmior/aoRefactor/tAO_DMAWriterSettings.h"

namespace nQVELR100 {

// Registers each type under the kClassName it declares itself, so the name and the type cannot
// drift apart as they could with a string typed here. A further settings class needs its own call
// and its header included above, because the template argument and the constant both come from the
// class definition.
void registerAOSettingsClasses(tStaticObjectList& list) {
    list.registerClass<tAO_DACSettings>(tAO_DACSettings::kClassName);
    list.registerClass<tAO_DMAWriterSettings>(tAO_DMAWriterSettings::kClassName);
    list.registerClass<tAOImmedWriterSettings>(tAOImmedWriterSettings::kClassName);
    list.registerClass<tAOInterruptWriterSettings>(tAOInterruptWriterSettings::kClassName);
    list.registerClass<tAORefactorTimingSettings>(tAORefactorTimingSettings::kClassName);
    list.registerClass<tAOWaitForNextSampleClockSettings>(
        tAOWaitForNextSampleClockSettings::kClassName);
}

}  // namespace nQVELR100

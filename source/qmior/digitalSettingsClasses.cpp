// Registration of the settings classes of clocked digital I/O, the frequency output, change
// detection and the line filter.
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmior/cdio/tCDIDMATapSettings.h"
#include "qmior/cdio/tCDIFIFOSettings.h"
#include "qmior/cdio/tCDIImmediateTapSettings.h"
#include "qmior/cdio/tCDIInterruptTapSettings.h"
#include "qmior/cdio/tCDODMATapSettings.h"
#include "qmior/cdio/tCDOFIFOSettings.h"
#include "qmior/cdio/tCDOImmediateTapSettings.h"
#include "qmior/cdio/tCDOInterruptTapSettings.h"
#include "qmior/dravik/tDravikFREQOUTPrimitiveSettings.h"
#include "qmior/dravik/tDravikLineFilterIdentifier.h"
#include "qmior/dravik/tDravikLineFilterSettings.h"
#include "qmior/tChangeDetectionSettings.h"

namespace nQVELR100 {

// Pairs each type with the name constant the class itself declares, so the text of a name is kept
// in one place. A new settings class of this group needs its own line here, with the type and the
// constant taken from the same class.
void registerDigitalSettingsClasses(tStaticObjectList& list) {
    list.registerClass<tCDIDMATapSettings>(tCDIDMATapSettings::kClassName);
    list.registerClass<tCDIFIFOSettings>(tCDIFIFOSettings::kClassName);
    list.registerClass<tCDIImmediateTapSettings>(tCDIImmediateTapSettings::kClassName);
    list.registerClass<tCDIInterruptTapSettings>(tCDIInterruptTapSettings::kClassName);
    // The four output classes mirror the four input classes above: DMA tap, FIFO, immediate tap
    // and interrupt tap.
    list.registerClass<tCDODMATapSettings>(tCDODMATapSettings::kClassName);
    list.registerClass<tCDOFIFOSettings>(tCDOFIFOSettings::kClassName);
    list.registerClass<tCDOImmediateTapSettings>(tCDOImmediateTapSettings::kClassName);
    list.registerClass<tCDOInterruptTapSettings>(tCDOInterruptTapSettings::kClassName);
    list.registerClass<tDravikFREQOUTPrimitiveSettings>(
        tDravikFREQOUTPrimitiveSettings::kClassName);
    list.registerClass<tChangeDetectionSettings>(tChangeDetectionSettings::kClassName);
    // The line filter's identifier is registered as a class in its own right, beside the settings
    // class that follows.
    list.registerClass<tDravikLineFilterIdentifier>(tDravikLineFilterIdentifier::kClassName);
    list.registerClass<tDravikLineFilterSettings>(tDravikLineFilterSettings::kClassName);
}

}  // namespace nQVELR100

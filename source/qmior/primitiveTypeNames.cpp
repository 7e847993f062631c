#include "qmior/primitiveTypeNames.h"

#include <array>

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"

namespace nQVELR100 {
namespace {

constexpr std::array<const char*, static_cast<std::size_t>(tPrimitiveType::kCount)> kTexts = {
    "AnalogTrigger",
    "CalibrationPWM",
    "TemperatureSensor",
    "tEEPROM",
    "AIRefVoltageController",
    "AORefVoltageController",
    "AODAC",
    "AIScanningFrontEnd",
    "AIADC",
    "AITimingController",
    "AIDeviceFIFO",
    "AIImmediateTap",
    "AIImmediateDMATap",
    "AIInterruptTap",
    "AISubsystem",
    "AIDMATap",
    "AIWFNSCPrimitive",
    "AOTiming",
    "CDIDMATap",
    "CDIFIFO",
    "CDIInterruptTap",
    "CDIImmediateTap",
    "CDODMATap",
    "CDOFIFO",
    "CDOInterruptTap",
    "CDOImmediateTap",
    "ImmedDigLatchingPrim",
    "FREQ OUT",
    "tDravikLineFilterPrimitive"};

using tNames = std::array<std::string, kTexts.size()>;
tNames* gNames = nullptr;

}  // namespace

const std::string& getPrimitiveTypeName(tPrimitiveType type) {
    static const std::string kEmpty;
    const auto index = static_cast<std::size_t>(type);
    if (gNames == nullptr || index >= gNames->size()) return kEmpty;
    return (*gNames)[index];
}

void buildPrimitiveTypeNames(tStaticObjectList& list) {
    tNames* names = list.add<tNames>();
    if (names == nullptr) return;
    try {
        for (std::size_t i = 0; i < kTexts.size(); ++i) (*names)[i] = kTexts[i];
    } catch (const std::bad_alloc&) {
        return;
    }
    gNames = names;
    list.atUnload([] { gNames = nullptr; });
}

}  // namespace nQVELR100

/*
 * Turns a primitive type into its name through strings that buildPrimitiveTypeNames places in the
 * static object list. Before that build, or after unload, a lookup answers an empty string
 * instead.
 */
#include "qmior/primitiveTypeNames.h"

#include <array>

#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"

namespace nQVELR100 {
namespace {

// The position of a text is the value of its tPrimitiveType, so both orders must match. Too few
// texts would still compile, leaving null pointers that the std::string assignment below must not
// be given.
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

// Built whole inside the static list, so that storage that cannot be had is recorded there.
struct tNames {
    tNames() {
        for (std::size_t i = 0; i < kTexts.size(); ++i) texts[i] = kTexts[i];
    }
    std::array<std::string, kTexts.size()> texts;
};
tNames* gNames = nullptr;

}  // namespace

const std::string& getPrimitiveTypeName(tPrimitiveType type) {
    static const std::string kEmpty;
    const auto index = static_cast<std::size_t>(type);
    if (gNames == nullptr || index >= gNames->texts.size()) return kEmpty;
    return gNames->texts[index];
}

void buildPrimitiveTypeNames(tStaticObjectList& list) {
    tNames* names = list.add<tNames>();
    if (names == nullptr) return;
    gNames = names;
    // gNames only borrows the list's object; clearing it at unload keeps later lookups from
    // following a stale pointer.
    list.atUnload([] { gNames = nullptr; });
}

}  // namespace nQVELR100

// Names of the kinds of runtime parts: the primitive type of a runtime identifier.
#pragma once
#include <cstdint>
#include <string>

namespace nQVELR100 {

enum class tPrimitiveType : uint32_t {
    kAnalogTrigger,
    kCalibrationPWM,
    kTemperatureSensor,
    kEEPROM,
    kAIRefVoltageController,
    kAORefVoltageController,
    kAODAC,
    kAIScanningFrontEnd,
    kAIADC,
    kAITimingController,
    kAIDeviceFIFO,
    kAIImmediateTap,
    kAIImmediateDMATap,
    kAIInterruptTap,
    kAISubsystem,
    kAIDMATap,
    kAIWFNSCPrimitive,
    kAOTiming,
    kCDIDMATap,
    kCDIFIFO,
    kCDIInterruptTap,
    kCDIImmediateTap,
    kCDODMATap,
    kCDOFIFO,
    kCDOInterruptTap,
    kCDOImmediateTap,
    kImmedDigLatchingPrim,
    kFREQOUT,
    kDravikLineFilterPrimitive,
    kCount
};

// The text of a primitive type, such as "AnalogTrigger"; empty while the library's static
// objects are not built.
const std::string& getPrimitiveTypeName(tPrimitiveType type);

}  // namespace nQVELR100

// The static digital device expert of the family's boards (the input lines of PCI-Z890's port
// 0) and the base of the correlated-DIO device expert: the digital library's device expert
// with the board's capabilities and port supervisors, and an output-line check at compile.
#pragma once
#include <cstdint>
#include <string>

#include "package/tClassFrame.h"
#include "qdig/tDigDeviceExpert.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qstat/tStatus2Description.h"

namespace nQVELX100 {

// A wide text as a report item of the kind (-50352 into the description's own accounting is
// not kept: a text that cannot be stored is left out).
void addTextReportItem(nQSTAT100::tStatus2Description& description, uint32_t kind,
                       const std::u16string& text);

class tMIODigDeviceExpert : public nQDIGX100::tDigDeviceExpert {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tMIODigDeviceExpert";
    static constexpr const char* kSourceFile = "qmiox/dio/tMIODigDeviceExpert";
    static constexpr int32_t kErrLineNotForOutput = -200012;
    static constexpr uint32_t kUsageDigitalOutput = 32;
    static constexpr uint32_t kUsageEnd = 33;

    tMIODigDeviceExpert();
    ~tMIODigDeviceExpert() override;

    // The base's compile; then, with a good status, the output-line check.
    void compile(nQSTAT100::tStatus2& status) override;

  protected:
    nQDIGX100::tDigDeviceCapabilities* _createDeviceCapabilities(
        nQSTAT100::tStatus2& status) override;
    nQDIGX100::iImmedDigSettingsBuilder* _createImmedSettingsBuilder(
        nQSTAT100::tStatus2& status) override;
    void _destroyImmedSettingsBuilder(nQDIGX100::iImmedDigSettingsBuilder* builder) override;

    // An output group may use only lines whose descriptor lists the digital-output usage
    // (-200012 naming the device and the first other line); a line without a descriptor passes.
    virtual void _verifyOutputLines(nQSTAT100::tStatus2& status);
    // The routing record's descriptor of the port's line; null when there is none (-89000 for
    // capabilities of another class, -50004 without a model record).
    const nQVELRLP100::tModelLineDescriptor* _findLineDescriptor(uint32_t port, uint32_t line,
                                                                 nQSTAT100::tStatus2& status);
};

}  // namespace nQVELX100

// The routing library's per-device name service: qualifying terminal names with their device,
// finding the device a qualified name lies on, and telling whether two names denote one
// terminal.
#pragma once
#include <cstdint>
#include <string>

#include "qobj/tGUID.h"
#include "qstat/tStatus2.h"

namespace nQRTX220 {

class iTerminalUtilities {
  public:
    virtual ~iTerminalUtilities() = default;

    // The name qualified with its device, beginning with "/" (PFI0 on Dev1: "/Dev1/PFI0").
    virtual void qualifyNarrowTerminalName(const nQOBJ100::tGUID& device, const std::string& name,
                                           std::u16string& qualified,
                                           nQSTAT100::tStatus2& status) = 0;
    virtual void qualifyTerminalName(const std::u16string& name, const nQOBJ100::tGUID& device,
                                     std::u16string& qualified, nQSTAT100::tStatus2& status) = 0;
    // The device the named terminal lies on (the default device for an unqualified name) and
    // the name local to that device.
    virtual void resolveTerminalDevice(const std::u16string& name,
                                       const nQOBJ100::tGUID& defaultDevice,
                                       nQOBJ100::tGUID& device, std::string& localName,
                                       nQSTAT100::tStatus2& status) = 0;
    // Non-zero when both names denote the same terminal; unqualified names lie on the default
    // device.
    virtual uint32_t isSameTerminal(const std::u16string& name, const std::u16string& otherName,
                                    const nQOBJ100::tGUID& defaultDevice,
                                    nQSTAT100::tStatus2& status) = 0;
};

class tTerminalUtilitiesFactory {
  public:
    // The utilities of a runtime: `remote` and `host` as the primitive-settings manager answers
    // them. Null with an error in the status.
    static iTerminalUtilities* createTerminalUtilities(uint32_t remote, const std::u16string& host,
                                                       nQSTAT100::tStatus2& status);
    // Destroys utilities the factory made; null is ignored.
    static void destroyTerminalUtilities(iTerminalUtilities* utilities,
                                         nQSTAT100::tStatus2& status);
};

}  // namespace nQRTX220

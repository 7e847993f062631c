// The immediate settings builder of the static digital experts: each port's settings go to
// the supervisor that the board's port table names.
#pragma once
#include <string>

#include "package/tClassFrame.h"
#include "qdig/tImmedDigSettingsBuilder.h"
#include "qmior/status.h"
#include "qmiox/dio/tMIODigDeviceCapabilities.h"

namespace nQVELX100 {

// The supervisor the board names for the port, through capabilities that must be of class
// tCapabilities (-89000 and "" otherwise).
template <class tCapabilities>
std::string portSupervisorThrough(nQDIGX100::tDigDeviceCapabilities* capabilities, uint32_t port,
                                  nQSTAT100::tStatus2& status, const char* sourceFile,
                                  uint32_t line) {
    const auto* typed =
        nQOBJ100::checkedCast<tCapabilities>(static_cast<nQOBJ100::tObject*>(capabilities));
    if (typed == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrWrongClass, sourceFile, line);
        return {};
    }
    return typed->getSubdeviceSupervisorName(port, status);
}

class tMIODigSettingsBuilder : public nQDIGX100::tImmedDigSettingsBuilder {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kSourceFile = "qmiox/dio/tMIODigSettingsBuilder";

    tMIODigSettingsBuilder();
    ~tMIODigSettingsBuilder() override;

  protected:
    // The identifier {device GUID, primitive type name, port}, then the port's supervisor
    // from the capabilities (-89000 when they are not the static-DIO ones; the answer is then
    // ""). The u32 is left untouched.
    std::string _populateIDAndAdditionalSettings(nQDIGR110::tImmedDigSettings& settings,
                                                 nQDIGX100::tSubdeviceNode& subdevice,
                                                 nQDIGX100::tLineIterator lines,
                                                 nQOBJ100::tGUID device,
                                                 std::string& primitiveTypeName, uint32_t& value,
                                                 nQSTAT100::tStatus2& status) override;
};

}  // namespace nQVELX100

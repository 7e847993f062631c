// The immediate settings builder of the static digital experts: each port's settings go to
// the supervisor that the board's port table names.
#pragma once
#include <string>

#include "package/tClassFrame.h"
#include "qdig/tImmedDigSettingsBuilder.h"

namespace nQVELX100 {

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

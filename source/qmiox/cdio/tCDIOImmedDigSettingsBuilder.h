// The immediate settings builder of a correlated digital task: a clocked task's ports take
// mode 6 (7 with the library's option), and every port goes to the supervisor the board's
// port table names.
#pragma once
#include <string>

#include "package/tClassFrame.h"
#include "qdig/tImmedDigSettingsBuilder.h"

namespace nQVELX100 {

class tCDIOImmedDigSettingsBuilder : public nQDIGX100::tImmedDigSettingsBuilder {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kSourceFile = "qmiox/cdio/tCDIOImmedDigSettingsBuilder";
    static constexpr uint32_t kClockedMode = 6;
    static constexpr uint32_t kClockedModeWithOption = 7;

    tCDIOImmedDigSettingsBuilder();
    ~tCDIOImmedDigSettingsBuilder() override;

    // Public so that its steps can be driven directly.
    std::string _populateIDAndAdditionalSettings(nQDIGR110::tImmedDigSettings& settings,
                                                 nQDIGX100::tSubdeviceNode& subdevice,
                                                 nQDIGX100::tLineIterator lines,
                                                 nQOBJ100::tGUID device,
                                                 std::string& primitiveTypeName, uint32_t& value,
                                                 nQSTAT100::tStatus2& status) override;
};

}  // namespace nQVELX100

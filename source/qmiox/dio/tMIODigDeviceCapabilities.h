// What the static digital lines of a board of the family can do: the digital library's
// capabilities with the board's model record.
#pragma once
#include <cstdint>
#include <string>

#include "package/tClassFrame.h"
#include "qdig/tDigDeviceCapabilities.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELX100 {

class tMIODigDeviceCapabilities : public nQDIGX100::tDigDeviceCapabilities {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kSourceFile = "qmiox/dio/tMIODigDeviceCapabilities";
    static constexpr uint32_t kProductIDProperty = 0x58C00010;

    tMIODigDeviceCapabilities();
    ~tMIODigDeviceCapabilities() override;

    // The base's initialize, then the product id from the configuration object and the
    // board's model record (-50004 without an object, -50401 or the store's answer for a failed
    // read, -223747 for an unknown product). The record stays null after a failure.
    void initialize(nCFGDB::IcfgdbObjectEZPtr configuration, nQSTAT100::tStatus2& status) override;

    // The runtime supervisor of the port's immediate settings; without a model record -50004
    // and "". A port the board does not have answers "".
    std::string getSubdeviceSupervisorName(uint32_t port, nQSTAT100::tStatus2& status) const;

    // The hardware port and line of the routing record's line descriptor named "portN/lineM"
    // (PXIe-Z866's port 2 is hardware port 1, lines 8 to 15); false when no descriptor of the
    // record is named so. Without a model record or a line list, every line as written.
    bool resolveLine(uint32_t& port, uint32_t& line) const override;

    const nQVELRLP100::tDeviceModelRecord* getDeviceModelRecord() const { return mModel; }

  private:
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // a table record, never freed
};

}  // namespace nQVELX100

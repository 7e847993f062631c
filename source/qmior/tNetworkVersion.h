// The driver's network version, answered to the remote-procedure-call server.
#pragma once
#include <cstdint>
#include <string>

#include "package/tClassFrame.h"
#include "qobj/iNetworkVersion.h"

namespace nQVELR100 {

class tNetworkVersion : public nQRPCServer100::iNetworkVersion {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr uint32_t kVersion = 0x1260C000;
    static constexpr const char* kProductName = "KV-DAQ";

    tNetworkVersion() = default;
    ~tNetworkVersion() override;

    void getCurrentVersion(uint32_t& version, int32_t& status) override;
    void getOldestCompatibleVersion(uint32_t& version, int32_t& status) override;
    void getProductName(std::string& name, int32_t& status) override;
};

// The process-wide instances answered by the driver clients; null while the library's static
// objects are not built.
enum class tDriverGeneration { kZORA, kDravik };
tNetworkVersion* getStaticNetworkVersion(tDriverGeneration generation);

// The empty narrow text of unsupported text queries.
const std::string& getStaticEmptyNarrowText();

}  // namespace nQVELR100

// One physical channel of a device as its supplier describes it to the hardware
// configuration.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "qexp/tCaseInsensitiveBasicString.h"
#include "qobj/tGUID.h"

namespace nQHWC100 {

class tPhysicalChannelInfo {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    // Each setter answers false, keeping the previous value, when the copy cannot be stored.
    bool setName(const tName& name) noexcept;
    bool setSupportedTerminalConfigurationTypes(const std::vector<uint32_t>& types) noexcept;
    bool setExpert(const std::string& className) noexcept;
    bool setUsageTypes(const std::vector<uint32_t>& types) noexcept;
    bool setExpansionList(const std::vector<tName>& names) noexcept;
    bool setAliases(const std::vector<tName>& aliases) noexcept;

    const tName& getName() const { return mName; }
    const std::vector<uint32_t>& getSupportedTerminalConfigurationTypes() const {
        return mTerminalConfigurations;
    }
    const std::string& getExpert() const { return mExpert; }
    const std::vector<uint32_t>& getUsageTypes() const { return mUsageTypes; }
    const std::vector<tName>& getExpansionList() const { return mExpansionList; }
    const std::vector<tName>& getAliases() const { return mAliases; }

    // Written by the supplier directly.
    nQOBJ100::tGUID device;
    uint32_t lineFlag = 0;
    uint32_t code = 0;
    uint32_t isLine = 0;  // 1 for a line of the device's port-and-line list
    uint32_t port = 0;
    uint32_t line = 0;
    std::array<uint8_t, 16> reserved{};
    uint32_t isPort = 0;

  private:
    tName mName;
    std::vector<uint32_t> mTerminalConfigurations;
    std::string mExpert;
    std::vector<uint32_t> mUsageTypes;
    std::vector<tName> mExpansionList;
    std::vector<tName> mAliases;
};

}  // namespace nQHWC100

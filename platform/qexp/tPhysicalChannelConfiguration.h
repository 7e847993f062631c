// The framework's description of the physical channels behind one task channel, and its
// iterator up the chain of accessories to the board ("Dev1/ai0" behind "Acc1/ch0").
#pragma once
#include <utility>
#include <vector>

#include "qexp/tCaseInsensitiveBasicString.h"
#include "qobj/tGUID.h"

namespace nQEXP200 {

class tPhysicalChannelConfiguration {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    tPhysicalChannelConfiguration() = default;
    explicit tPhysicalChannelConfiguration(std::vector<tName> names, bool endpoint = true,
                                           tName endpointDevice = {},
                                           nQOBJ100::tGUID component = {})
        : mNames(std::move(names)),
          mEndpoint(endpoint),
          mEndpointDevice(std::move(endpointDevice)),
          mComponent(component) {}

    // The physical channel names, first the one the channel is made on.
    const std::vector<tName>& getPhysicalChannelNameVtrRef() const { return mNames; }
    bool isEndpoint() const { return mEndpoint; }
    const tName& getEndpointDeviceIdentifierRef() const { return mEndpointDevice; }
    const nQOBJ100::tGUID& getComponentGUIDRef() const { return mComponent; }

  private:
    std::vector<tName> mNames;
    bool mEndpoint = true;
    tName mEndpointDevice;
    nQOBJ100::tGUID mComponent;
};

// One step of the chain: the configuration here and the step towards the board, which is
// empty (no configuration) past the last one.
class tPhysicalChannelConfigurationItr {
  public:
    tPhysicalChannelConfigurationItr() = default;
    explicit tPhysicalChannelConfigurationItr(
        const tPhysicalChannelConfiguration* configuration,
        const tPhysicalChannelConfigurationItr* parent = nullptr)
        : mConfiguration(configuration), mParent(parent) {}

    // Null past the end of the chain.
    const tPhysicalChannelConfiguration* getPhysicalChannelConfiguration() const {
        return mConfiguration;
    }
    tPhysicalChannelConfigurationItr getParentPhysicalChannelConfigurationItr() const {
        return mParent != nullptr ? *mParent : tPhysicalChannelConfigurationItr();
    }

  private:
    const tPhysicalChannelConfiguration* mConfiguration = nullptr;
    const tPhysicalChannelConfigurationItr* mParent = nullptr;
};

}  // namespace nQEXP200

// A channel of a correlated digital task: the digital library's channel with the five
// per-channel transfer attributes, shown by the channel's direction.
#pragma once
#include <cstdint>

#include "package/tClassFrame.h"
#include "qdig/tDigChannelExpert.h"
#include "qexp/attributeEnumerations.h"
#include "qexp/tAttribute.h"
#include "qmior/tInitializationState.h"
#include "qmior/tWatchedPtr.h"
#include "qmiox/cdio/tCDIODeviceNode.h"

namespace nQVELX100 {

class tCDIOChannelExpert : public nQDIGX100::tDigChannelExpert {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tCDIOChannelExpert";
    static constexpr const char* kSourceFile = "qmiox/cdio/tCDIOChannelExpert";
    static constexpr int32_t kErrUnknownChannelType = -223752;

    enum class tDirection : uint8_t { kUnknown, kInput, kOutput };

    tCDIOChannelExpert();
    ~tCDIOChannelExpert() override;

    // The base's initialize, the device node and capabilities of the task (-89000 for others),
    // then column 11 of the board's row. Once.
    void initialize(nQEXP200::iTaskFacade& facade, nQDIGX100::tDigDeviceCapabilities* capabilities,
                    nQEXP200::iChannelExpert* parent, nQDIGX100::tLineTree& tree, const tName& name,
                    const nQEXP200::tPhysicalChannelConfiguration& physicalChannel,
                    nQDIGX100::tDigDeviceExpert& deviceExpert, uint32_t tristate,
                    nQSTAT100::tStatus2& status) override;

    // The attributes of the channel's direction (all five while it is unknown); the first
    // query resolves the direction, once (-223752 for a type neither 10151 nor 10153).
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                   nQSTAT100::tStatus2& status) override;
    using nQDIGX100::tDigChannelExpert::queryChannelAttributePtr;
    // The five by id whatever the direction; others the base's.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;
    using nQDIGX100::tDigChannelExpert::getAttributePtr;
    nQOBJ100::tObject* queryChannelExpertInterfaceChainToParent(
        const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) override;
    // A clocked task's output channel is no input provider.
    nQOBJ100::tObject* queryChannelExpertInterfaceChainToChild(
        const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) override;
    void exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                 nQSTAT100::tStatus2& status) const override;
    // The base's, then the device node's decisions become the coerced, verified values.
    void setCoercedAndMarkVerified(nQSTAT100::tStatus2& status) override;

    // One of the five: its coerced value and whether it was requested for the task (state 1).
    struct tTransferValue {
        int64_t value = 0;
        bool requested = false;
    };
    tTransferValue readTransferAttribute(nQATTR100::tAttributeID id, nQSTAT100::tStatus2& status);

    tDirection getDirection() const { return mDirection; }
    tCDIODeviceNode* getDeviceNode() const { return mDeviceNode.get(); }
    const nQSTAT100::tStatus2& getConstructionStatus() const { return mConstructionStatus; }

    nQEXP200::tAttributeEnum<nQATTR100::tDataTransferActiveTransferMode> m8803{8803};
    nQEXP200::tAttributeEnum<nQATTR100::tInputDataTransferCondition> m8804{8804};
    nQEXP200::tAttributeEnum<nQATTR100::tDataTransferActiveTransferMode> m8806{8806};
    nQEXP200::tAttributeEnum<nQATTR100::tOutputDataTransferCondition> m8807{8807};
    nQEXP200::tAttribute<uint32_t> m8805{8805};

  private:
    void _initialize(nQEXP200::iTaskFacade& facade, nQDIGX100::tDigDeviceCapabilities* capabilities,
                     nQEXP200::iChannelExpert* parent, nQDIGX100::tLineTree& tree,
                     const tName& name,
                     const nQEXP200::tPhysicalChannelConfiguration& physicalChannel,
                     nQDIGX100::tDigDeviceExpert& deviceExpert, uint32_t tristate,
                     nQSTAT100::tStatus2& status);
    bool _ready(nQSTAT100::tStatus2& status) const;
    void _resolveDirection(nQSTAT100::tStatus2& status);

    nQSTAT100::tStatus2 mConstructionStatus;
    tWatchedPtr<tCDIODeviceNode> mDeviceNode;  // the line tree's
    tInitializationState mInit;
    tDirection mDirection = tDirection::kUnknown;
    bool mDirectionResolved = false;
};

}  // namespace nQVELX100

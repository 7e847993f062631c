// The device expert of an accessory with a CJC sensor. It stands between a parent device expert
// (the board's AI device expert, or a connection expert) and the accessory's channels: the
// parent makes each channel, and this expert puts an accessory channel expert in front of it
// that knows the accessory's CJC channel.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "cfgdb/cfgdbObjects.h"
#include "package/tClassFrame.h"
#include "qexp/iDeviceExpert.h"
#include "qexp/iDeviceExpertAccessor.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qmior/tInitializationState.h"
#include "qmiox/Accessories/tAccessoriesChannelExpert.h"

namespace nQVELX100 {

class tAccessoriesDeviceExpert : public virtual nQEXP200::iDeviceExpert,
                                 public virtual nQEXP200::iDeviceExpertAccessor,
                                 public virtual nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    static constexpr const char* kClassName = "nQVELX100::tAccessoriesDeviceExpert";
    static constexpr const char* kSourceFile = "qmiox/Accessories/tAccessoriesDeviceExpert";
    static constexpr uint32_t kNotInitializedLine = 120;
    static constexpr uint32_t kChildListLine = 171;
    static constexpr uint32_t kChannelListLine = 232;
    static constexpr uint32_t kCJCNameCopyLine = 214;
    static constexpr uint32_t kDisableChannelLine = 260;

    // Properties of the connection object and of the objects it refers to.
    static constexpr uint32_t kBoardConnectorProperty = 0x58C00021;
    static constexpr uint32_t kAccessoryObjectProperty = 0x20C0001F;
    static constexpr uint32_t kBoardObjectProperty = 0x20C0001E;
    static constexpr uint32_t kProductIDProperty = 0x58C00010;

    tAccessoriesDeviceExpert() = default;
    // Deletes the channel experts; the child experts are not this expert's.
    ~tAccessoriesDeviceExpert() override;

    // Keeps the facade and the connection object (giving back one kept before) and works out
    // the CJC channel's name. May run again.
    void initialize(nQEXP200::iTaskFacade& facade, nCFGDB::IcfgdbObjectEZPtr connection,
                    nQSTAT100::tStatus2& status) override;
    // Null clears the link (what a parent does when it goes).
    void setParentExpert(nQEXP200::iDeviceExpert* parent, nQSTAT100::tStatus2& status) override;
    void addChildExpert(nQEXP200::iDeviceExpert* child, nQSTAT100::tStatus2& status) override;
    // The parent makes the channel; the accessory channel expert goes in front of it. A channel
    // that fails is disabled at the parent and leaves no expert behind.
    nQEXP200::iChannelExpert* createChannel(
        const tName& channel, const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
        nQSTAT100::tStatus2& status) override;
    // At the parent first; then the first own channel of that name goes.
    void disableChannel(const tName& channel, nQSTAT100::tStatus2& status) override;
    void exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                nQSTAT100::tStatus2& status) override;
    void analyzeChannels(nQSTAT100::tStatus2& status) override;
    void analyzeTiming(nQSTAT100::tStatus2& status) override;
    void compile(nQSTAT100::tStatus2& status) override;

    // iDeviceExpertAccessor: no interfaces of its own; device attributes are the parent's.
    nQOBJ100::tObject* queryExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                            nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                  nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) override;

    // "ai<n>" of the board's first AI channel and the accessory's CJC offset, over the reads of
    // the connection object: the board connector (0x58C00021), the accessory's and the board's
    // product ids. "ai0", and nothing read, with an error in the status.
    tName buildCJCChannelName(nQSTAT100::tStatus2& status);

    uint32_t getAccessoryProductID() const { return mProductID; }
    const tName& getCJCChannelName() const { return mCJCChannelName; }
    const nCFGDB::IcfgdbObjectEZPtr& getConnection() const { return mConnection; }
    nQEXP200::iDeviceExpert* getParentExpert() const { return mParent; }
    const std::vector<nQEXP200::iDeviceExpert*>& getChildExperts() const { return mChildren; }
    const std::vector<std::unique_ptr<tAccessoriesChannelExpert>>& getChannelExperts() const {
        return mChannels;
    }

  private:
    nQEXP200::iDeviceExpertAccessor* _parentAccessor() const;

    tInitializationState mInit;
    nQEXP200::iDeviceExpert* mParent = nullptr;       // cleared by the parent when it goes
    std::vector<nQEXP200::iDeviceExpert*> mChildren;  // not owned
    std::vector<std::unique_ptr<tAccessoriesChannelExpert>> mChannels;
    bool mChannelsAllocationFailed = false;    // the channel list once could not grow
    nQEXP200::iTaskFacade* mFacade = nullptr;  // the framework's, which outlives its experts
    nCFGDB::IcfgdbObjectEZPtr mConnection;
    uint32_t mProductID = 0;
    tName mCJCChannelName;
};

}  // namespace nQVELX100

// The device expert of a passive accessory (a connector or terminal block that moves the
// board's terminals to its own pins). Its parent, the board's AI device expert, makes each
// channel; this expert puts a connection channel expert in front of it that answers the
// accessory's pins and connector. Device attributes are the parent's.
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
#include "qmiox/Accessories/tConnectionChannelExpert.h"

namespace nQVELX100 {

class tConnectionExpert : public virtual nQEXP200::iDeviceExpert,
                          public virtual nQEXP200::iDeviceExpertAccessor,
                          public virtual nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    static constexpr const char* kClassName = "nQVELX100::tConnectionExpert";
    static constexpr const char* kSourceFile = "qmiox/Accessories/tConnectionExpert";
    static constexpr uint32_t kNotInitializedLine = 61;
    static constexpr uint32_t kChildListLine = 97;
    static constexpr uint32_t kChannelAllocationLine = 142;
    static constexpr uint32_t kDisableChannelLine = 189;

    static constexpr uint32_t kProductIDProperty = 0x58C00010;

    tConnectionExpert() = default;
    // Deletes the channel experts and gives back the configuration object; the child experts
    // are not this expert's.
    ~tConnectionExpert() override;

    // Keeps the facade and the accessory's configuration object, giving back one kept before.
    // May run again.
    void initialize(nQEXP200::iTaskFacade& facade, nCFGDB::IcfgdbObjectEZPtr configuration,
                    nQSTAT100::tStatus2& status) override;
    // Null clears the link (what a parent does when it goes).
    void setParentExpert(nQEXP200::iDeviceExpert* parent, nQSTAT100::tStatus2& status) override;
    void addChildExpert(nQEXP200::iDeviceExpert* child, nQSTAT100::tStatus2& status) override;
    // The parent makes the channel; the connection channel expert goes in front of it, knowing
    // the board's model record (from the parent's capabilities provider, null without one) and
    // the accessory's product id. A channel that fails is disabled at the parent and leaves no
    // expert behind.
    nQEXP200::iChannelExpert* createChannel(
        const tName& channel, const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
        nQSTAT100::tStatus2& status) override;
    // At the parent first; then the first own channel of that name goes.
    void disableChannel(const tName& channel, nQSTAT100::tStatus2& status) override;
    void exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                nQSTAT100::tStatus2& status) override;
    // A passive accessory has nothing to analyze or compile.
    void analyzeChannels(nQSTAT100::tStatus2& status) override;
    void analyzeTiming(nQSTAT100::tStatus2& status) override;
    void compile(nQSTAT100::tStatus2& status) override;

    // iDeviceExpertAccessor: no interfaces of its own; both queries answer the parent's
    // device-level attribute.
    nQOBJ100::tObject* queryExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                            nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                  nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) override;

    const nCFGDB::IcfgdbObjectEZPtr& getConfiguration() const { return mConfiguration; }
    nQEXP200::iDeviceExpert* getParentExpert() const { return mParent; }
    const std::vector<nQEXP200::iDeviceExpert*>& getChildExperts() const { return mChildren; }
    const std::vector<std::unique_ptr<tConnectionChannelExpert>>& getChannelExperts() const {
        return mChannels;
    }

  private:
    bool _ready(nQSTAT100::tStatus2& status) const {
        return mInit.check(status, kSourceFile, kNotInitializedLine);
    }
    nQEXP200::iDeviceExpertAccessor* _parentAccessor() const;
    const nQVELRLP100::tDeviceModelRecord* _boardModel(nQSTAT100::tStatus2& status) const;

    tInitializationState mInit;
    nQEXP200::iDeviceExpert* mParent = nullptr;       // cleared by the parent when it goes
    std::vector<nQEXP200::iDeviceExpert*> mChildren;  // not owned
    std::vector<std::unique_ptr<tConnectionChannelExpert>> mChannels;
    bool mChannelsAllocationFailed = false;    // the channel list once could not grow
    nQEXP200::iTaskFacade* mFacade = nullptr;  // the framework's, which outlives its experts
    nCFGDB::IcfgdbObjectEZPtr mConfiguration;
};

}  // namespace nQVELX100

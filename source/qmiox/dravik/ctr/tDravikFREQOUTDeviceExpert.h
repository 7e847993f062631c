// The device expert of a newer board's frequency-output task: finds the board, builds the
// attribute manager, allows one channel at a time and compiles it with the reference clock
// and its export.
#pragma once
#include <cstdint>
#include <memory>

#include "cfgdb/cfgdbObjects.h"
#include "package/tClassFrame.h"
#include "qexp/iAttributeProvider.h"
#include "qexp/iControlProviderExpert.h"
#include "qexp/iDeviceExpert.h"
#include "qexp/iDeviceExpertAccessor.h"
#include "qmior/tInitializationState.h"
#include "qmiox/dravik/ctr/tDravikCtrAttributeManager.h"
#include "qmiox/dravik/ctr/tDravikFREQOUTChannelExpert.h"
#include "qmiox/dravik/ctr/tDravikFREQOUTTimingExpert.h"
#include "qobj/tGUID.h"

namespace nQVELX100 {

// Owns the channel, the attribute manager and the timing expert, and borrows the parent, the
// facade, the runtime and the model record. Calls are expected in the order initialize,
// setParentExpert, createChannel, compile, and then the operation lists. The interfaces are
// virtual bases so that they can share one tObject.
class tDravikFREQOUTDeviceExpert : public virtual nQOBJ100::tObject,
                                   public virtual nQEXP200::iDeviceExpert,
                                   public virtual nQEXP200::iDeviceExpertAccessor,
                                   public virtual nQEXP200::iControlProviderExpert,
                                   public nQEXP200::iAttributeProvider {
    QVELRU_CLASS_FRAME()
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    using tAdder = nQEXP200::iControlProviderExpert::tAdder;

    // registerDravikExpertClasses registers the class under this string, so changing it changes
    // the name by which the class is found.
    static constexpr const char* kClassName = "nQVELX100::tDravikFREQOUTDeviceExpert";
    static constexpr const char* kSourceFile = "tDravikFREQOUTDeviceExpert";
    static constexpr int32_t kErrOneChannelOnly = -200371;
    static constexpr uint32_t kItemPhysicalChannel = 108;
    // The three line constants are fixed numbers passed to the status together with kSourceFile.
    // They do not follow the code when it moves.
    static constexpr uint32_t kSecondInitializeLine = 88;
    static constexpr uint32_t kNotInitializedLine = 90;
    static constexpr uint32_t kSecondChannelLine = 187;

    tDravikFREQOUTDeviceExpert() = default;
    ~tDravikFREQOUTDeviceExpert() override;

    // iDeviceExpert
    void initialize(nQEXP200::iTaskFacade& facade, nCFGDB::IcfgdbObjectEZPtr configuration,
                    nQSTAT100::tStatus2& status) override;
    // Must come before createChannel: a channel that already exists gets no parent channel
    // afterwards. Null is accepted and means no parent.
    void setParentExpert(nQEXP200::iDeviceExpert* parent, nQSTAT100::tStatus2& status) override;
    void addChildExpert(nQEXP200::iDeviceExpert* child, nQSTAT100::tStatus2& status) override;
    // The returned pointer stays owned by this expert and is valid until disableChannel or
    // destruction. Null means failure, with the reason in the status.
    nQEXP200::iChannelExpert* createChannel(
        const tName& channel, const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
        nQSTAT100::tStatus2& status) override;
    // Removes the one channel whatever the name.
    void disableChannel(const tName& channel, nQSTAT100::tStatus2& status) override;
    void exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                nQSTAT100::tStatus2& status) override;
    void analyzeChannels(nQSTAT100::tStatus2& status) override;
    void analyzeTiming(nQSTAT100::tStatus2& status) override;
    // Uses the channel if there is one, but checks the reference clock and sets its export even
    // without a channel.
    void compile(nQSTAT100::tStatus2& status) override;

    // iDeviceExpertAccessor
    nQOBJ100::tObject* queryExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                            nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                  nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) override;

    // iControlProviderExpert
    void addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    // Start and stop concern the channel alone, while commit and uncommit also cover the clock and
    // its export.
    void addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;

    // iAttributeProvider
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                          nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;

    const nQOBJ100::tGUID& getDevice() const { return mDevice; }
    // Null before createChannel and again after disableChannel, so callers should not keep the
    // pointer across those calls.
    tDravikFREQOUTChannelExpert* getChannelExpert() const { return mChannel.get(); }
    // Null until setup has built the manager.
    tDravikCtrAttributeManager* getAttributeManager() const { return mManager.get(); }
    // Refers to a member of this object, so the reference must not outlive the device expert.
    tDravikFREQOUTTimingExpert& getTimingExpert() { return mTiming; }
    const nQVELRLP100::tDeviceModelRecord* getModel() const { return mModel; }

  private:
    // Gate at the start of the working methods: on false they return at once, before they touch
    // mManager or mChannel, which compile and the operation lists use without testing the manager
    // for null.
    bool _ready(nQSTAT100::tStatus2& status) const {
        return mInit.check(status, kSourceFile, kNotInitializedLine);
    }
    // Holds the steps of initialize that can throw, so that one catch in the caller covers them
    // all.
    void _initialize(nQSTAT100::tStatus2& status);
    // Needs an existing mChannel, whose name it reads without a test. createChannel calls it only
    // in that case.
    void _reportSecondChannel(const tName& channel,
                              const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
                              nQSTAT100::tStatus2& status) const;
    // One entry with the channel's primitive ID, while the status is good.
    void _addChannelEntry(uint32_t code, tAdder& adder, nQSTAT100::tStatus2& status);

    nQEXP200::iDeviceExpert* mParent = nullptr;  // the framework links and outlives both
    // Declared before mManager and so destroyed after it by default; the destructor resets both by
    // hand to get the opposite order.
    std::unique_ptr<tDravikFREQOUTChannelExpert> mChannel;
    nQEXP200::iTaskFacade* mFacade = nullptr;  // the task owns this expert
    nCFGDB::IcfgdbObjectEZPtr mConfiguration;
    // The channel and mTiming were both given this raw pointer, so the manager must not be
    // replaced or freed while they can still use it.
    std::unique_ptr<tDravikCtrAttributeManager> mManager;
    nQOBJ100::tGUID mDevice;
    // Held by value: queryExpertInterface gives out a pointer into this object when the timing
    // interface is asked for.
    tDravikFREQOUTTimingExpert mTiming;
    nQRTX220::iPrimitiveSettingsManager* mRuntime = nullptr;  // the task facade's own view
    // Null until the device is found; supplies the timing record for the manager and goes to the
    // channel as well.
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    tInitializationState mInit;
};

}  // namespace nQVELX100

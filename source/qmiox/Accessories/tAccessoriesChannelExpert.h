// The channel expert of one channel of an accessory with a CJC sensor. It stands in front of
// the channel expert its accessory's parent made (the board's AI channel expert, or a
// connection channel expert), owns the four attributes of the accessory's cold-junction
// compensation, lets the range initializer of its sensor entry give them their defaults, and
// hands every other attribute to its parent.
#pragma once
#include <cstdint>

#include "cfgdb/cfgdbObjects.h"
#include "package/tClassFrame.h"
#include "qexp/iAttributeProvider.h"
#include "qexp/iInputProviderExpert.h"
#include "qexp/tAttribute.h"
#include "qexp/tPhysicalChannelConfiguration.h"
#include "qmior/tInitializationState.h"
#include "qmiox/tChannelExpert.h"

namespace nQVELX100 {

class tAccessoriesChannelExpert : public tChannelExpert,
                                  public virtual nQMEX200::iInputProviderExpert,
                                  public virtual nQEXP200::iAttributeProvider,
                                  public virtual nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::tAccessoriesChannelExpert";
    static constexpr const char* kSourceFile = "qmiox/Accessories/tAccessoriesChannelExpert";
    static constexpr uint32_t kNotInitializedLine = 1;

    static constexpr nQATTR100::tAttributeID kCJCChannelID = 6432;
    static constexpr nQATTR100::tAttributeID kCJCSourceID = 6385;
    static constexpr nQATTR100::tAttributeID kSensorInitializerID = 6436;
    static constexpr nQATTR100::tAttributeID kCJCCapabilityID = 7506;

    tAccessoriesChannelExpert() = default;
    ~tAccessoriesChannelExpert() override = default;

    // Binds the channel into the chain in front of `parent`, holds the connection object and
    // runs the range initializer of the channel's sensor entry on the four attributes, then
    // coerces 6432 to the CJC channel and 6436 to the sensor's initializer. May run again: the
    // earlier connection object is given back. With an error in the status it only lets go of
    // its by-value arguments.
    virtual void initializeAccessoryChannel(
        nQEXP200::iTaskFacade& facade, nCFGDB::IcfgdbObjectEZPtr connection,
        nQEXP200::iChannelExpert* parent, const tName& channel,
        const nQEXP200::tPhysicalChannelConfiguration& physicalChannels, uint32_t productID,
        tName cjcChannel, nQSTAT100::tStatus2& status);
    virtual void reservedChannelOperation(nQSTAT100::tStatus2&) {}
    // Changes nothing.
    virtual void analyzeAccessoryChannel(nQSTAT100::tStatus2& status);
    // Takes the scaled input expression of the nearest input provider up the chain: -89000
    // without one; the channel's name goes into a failed status.
    virtual void compileAccessoryChannel(nQSTAT100::tStatus2& status);

    // iChannelExpert: the four own attributes, the rest through the parent.
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                   nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                   nQSTAT100::tStatus2& status) override;
    // 6432, 6385, 6436, 7506, then the parent's.
    void exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                 nQSTAT100::tStatus2& status) const override;
    nQOBJ100::tObject* queryChannelExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                                   nQSTAT100::tStatus2& status) override;

    // iAttributeProvider: the four own attributes only, for the range initializers.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                          nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;

    // iInputProviderExpert: what compile took from up the chain.
    const nQMEX200::iInputExpression* getScaledInputExpression(
        uint32_t& count, nQSTAT100::tStatus2& status) override;

    const nCFGDB::IcfgdbObjectEZPtr& getConnection() const { return mConnection; }
    nQEXP200::tAttribute<tName>& getCJCChannelAttribute() { return m6432; }
    nQEXP200::tAttribute<int32_t>& getCJCSourceAttribute() { return m6385; }
    nQEXP200::tAttribute<tName>& getSensorInitializerAttribute() { return m6436; }
    nQEXP200::tAttribute<int32_t>& getCJCCapabilityAttribute() { return m7506; }

  private:
    nQEXP200::iAttribute* _ownAttribute(nQATTR100::tAttributeID id);
    // The nearest input provider up the chain now; null when there is none.
    nQMEX200::iInputProviderExpert* _inputProvider(nQSTAT100::tStatus2& status);
    void _runRangeInitializer(const char16_t* className, nQSTAT100::tStatus2& status);

    tInitializationState mInit;
    nCFGDB::IcfgdbObjectEZPtr mConnection;
    // The provider's, up the chain, and the provider it came from (compared, never called: it
    // may have gone since).
    const nQMEX200::iInputExpression* mInputExpression = nullptr;
    const void* mInputProvider = nullptr;
    nQEXP200::tAttribute<tName> m6432{kCJCChannelID};
    nQEXP200::tAttribute<int32_t> m6385{kCJCSourceID};
    nQEXP200::tAttribute<tName> m6436{kSensorInitializerID};
    nQEXP200::tAttribute<int32_t> m7506{kCJCCapabilityID};
    uint32_t mInputExpressionCount = 0;
};

}  // namespace nQVELX100

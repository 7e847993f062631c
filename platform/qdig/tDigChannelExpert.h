// The base of every digital channel expert: the channel's lines in the task's line tree, its
// channel type (10151 input, 10153 output) and its tristate attribute.
#pragma once
#include <cstdint>

#include "qdig/liveCount.h"
#include "qdig/tOnce.h"
#include "qexp/iAttributeProvider.h"
#include "qexp/iChannelExpert.h"
#include "qexp/iInputProviderExpert.h"
#include "qexp/iOutputProviderExpert.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tAttribute.h"
#include "qexp/tPhysicalChannelConfiguration.h"

namespace nQDIGX100 {

class tDigDeviceCapabilities;
class tDigDeviceExpert;
class tLineTree;

inline constexpr nQATTR100::tAttributeID kChannelTypeAttributeID = 6271;
// The stand-in's id of the tristate attribute.
inline constexpr nQATTR100::tAttributeID kTristateAttributeID = 6323;
// Whether the channel's lines can be sampled by a clock: 1 on every line of the stand-in, which
// a test may change through the attribute.
inline constexpr nQATTR100::tAttributeID kClockableAttributeID = 6288;
inline constexpr int32_t kChannelTypeInput = 10151;
inline constexpr int32_t kChannelTypeOutput = 10153;

class tDigChannelExpert : public virtual nQOBJ100::tObject,
                          public virtual nQEXP200::iChannelExpert,
                          public virtual nQEXP200::iAttributeProvider,
                          public virtual nQMEX200::iOutputProviderExpert,
                          public virtual nQMEX200::iInputProviderExpert {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    tDigChannelExpert();
    // Takes its lines out of the tree when the tree is still there (the device expert deletes
    // its channels before its tree).
    ~tDigChannelExpert() override;
    tDigChannelExpert(const tDigChannelExpert&) = delete;
    tDigChannelExpert& operator=(const tDigChannelExpert&) = delete;

    // iChannelExpert. The links are the framework's, which unlinks before it deletes.
    void setChildChannelExpert(nQEXP200::iChannelExpert& child,
                               nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                   nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryChannelAttributePtr(nQATTR100::tAttributeID id,
                                                   nQSTAT100::tStatus2& status) override;
    nQOBJ100::tObject* queryChannelExpertInterfaceChainToParent(
        const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) override;
    nQOBJ100::tObject* queryChannelExpertInterfaceChainToChild(
        const nQOBJ100::tClass& interfaceClass, nQSTAT100::tStatus2& status) override;
    void exportChannelAttributes(nQOBJ100::iObjectWriter& writer,
                                 nQSTAT100::tStatus2& status) const override;

    // The channel's lines go into the tree, the type comes from the device expert, the
    // tristate default from the argument. Once; the arguments but the tree are not kept past
    // the call (the tree is the device expert's and outlives the channel).
    virtual void initialize(nQEXP200::iTaskFacade& facade, tDigDeviceCapabilities* capabilities,
                            nQEXP200::iChannelExpert* parent, tLineTree& tree, const tName& name,
                            const nQEXP200::tPhysicalChannelConfiguration& physicalChannel,
                            tDigDeviceExpert& deviceExpert, uint32_t tristate,
                            nQSTAT100::tStatus2& status);
    virtual void compile(nQSTAT100::tStatus2& status);
    virtual void setCoercedAndMarkVerified(nQSTAT100::tStatus2& status);
    virtual void setInputPrimitiveID(uint32_t id, nQSTAT100::tStatus2& status);
    virtual void setOutputPrimitiveID(uint32_t id, nQSTAT100::tStatus2& status);
    virtual void removeNodesFromLineTree(nQSTAT100::tStatus2& status);

    // iAttributeProvider: the channel type and the tristate attribute.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                          nQSTAT100::tStatus2& status) override;

    // The stand-in's channels carry no scaling expression: null, count 0.
    const nQMEX200::iInputExpression* getScaledInputExpression(
        uint32_t& count, nQSTAT100::tStatus2& status) override;
    const nQMEX200::iOutputExpression* getScaledOutputExpression(
        uint32_t& count, nQSTAT100::tStatus2& status) override;

    // 0 input, 1 output.
    uint32_t getChannelType() const;
    // True once initialize succeeded: the channel-type attribute then holds the type.
    bool isSetUp() const { return mOnce.isReady(); }
    const tName& getName() const { return mName; }
    uint32_t getInputPrimitiveID() const { return mInputID; }
    uint32_t getOutputPrimitiveID() const { return mOutputID; }
    nQEXP200::tAttribute<int32_t>& getChannelTypeAttribute() { return mChannelType; }
    nQEXP200::tAttribute<uint32_t>& getTristateAttribute() { return mTristate; }
    tLineTree* getLineTree() const { return mTree; }

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

    // The tristate attribute's default and range: here the given default, 0 or 1 allowed.
    virtual void _setTristateDefaultAndRange(nQEXP200::tAttribute<uint32_t>& tristate,
                                             nQSTAT100::tStatus2& status);
    // Takes the channel's lines out of the tree.
    virtual void _cleanup(nQSTAT100::tStatus2& status);
    // For a derived initialize that failed after the base's: the lines go, and every
    // operation answers -50004 from now on.
    void _failInitialize();

  private:
    tOnce mOnce;
    tName mName;
    nQEXP200::iTaskFacade* mFacade = nullptr;  // the framework's, which outlives its experts
    tLineTree* mTree = nullptr;                // the device expert's, deleted after its channels
    nQEXP200::iChannelExpert* mParent = nullptr;
    nQEXP200::iChannelExpert* mChild = nullptr;
    uint32_t mInputID = 0xFFFFFFFF;
    uint32_t mOutputID = 0xFFFFFFFF;
    uint32_t mTristateDefault = 1;
    nQEXP200::tAttribute<int32_t> mChannelType{kChannelTypeAttributeID};
    nQEXP200::tAttribute<uint32_t> mTristate{kTristateAttributeID};
    nQEXP200::tAttribute<uint32_t> mClockable{kClockableAttributeID};
    tLiveCount mLive;
};

}  // namespace nQDIGX100

// The base of every digital channel expert: the channel's lines in the task's line tree, its
// channel type (10151 input, 10153 output) and its tristate attribute.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "qdig/liveCount.h"
#include "qdig/tDigLineInfo.h"
#include "qdig/tOnce.h"
#include "qexp/iAttributeCommittalStrategy.h"
#include "qexp/iAttributeProvider.h"
#include "qexp/iAttributeTransaction.h"
#include "qexp/iChannelExpert.h"
#include "qexp/iChannelExpertMultiAttributeAccessor.h"
#include "qexp/iInputProviderExpert.h"
#include "qexp/iOutputProviderExpert.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tAttribute.h"
#include "qexp/tPhysicalChannelConfiguration.h"

namespace nQDIGX100 {

class tDigDeviceCapabilities;
class tDigDeviceExpert;
class tLineTree;
class tTristateCommittal;

inline constexpr nQATTR100::tAttributeID kChannelTypeAttributeID = 6271;
// The stand-in's ids of the tristate attribute (1: the channel's lines are not driven; a
// clocked input needs it) and of the two memory-map enables.
inline constexpr nQATTR100::tAttributeID kTristateAttributeID = 6288;
inline constexpr nQATTR100::tAttributeID kDIMemMapEnableAttributeID = 6289;
inline constexpr nQATTR100::tAttributeID kDOMemMapEnableAttributeID = 6290;
// The control that changes the tristate of a committed port's lines: input block {u32 mask of
// the channel's lines in the port, u32 tristate}.
inline constexpr uint32_t kTristateControlCode = 5;
inline constexpr int32_t kChannelTypeInput = 10151;
inline constexpr int32_t kChannelTypeOutput = 10153;

class tDigChannelExpert : public virtual nQOBJ100::tObject,
                          public virtual nQEXP200::iChannelExpert,
                          public virtual nQEXP200::iAttributeProvider,
                          public virtual nQMEX200::iOutputProviderExpert,
                          public virtual nQMEX200::iInputProviderExpert,
                          public virtual nQEXP200::iChannelExpertMultiAttributeAccessor,
                          public virtual nQEXP200::iAttributeTransaction {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    tDigChannelExpert();
    // Takes its line infos and lines out of the tree when the tree is still there (the device
    // expert deletes its channels before its tree).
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
    // The tristate into the channel's line nodes, and the line infos' offsets.
    virtual void compile(nQSTAT100::tStatus2& status);
    virtual void setCoercedAndMarkVerified(nQSTAT100::tStatus2& status);
    virtual void setInputPrimitiveID(uint32_t id, nQSTAT100::tStatus2& status);
    virtual void setOutputPrimitiveID(uint32_t id, nQSTAT100::tStatus2& status);
    virtual void removeNodesFromLineTree(nQSTAT100::tStatus2& status);

    // iChannelExpertMultiAttributeAccessor: queryChannelAttributePtr (id) for each id.
    void queryChannelAttributePtrs(const std::vector<nQATTR100::tAttributeID>& ids,
                                   std::vector<nQEXP200::iAttribute*>& attributes,
                                   nQSTAT100::tStatus2& status) override;
    // iAttributeTransaction over the channel's attributes (the base's four and those a derived
    // class added). A second begin is -50150; commit and roll-back without one do nothing.
    void beginAttributeTransaction(nQSTAT100::tStatus2& status) override;
    void commitAttributeTransaction(nQSTAT100::tStatus2& status) override;
    void rollBackAttributeTransaction(nQSTAT100::tStatus2& status) override;
    bool isInAttributeTransaction() const { return mInTransaction; }

    // iAttributeProvider: the channel type, the tristate and the two memory-map enables.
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
    nQEXP200::tAttribute<uint32_t>& getDIMemMapEnableAttribute() { return mDIMemMapEnable; }
    nQEXP200::tAttribute<uint32_t>& getDOMemMapEnableAttribute() { return mDOMemMapEnable; }
    tLineTree* getLineTree() const { return mTree; }
    // One per line of the channel, in the tree's order of its lines.
    const std::vector<tDigLineInfo*>& getLineInfos() const { return mLineInfos; }
    // The line infos' offsets, one per line in the same order: the line's bit in its port, its
    // port's place among the task's ports, the line's bit in the channel's value.
    std::vector<uint32_t> getLineOffsets(nQSTAT100::tStatus2& status) const {
        return _getLineOffsetVtr(status);
    }
    std::vector<uint32_t> getPortOffsets(nQSTAT100::tStatus2& status) const {
        return _getPortOffsetVtr(status);
    }
    std::vector<uint32_t> getWaveformOffsets(nQSTAT100::tStatus2& status) const {
        return _getWaveformOffsetVtr(status);
    }

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

    // The tristate attribute's committal: on a committed task the change goes to each port
    // of the channel as control 5; before, the next compile takes it. The channel owns it.
    virtual nQEXP200::iAttributeCommittalStrategy* _createTristateCommittal(
        nQSTAT100::tStatus2& status);
    // One line info per line of the channel, deleted through its virtual destructor.
    virtual tDigLineInfo* _createDigLineInfo(const tLineNode& line, nQSTAT100::tStatus2& status);
    virtual void _destroyDigLineInfo(tDigLineInfo* info);
    // Takes the channel's line infos and lines out of the tree.
    virtual void _cleanup(nQSTAT100::tStatus2& status);
    // The memory-map enables' defaults and ranges: 0, 0 or 1 allowed.
    virtual void _setDIMemMapEnableDefaultAndRange(nQEXP200::tAttribute<uint32_t>& enable,
                                                   nQSTAT100::tStatus2& status);
    virtual void _setDOMemMapEnableDefaultAndRange(nQEXP200::tAttribute<uint32_t>& enable,
                                                   nQSTAT100::tStatus2& status);
    // The tristate attribute's default and range: here the given default, 0 or 1 allowed.
    virtual void _setTristateDefaultAndRange(nQEXP200::tAttribute<uint32_t>& tristate,
                                             nQSTAT100::tStatus2& status);
    // The line infos' offsets (see getLineOffsets); empty with -50352 when storage failed.
    virtual std::vector<uint32_t> _getLineOffsetVtr(nQSTAT100::tStatus2& status) const;
    virtual std::vector<uint32_t> _getPortOffsetVtr(nQSTAT100::tStatus2& status) const;
    virtual std::vector<uint32_t> _getWaveformOffsetVtr(nQSTAT100::tStatus2& status) const;

    // For a derived initialize that failed after the base's: the lines go, and every
    // operation answers -50004 from now on.
    void _failInitialize();
    // A derived class's attribute joins the channel's transactions (-50352 when it cannot).
    void _addTransactionalAttribute(nQEXP200::tAttribute<int32_t>& attribute,
                                    nQSTAT100::tStatus2& status);
    void _addTransactionalAttribute(nQEXP200::tAttribute<uint32_t>& attribute,
                                    nQSTAT100::tStatus2& status);

  private:
    friend class tTristateCommittal;
    template <class T>
    struct tSaved {
        nQEXP200::tAttribute<T>* attribute;
        T userDesired;
        T coerced;
        int32_t state;
        int32_t changeWord;
    };
    // Sends the tristate to the committed ports of the channel; true when it got through.
    bool _commitTristate(nQSTAT100::tStatus2& status);
    void _markLinesTristated(bool tristated);
    nQEXP200::iAttribute* _ownAttribute(nQATTR100::tAttributeID id);
    std::vector<uint32_t> _offsets(uint32_t tDigLineInfo::*offset,
                                   nQSTAT100::tStatus2& status) const;
    template <class T>
    void _restore(tSaved<T>& saved, nQSTAT100::tStatus2& status);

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
    nQEXP200::tAttribute<uint32_t> mDIMemMapEnable{kDIMemMapEnableAttributeID};
    nQEXP200::tAttribute<uint32_t> mDOMemMapEnable{kDOMemMapEnableAttributeID};
    std::unique_ptr<nQEXP200::iAttributeCommittalStrategy> mTristateCommittal;
    std::vector<tDigLineInfo*> mLineInfos;  // made and destroyed through slots 14 and 15
    std::vector<nQEXP200::tAttribute<int32_t>*> mTransactionalI32;
    std::vector<nQEXP200::tAttribute<uint32_t>*> mTransactionalU32;
    std::vector<tSaved<int32_t>> mSavedI32;
    std::vector<tSaved<uint32_t>> mSavedU32;
    bool mInTransaction = false;
    tLiveCount mLive;
};

}  // namespace nQDIGX100

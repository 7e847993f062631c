// The base of every digital device expert, and on its own the expert of a static digital task
// (the boards whose lines name "nQDIGX100::tDigDeviceExpert"). Derived experts change its parts
// through the protected slots.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "qdig/iDigControlProviderExpert.h"
#include "qdig/iDigStreamBuilder.h"
#include "qdig/liveCount.h"
#include "qdig/tChannelGroup.h"
#include "qdig/tDigChannelExpert.h"
#include "qdig/tDigDeviceCapabilities.h"
#include "qdig/tImmedDigSettingsBuilder.h"
#include "qdig/tLineTree.h"
#include "qdig/tOnce.h"
#include "qexp/iAttributeProvider.h"
#include "qexp/iDeviceExpert.h"
#include "qexp/iDeviceExpertAccessor.h"
#include "qexp/tAttribute.h"

namespace nQDIGX100 {

class tDigDeviceExpert : public virtual nQOBJ100::tObject,
                         public virtual nQEXP200::iDeviceExpert,
                         public virtual nQEXP200::iDeviceExpertAccessor,
                         public virtual nQEXP200::iAttributeProvider {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static constexpr const char* kClassName = "nQDIGX100::tDigDeviceExpert";

    tDigDeviceExpert();
    // Gives its settings back to the runtime, then deletes its parts, channels before tree.
    ~tDigDeviceExpert() override;
    tDigDeviceExpert(const tDigDeviceExpert&) = delete;
    tDigDeviceExpert& operator=(const tDigDeviceExpert&) = delete;

    // iDeviceExpert. initialize makes and initializes the capabilities and the line tree, then
    // the channel group, the control-provider expert and the two builders; once.
    void initialize(nQEXP200::iTaskFacade& facade, nCFGDB::IcfgdbObjectEZPtr configuration,
                    nQSTAT100::tStatus2& status) override;
    // The stand-in keeps no device links: digital experts have no parent or children.
    void setParentExpert(nQEXP200::iDeviceExpert* parent, nQSTAT100::tStatus2& status) override;
    void addChildExpert(nQEXP200::iDeviceExpert* child, nQSTAT100::tStatus2& status) override;
    // A channel of the task's channel type (device attribute 6271), its lines from the first
    // physical channel configuration. The expert owns it; it joins the channel group.
    nQEXP200::iChannelExpert* createChannel(
        const tName& channel, const nQEXP200::tPhysicalChannelConfigurationItr& physicalChannels,
        nQSTAT100::tStatus2& status) override;
    // Deletes the channel, its lines and the settings of ports left without lines.
    void disableChannel(const tName& channel, nQSTAT100::tStatus2& status) override;
    void exportDeviceAttributes(nQOBJ100::iObjectWriter& writer,
                                nQSTAT100::tStatus2& status) override;
    void analyzeChannels(nQSTAT100::tStatus2& status) override;
    void analyzeTiming(nQSTAT100::tStatus2& status) override;
    // Sets the compile mark, tells the control-provider expert (operation 10), compiles the
    // group and both builders, then brings the group's decisions back into the channels.
    void compile(nQSTAT100::tStatus2& status) override;

    // iDeviceExpertAccessor: the control-provider expert as iControlProviderExpert.
    nQOBJ100::tObject* queryExpertInterface(const nQOBJ100::tClass& interfaceClass,
                                            nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                                  nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* queryDeviceAttributePtr(nQATTR100::tAttributeID id,
                                                  nQSTAT100::tStatus2& status) override;
    // iAttributeProvider: the device attributes.
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id,
                                          nQSTAT100::tStatus2& status) override;
    nQEXP200::iAttribute* getAttributePtr(nQATTR100::tAttributeID id, const tName& channel,
                                          nQSTAT100::tStatus2& status) override;

    // The channel type of new channels: 10151 or 10153.
    int32_t getChannelType() const { return mChannelType.peekCoercedValue(); }

    // What derived experts and tests read.
    tDigDeviceCapabilities* getDeviceCapabilities() const { return mCapabilities.get(); }
    tLineTree* getLineTree() const { return mTree.get(); }
    tChannelGroup* getChannelGroup() const { return mGroup.get(); }
    iImmedDigSettingsBuilder* getImmedSettingsBuilder() const { return mImmedBuilder.get(); }
    iDigStreamBuilder* getStreamBuilder() const { return mStreamBuilder.get(); }
    iDigControlProviderExpert* getControlProviderExpert() const { return mControlProvider.get(); }
    nQEXP200::iTaskFacade* getTaskFacade() const { return mFacade; }
    std::vector<tDigChannelExpert*> getChannelExperts() const;
    bool isInitialized() const { return mOnce.isReady(); }
    // 1 once a compile began; derived experts set it in their own compile.
    uint32_t getCompileMark() const { return mCompileMark; }

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
    bool _ready(nQSTAT100::tStatus2& status) const;

    // Slots 0 to 12. Each create answers null with an error in the status and reports a
    // failed allocation; each destroy ignores null.
    virtual tDigDeviceCapabilities* _createDeviceCapabilities(nQSTAT100::tStatus2& status);
    virtual void _destroyDeviceCapabilities(tDigDeviceCapabilities* capabilities);
    virtual iImmedDigSettingsBuilder* _createImmedSettingsBuilder(nQSTAT100::tStatus2& status);
    virtual void _destroyImmedSettingsBuilder(iImmedDigSettingsBuilder* builder);
    virtual iDigStreamBuilder* _createStreamBuilder(nQSTAT100::tStatus2& status);
    // A channel made through a registered class is deleted through it again.
    virtual tDigChannelExpert* _createChannelExpert(nQSTAT100::tStatus2& status);
    virtual iDigControlProviderExpert* _createControlProviderExpert(nQSTAT100::tStatus2& status);
    virtual tLineTree* _createLineTree(nQSTAT100::tStatus2& status);
    virtual void _destroyLineTree(tLineTree* tree);
    virtual tChannelGroup* _createChannelGroup(nQSTAT100::tStatus2& status);
    virtual void _destroyChannelGroup(tChannelGroup* group);
    // The primitive type name of the immediate settings' identifiers.
    virtual const char* _primitiveName() const;
    // The tristate default of new channels: 1, a line is tristated until the task drives it.
    virtual uint32_t _createTristateHelper(nQSTAT100::tStatus2& status);

    void _setCompileMark(uint32_t mark) { mCompileMark = mark; }
    // The new builder (initialized by the caller, or to be) takes the old one's place; the
    // old one, whose settings the caller has taken out of the runtime, leaves the
    // control-provider expert and is deleted through its class when it has one.
    void _replaceStreamBuilder(iDigStreamBuilder* builder);

  private:
    // Deletes through the object's class when it has one, else through the destructor.
    struct tClassDeleter {
        void operator()(nQOBJ100::tObject* object) const;
        void operator()(tDigChannelExpert* channel) const {
            (*this)(static_cast<nQOBJ100::tObject*>(channel));
        }
        void operator()(iDigStreamBuilder* builder) const {
            (*this)(static_cast<nQOBJ100::tObject*>(builder));
        }
    };
    struct tDelete {
        template <class T>
        void operator()(T* object) const {
            delete object;
        }
    };
    void _releaseParts();
    void _makeParts(nQSTAT100::tStatus2& status);

    tOnce mOnce;
    nQEXP200::iTaskFacade* mFacade = nullptr;  // the framework's, which outlives its experts
    nQEXP200::tAttribute<int32_t> mChannelType{kChannelTypeAttributeID};
    // Declared so that they die in the order they depend on one another.
    std::unique_ptr<tDigDeviceCapabilities, tDelete> mCapabilities;
    std::unique_ptr<tLineTree, tDelete> mTree;
    std::vector<std::unique_ptr<tDigChannelExpert, tClassDeleter>> mChannels;
    std::unique_ptr<tChannelGroup, tDelete> mGroup;
    std::unique_ptr<iDigControlProviderExpert, tDelete> mControlProvider;
    std::unique_ptr<iImmedDigSettingsBuilder, tDelete> mImmedBuilder;
    std::unique_ptr<iDigStreamBuilder, tClassDeleter> mStreamBuilder;
    uint32_t mCompileMark = 0;
    tLiveCount mLive;
};

}  // namespace nQDIGX100

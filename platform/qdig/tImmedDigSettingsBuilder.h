// Builds the immediate settings of each port (subdevice) of a digital task, adds them to the
// task's runtime and gives the control lists that commit and uncommit them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qdig/iDigStreamBuilder.h"
#include "qdig/liveCount.h"
#include "qdig/tImmedDigSettings.h"
#include "qdig/tLineNode.h"
#include "qdig/tOnce.h"
#include "qexp/iControlProviderExpert.h"
#include "qexp/iTaskFacade.h"
#include "qobj/tGUID.h"

namespace nQRTX220 {
class iPrimitiveSettingsManager;
}

namespace nQDIGX100 {

class iImmedDigSettingsBuilder : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    // The arguments belong to the device expert and outlive the builder. The facade must
    // offer the task's runtime (else -89000).
    virtual void initialize(nQEXP200::iTaskFacade& facade,
                            iDigControlProviderExpert& controlProvider,
                            tDigDeviceCapabilities& capabilities, tLineTree& tree,
                            tChannelGroup& group, nQSTAT100::tStatus2& status) = 0;
    // Registers its lists with the control-provider expert again, adds the settings of every
    // subdevice that has none yet and updates the others.
    virtual void compile(nQSTAT100::tStatus2& status) = 0;
    virtual void removeSubdevice(tSubdeviceNode& subdevice, nQSTAT100::tStatus2& status) = 0;
    virtual void removeAllSettingsFromRuntime(nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

class tImmedDigSettingsBuilder : public virtual iImmedDigSettingsBuilder,
                                 public virtual nQEXP200::iControlProviderExpert {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    tImmedDigSettingsBuilder();
    ~tImmedDigSettingsBuilder() override;

    void initialize(nQEXP200::iTaskFacade& facade, iDigControlProviderExpert& controlProvider,
                    tDigDeviceCapabilities& capabilities, tLineTree& tree, tChannelGroup& group,
                    nQSTAT100::tStatus2& status) override;
    void compile(nQSTAT100::tStatus2& status) override;
    void removeSubdevice(tSubdeviceNode& subdevice, nQSTAT100::tStatus2& status) override;
    void removeAllSettingsFromRuntime(nQSTAT100::tStatus2& status) override;

    // Commit 1 and uncommit 4 for each port's settings; static parts have no start or stop.
    void addCommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStartOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addStopOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;
    void addUncommitOperations(tAdder& adder, nQSTAT100::tStatus2& status) override;

    // Non-zero: a clocked task's immediate settings take mode 7 rather than 6.
    void setClockedModeOption(uint32_t option) { mClockedModeOption = option; }
    uint32_t getClockedModeOption() const { return mClockedModeOption; }
    // The primitive type name of the settings' identifiers (the device expert's).
    void setPrimitiveTypeName(std::string name) { mPrimitiveTypeName = std::move(name); }

    tDigDeviceCapabilities* getCapabilities() const { return mCapabilities; }
    tLineTree* getLineTree() const { return mTree; }
    tChannelGroup* getChannelGroup() const { return mGroup; }
    // The settings of a subdevice as last added or updated; null when it has none.
    const nQDIGR110::tImmedDigSettings* findSettings(const tSubdeviceNode& subdevice) const;
    std::size_t getSettingsCount() const { return mPorts.size(); }

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

    virtual nQDIGR110::tImmedDigSettings* _createNewSettings(nQSTAT100::tStatus2& status);
    // Gives the settings their identifier (device GUID, the in/out primitive type name, the
    // subdevice's port number) and answers the runtime supervisor of the port's settings,
    // here the user-mode one. The u32 is not touched here.
    virtual std::string _populateIDAndAdditionalSettings(
        nQDIGR110::tImmedDigSettings& settings, tSubdeviceNode& subdevice, tLineIterator lines,
        nQOBJ100::tGUID device, std::string& primitiveTypeName, uint32_t& value,
        nQSTAT100::tStatus2& status);
    // The reader's supervisor for an input group, the writer's for an output group.
    virtual std::string _getUserModeSupervisorName(nQSTAT100::tStatus2& status);
    virtual void _setupControlProviderExpert(iDigControlProviderExpert& controlProvider,
                                             nQSTAT100::tStatus2& status);

  private:
    struct tPort {
        tSubdeviceNode* subdevice;  // a node of the tree, which outlives the builder
        std::unique_ptr<nQDIGR110::tImmedDigSettings> settings;
        uint32_t primitiveID;
    };
    void _compilePort(tSubdeviceNode& subdevice, nQSTAT100::tStatus2& status);
    void _removePort(std::size_t index, nQSTAT100::tStatus2& status);

    tOnce mOnce;
    nQRTX220::iPrimitiveSettingsManager* mRuntime = nullptr;  // the task's, outlives the experts
    iDigControlProviderExpert* mControlProvider = nullptr;    // the device expert's, outlives this
    tDigDeviceCapabilities* mCapabilities = nullptr;
    tLineTree* mTree = nullptr;
    tChannelGroup* mGroup = nullptr;
    uint32_t mClockedModeOption = 0;
    std::string mPrimitiveTypeName = "DigitalPort";
    std::vector<tPort> mPorts;
    tLiveCount mLive;
};

}  // namespace nQDIGX100

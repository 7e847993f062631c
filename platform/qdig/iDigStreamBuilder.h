// Builds the stream settings of a digital task's channel group.
#pragma once
#include <cstdint>

#include "qexp/iItemAdder.h"
#include "qexp/iTaskFacade.h"
#include "qexp/tTerminal.h"
#include "qobj/tObject.h"
#include "qstat/tStatus2.h"

namespace nQDIGX100 {

class iDigControlProviderExpert;
class tChannelGroup;
class tDigDeviceCapabilities;
class tLineTree;
class tSubdeviceNode;

class iDigStreamBuilder : public virtual nQOBJ100::tObject {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    virtual void addTerminals(nQEXP200::iItemAdder<nQMEX200::tTerminal>& adder, uint32_t& provided,
                              nQSTAT100::tStatus2& status) = 0;
    // The arguments belong to the device expert and outlive the builder.
    virtual void initialize(nQEXP200::iTaskFacade& facade,
                            iDigControlProviderExpert& controlProvider,
                            tDigDeviceCapabilities& capabilities, tLineTree& tree,
                            tChannelGroup& group, nQSTAT100::tStatus2& status) = 0;
    virtual void compile(nQSTAT100::tStatus2& status) = 0;
    virtual void removeSubdevice(tSubdeviceNode& subdevice, nQSTAT100::tStatus2& status) = 0;
    virtual void removeAllSettingsFromRuntime(nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

// The stream builder of a static task: a static task has no stream, so it adds no settings
// and no terminals; it keeps what it was given and counts its compiles.
class tStaticDigStreamBuilder : public iDigStreamBuilder {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;

    tStaticDigStreamBuilder();
    ~tStaticDigStreamBuilder() override;

    void addTerminals(nQEXP200::iItemAdder<nQMEX200::tTerminal>& adder, uint32_t& provided,
                      nQSTAT100::tStatus2& status) override;
    void initialize(nQEXP200::iTaskFacade& facade, iDigControlProviderExpert& controlProvider,
                    tDigDeviceCapabilities& capabilities, tLineTree& tree, tChannelGroup& group,
                    nQSTAT100::tStatus2& status) override;
    void compile(nQSTAT100::tStatus2& status) override;
    void removeSubdevice(tSubdeviceNode& subdevice, nQSTAT100::tStatus2& status) override;
    void removeAllSettingsFromRuntime(nQSTAT100::tStatus2& status) override;

    uint32_t getCompileCount() const { return mCompiles; }

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }

  private:
    bool mInitialized = false;
    uint32_t mCompiles = 0;
};

}  // namespace nQDIGX100

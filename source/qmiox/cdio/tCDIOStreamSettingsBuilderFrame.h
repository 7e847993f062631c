// What the input and output stream settings builders of a correlated digital task share: the
// device expert's parts they are bound to, the two environments, the data terminal with its
// changed flag, and the small steps both paths take.
#pragma once
#include <cstdint>

#include "qdig/iDigStreamBuilder.h"
#include "qexp/iControlProviderExpert.h"
#include "qexp/tTerminal.h"
#include "qmior/status.h"
#include "qmior/tWatchedPtr.h"
#include "qmiox/cdio/tCDIODeviceCapabilities.h"
#include "qmiox/cdio/tCDIODeviceNode.h"
#include "qmiox/tSettingsManager.h"
#include "qrtl/tControlOperation.h"
#include "qrtl/tEnvironmentID.h"
#include "qrtl/tGeneralIdentifier.h"
#include "qrtx2/iPrimitiveSettingsManager.h"

namespace nQBUFD100 {
class tDMAConfigParamBlock;
}

namespace nQVELX100 {

class tCDIOStreamSettingsBuilderFrame {
  public:
    static constexpr int32_t kErrIntervalNotDivisor = -200877;
    static constexpr int32_t kErrValueTooLarge = -50175;
    static constexpr int32_t kErrOnboardRegeneration = -200656;

    const tCDIODeviceNode* getDeviceNode() const { return mNode.get(); }
    const nQMEX200::tTerminal& getDataTerminal() const { return mDataTerminal; }
    uint32_t getTerminalChanged() const { return mTerminalChanged; }

  protected:
    explicit tCDIOStreamSettingsBuilderFrame(const char* sourceFile) : mSource(sourceFile) {}
    ~tCDIOStreamSettingsBuilderFrame() = default;

    // Keeps the device expert's parts: -89000 when the tree's node or the capabilities are of
    // another class, or the task has no runtime. False with an error in the status.
    bool _bind(nQEXP200::iTaskFacade& facade, nQDIGX100::iDigControlProviderExpert& controlProvider,
               nQDIGX100::tDigDeviceCapabilities& capabilities, nQDIGX100::tLineTree& tree,
               nQDIGX100::tChannelGroup& group, nQSTAT100::tStatus2& status);
    bool _isBound() const { return mNode.get() != nullptr && mRuntime != nullptr; }

    // The low 32 bits; -50175 above them.
    uint32_t _low32Checked(uint64_t value, uint32_t line, nQSTAT100::tStatus2& status) const;
    // The every-N-samples interval against the buffer: -200877 (items 166, 36, 84) when it is
    // not 0 and does not divide the buffer; false then.
    bool _checkInterval(uint64_t interval, uint64_t bufferSize, uint32_t propertyID, uint32_t line,
                        nQSTAT100::tStatus2& status) const;
    // The configuration block both DMA paths begin with.
    static void _fillConfigBlock(nQBUFD100::tDMAConfigParamBlock& block, uint32_t sampleSize);
    // The DMA expert's wait behaviour for a wait mode; 0 for a mode without one.
    static uint32_t _waitBehavior(uint32_t waitMode);
    // Rewrites the terminal only when it changed since the framework last took it.
    void _updateDataTerminal(const nQRTL100::tEnvironmentID& environment, uint32_t width,
                             uint32_t primitiveID, nQMEX200::iStreamFlavor* flavor);
    void _terminalTaken() { mTerminalChanged = 0; }

    // Binds a tap's or FIFO's manager to the runtime on the kernel side, with the identifier
    // {device, type name, 0}.
    template <class T>
    void _bindIdentified(tSettingsManager<T>& manager, const char* typeName,
                         const char* supervisor, nQSTAT100::tStatus2& status) {
        if (status.code < 0) return;
        const nQRTL100::tGeneralIdentifier identifier(mCapabilities->getDeviceGUIDRef(), typeName,
                                                      0, status);
        manager.initialize(*mRuntime, mKernelSide, identifier, supervisor, status);
    }
    // The immediate tap's fields both directions share, each written only on a good status.
    template <class T>
    void _fillImmediateTap(T& tap, uint32_t fifoID, nQSTAT100::tStatus2& status) const {
        const tCDIODeviceNode& node = *mNode.get();
        const uint32_t singlePoint = node.sampleMode == 12522 ? 1 : 0;
        if (status.code >= 0) tap.fifoPart = fifoID;
        if (status.code >= 0) tap.fifoSize = _record().fifoDepth;
        if (status.code >= 0) tap.mode = node.sampleMode == 10178 ? 1 : 0;
        if (status.code >= 0) tap.samples = node.samplesPerChannel;
        if (status.code >= 0) tap.singlePoint = singlePoint;
        if (status.code >= 0) tap.singlePointAgain = singlePoint;
    }
    // Every compile ends by joining the task's lists again.
    void _registerLists(nQEXP200::iControlProviderExpert& self, nQSTAT100::tStatus2& status);

    // Withdraws committed settings with a status of its own, whose failure is dropped.
    template <class T>
    static void _withdraw(tSettingsManager<T>& manager) {
        nQSTAT100::tStatus2 own;
        manager.remove(own);
    }
    // Withdraws a committed DMA tap (with a good status a failure goes into it) and lets the
    // DMA expert go in any case.
    template <class T, class tExpert>
    static void _withdrawDMATap(tSettingsManager<T>& tap, tExpert* expert,
                                nQSTAT100::tStatus2& status) {
        if (tap.committed == 0) return;
        if (status.code >= 0)
            tap.remove(status);
        else
            _withdraw(tap);
        nQSTAT100::tStatus2 own;
        if (expert != nullptr) expert->release(own);
    }
    // {id, code} for committed settings while the status is good.
    template <class T>
    static void _list(nQEXP200::iControlProviderExpert::tAdder& adder,
                      const tSettingsManager<T>& manager, uint32_t code,
                      nQSTAT100::tStatus2& status) {
        if (status.code < 0 || manager.committed == 0) return;
        adder.add(nQRTL100::tControlOperation{manager.primitiveID, code}, status);
    }

    const nQVELRLP100::tModelCDIORecord& _record() const { return *mCapabilities->getCDIORecord(); }

    const char* mSource;
    nQEXP200::iTaskFacade* mFacade = nullptr;  // the device expert's parts outlive the builder
    nQDIGX100::iDigControlProviderExpert* mControlProvider = nullptr;
    nQDIGX100::tLineTree* mTree = nullptr;
    nQDIGX100::tChannelGroup* mGroup = nullptr;
    tCDIODeviceCapabilities* mCapabilities = nullptr;
    tWatchedPtr<tCDIODeviceNode> mNode;
    nQRTX220::iPrimitiveSettingsManager* mRuntime = nullptr;
    nQRTL100::tEnvironmentID mUserSide;
    nQRTL100::tEnvironmentID mKernelSide;
    nQMEX200::tTerminal mDataTerminal;
    uint32_t mTerminalChanged = 1;
};

}  // namespace nQVELX100

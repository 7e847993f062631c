// The analog output runtime of an older-generation calibration: per output channel a DAC
// part, an immediate writer and a pair of output-stream proxies in a private runtime.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qbuf/tUserKernelProxyPrimitiveSettings.h"
#include "qexp/calibrationStreams.h"
#include "qmior/aoRefactor/tAOImmedWriterSettings.h"
#include "qmior/aoRefactor/tAO_DACSettings.h"
#include "qmior/cal/aoRefactor/iAORuntimeManager.h"
#include "qmior/runtimeOwners.h"
#include "qmior/tBrokeredPtr.h"
#include "qobj/tGUID.h"
#include "qrtl/iRuntime.h"
#include "qrtl/iRuntimeSpecificationChangeList.h"
#include "qrtl/tEnvironmentID.h"
#include "qrtl/tGeneralIdentifier.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

class tAORefactorRuntimeManager : public iAORuntimeManager {
  public:
    static constexpr const char* kSourceFile = "qmior/cal/aoRefactor/tAORefactorRuntimeManager";
    static constexpr const char* kStreamNamePrefix = "nQVELR100::tAORefactorRuntimeManager::";
    static constexpr const char* kWriterFactoryClassName = "nQVELR100::tAOImmedWriterFactory";
    static constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;
    static constexpr int32_t kErrCommitRefused = -200324;
    // Lines of the reports.
    static constexpr uint32_t kHostCopyLine = 71;
    static constexpr uint32_t kNoRuntimeLine = 122;
    static constexpr uint32_t kNoChannelLine = 126;
    static constexpr uint32_t kPartsStorageLine = 190;
    static constexpr uint32_t kWriterStorageLine = 244;
    static constexpr uint32_t kStreamNameLine = 281;
    static constexpr uint32_t kCommitRefusedLine = 362;
    static constexpr uint32_t kWrongSupervisorLine = 398;

    // States of the manager and of a channel's parts.
    enum : uint32_t {
        kStateNone = 0,
        kStateCreated = 1,
        kStateApplied = 2,
        kStateReserved = 3,
        kStateCommitted = 4,
        kStateStarted = 5,
    };

    struct tChannelParts {
        uint32_t state = kStateNone;
        // The proxy supervisor's writer: it lives in the runtime, and is forgotten when the
        // runtime goes.
        nQMRT100::iOutputStreamWriter* writer = nullptr;
        nQBUFR100::tUserKernelProxyPrimitiveSettings userKernelProxy;
        nQBUFR100::tUserKernelProxyPrimitiveSettings userKernelDispatcher;
        nQMRT100::tNetworkProxyPrimitiveSettings networkProxy;
        nQMRT100::tNetworkProxyPrimitiveSettings networkDispatcher;
        uint32_t proxyID = kNoPrimitiveID;
        uint32_t dispatcherID = kNoPrimitiveID;
        tChangeListOwner changeList;
        nQRTL100::tGeneralIdentifier identifier;
        tAO_DACSettings::tChannelRecord record;
        uint32_t dacID = kNoPrimitiveID;
        uint32_t writerID = kNoPrimitiveID;
        nQVELX100::tBrokeredPtr<tAO_DACSettings> dac;
        nQVELX100::tBrokeredPtr<tAOImmedWriterSettings> immediateWriter;
    };

    tAORefactorRuntimeManager(const std::string& host, const nQOBJ100::tGUID& device,
                              const nQVELRLP100::tDeviceModelRecord* model,
                              nQSTAT100::tStatus2& status);
    tAORefactorRuntimeManager(const tAORefactorRuntimeManager&) = delete;
    tAORefactorRuntimeManager& operator=(const tAORefactorRuntimeManager&) = delete;
    // Closes when a runtime is still held, its outcome dropped.
    ~tAORefactorRuntimeManager() override;

    // -50150 without a runtime, or for a channel beyond the channel parts.
    void configureChannel(uint32_t channel, int32_t field2, int32_t field3, int32_t field4,
                          int32_t field5, uint32_t unused, nQSTAT100::tStatus2& status) override;
    // -50150 without a runtime; a channel without parts is ignored.
    void writeCode(uint32_t channel, uint16_t code, nQSTAT100::tStatus2& status) override;
    // -50150 without a runtime.
    void close(nQSTAT100::tStatus2& status) override;

    uint32_t getState() const { return mState; }
    bool holdsRuntime() const { return mRuntime != nullptr; }
    // Null for a channel never configured or beyond the array.
    const tChannelParts* getChannelParts(uint32_t channel) const {
        return channel < mChannels.size() ? mChannels[channel].get() : nullptr;
    }
    size_t getChannelCount() const { return mChannels.size(); }

  private:
    bool _isRemote(nQSTAT100::tStatus2& status) const;
    void _createChannelParts(uint32_t channel, nQSTAT100::tStatus2& status);
    void _createStreamProxies(tChannelParts& parts, uint32_t channel, nQSTAT100::tStatus2& status);
    void _commitChannel(tChannelParts& parts, nQSTAT100::tStatus2& status);
    void _raiseState(uint32_t state);
    void _teardown(nQSTAT100::tStatus2& status);

    nQOBJ100::tGUID mDevice;
    const nQVELRLP100::tDeviceModelRecord* mModel;  // table data, never freed
    std::string mHost;
    uint32_t mState = kStateNone;
    tRuntimeOwner mRuntime;
    nQRTL100::tEnvironmentID mUserEnvironment;
    nQRTL100::tEnvironmentID mKernelEnvironment;
    std::vector<std::unique_ptr<tChannelParts>> mChannels;
};

}  // namespace nQVELR100

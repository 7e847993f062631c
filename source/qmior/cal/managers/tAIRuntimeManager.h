// The analog input runtime of a calibration: the chain of AI parts a task would get (scanning
// front end, timing controller, ADC, device FIFO, subsystem, DMA or interrupt tap, buffer
// streams, and the stream's network proxies for a board on another machine) in a runtime of
// its own, configured for a finite acquisition of a few scans and run on demand.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qbuf/tBufferInputStreamKernelModeSettings.h"
#include "qbuf/tBufferInputStreamUserModeSettings.h"
#include "qbuf/tDMAConfigParamBlock.h"
#include "qbuf/tDMAPrimitiveSettings.h"
#include "qexp/calibrationStreams.h"
#include "qmior/ai/tAIADCSettings.h"
#include "qmior/ai/tAIDMATapSettings.h"
#include "qmior/ai/tAIDeviceFIFOSettings.h"
#include "qmior/ai/tAIInterruptTapSettings.h"
#include "qmior/ai/tAIScanningFrontEndSettings.h"
#include "qmior/ai/tAISubsystemSettings.h"
#include "qmior/ai/tAITimingControllerSettings.h"
#include "qmior/cal/managers/tBufferManagedAIRuntimeManager.h"
#include "qmior/cal/managers/tCalibrationRuntime.h"
#include "qobj/tGUID.h"
#include "qrtl/iDriverHandle.h"
#include "qrtl/tEnvironmentID.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

class tAIRuntimeManager : public tBufferManagedAIRuntimeManager {
  public:
    static constexpr const char* kNamePrefix = "nQMARLR100::tAIRuntimeManager::";
    static constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;
    static constexpr int32_t kErrNoRuntime = -223748;
    static constexpr int32_t kErrCommitRefused = -200324;
    static constexpr int32_t kErrReadFailed = -201188;
    static constexpr int32_t kErrTooLarge = -50175;
    static constexpr int32_t kWarnReadIncomplete = 200010;
    // Lines of the reports.
    static constexpr uint32_t kCommitRefusedLine = 288;
    static constexpr uint32_t kAcquireNoRuntimeLine = 361;
    static constexpr uint32_t kApplyRefusedLine = 377;
    static constexpr uint32_t kWrongSupervisorLine = 392;
    static constexpr uint32_t kReadTooLargeLine = 428;
    static constexpr uint32_t kReadFailedLine = 435;
    static constexpr uint32_t kADCNoPrimitiveLine = 556;
    static constexpr uint32_t kADCNoRuntimeLine = 566;
    static constexpr uint32_t kChannelsNoChangeListLine = 586;
    static constexpr uint32_t kTimingNoChangeListLine = 629;
    static constexpr uint32_t kOpenNoRuntimeLine = 740;
    static constexpr uint32_t kNameStorageLine = 771;
    static constexpr uint32_t kModelLine = 780;
    static constexpr uint32_t kStartNoRuntimeLine = 942;
    static constexpr uint32_t kStopNoRuntimeLine = 1035;
    static constexpr uint32_t kStopSubsystemLine = 1050;
    static constexpr uint32_t kStopDMATapLine = 1061;
    static constexpr uint32_t kStopCoordinatorLine = 1073;
    static constexpr uint32_t kSubsystem4101Line = 1083;
    static constexpr uint32_t kStopStreamLine = 1093;
    static constexpr uint32_t kUncommitStreamLine = 1103;
    static constexpr uint32_t kUncommitCoordinatorLine = 1114;
    static constexpr uint32_t kUncommitDMATapLine = 1126;
    static constexpr uint32_t kUncommitSubsystemLine = 1136;
    static constexpr uint32_t kHandleLine = 150;

    // The parts, in the order of their ids.
    enum tPart : uint32_t {
        kScanningFrontEnd,
        kTimingController,
        kADC,
        kDeviceFIFO,
        kSubsystem,
        kUserModeStream,
        kKernelModeStream,
        kDMATap,
        kInterruptTap,
        kTransferCoordinator,
        kAIDMATap,
        kStreamProxy,
        kStreamDispatcher,
        kPartCount
    };
    // The order in which the ids are allocated (and released).
    static constexpr std::array<tPart, kPartCount> kAllocationOrder = {
        kScanningFrontEnd, kTimingController,    kADC,        kDeviceFIFO,  kSubsystem,
        kUserModeStream,   kKernelModeStream,    kDMATap,     kTransferCoordinator,
        kAIDMATap,         kInterruptTap,        kStreamProxy, kStreamDispatcher};

    // Copies the board and host from the handle, keeps a clone of it, and opens when the
    // status is clean and the clone exists. A null handle leaves the manager closed.
    tAIRuntimeManager(nQRTL120::iDriverHandle* handle, const nQVELRLP100::tDeviceModelRecord* model,
                      nQSTAT100::tStatus2& status);
    tAIRuntimeManager(const tAIRuntimeManager&) = delete;
    tAIRuntimeManager& operator=(const tAIRuntimeManager&) = delete;
    // Closes, its outcome dropped.
    ~tAIRuntimeManager() override;

    // Nothing while a runtime is held.
    void open(nQSTAT100::tStatus2& status) override;
    void readSamples(uint32_t source, uint32_t configuration, const tScaledRange* range,
                     uint32_t setting, uint32_t sampleClockDivisor, uint32_t scans,
                     const std::vector<uint32_t>& channels, nQSTAT100::tStatus2& status,
                     uint32_t setting2, uint32_t setting3) override;
    void readSample(uint32_t source, uint32_t configuration, const tScaledRange* range,
                    uint32_t setting, uint32_t sampleClockDivisor, uint32_t scans,
                    nQSTAT100::tStatus2& status, uint32_t setting2, uint32_t channel,
                    uint32_t setting3) override;
    // The scans read; every part started or committed is stopped or uncommitted again.
    uint32_t acquire(uint8_t* destination, nQSTAT100::tStatus2& status) override;
    // By the runtime's state; in any state the runtime, its ids and the change list end.
    void close(nQSTAT100::tStatus2& status) override;
    void sendADCControl4102(nQSTAT100::tStatus2& status) override;

    bool holdsRuntime() const { return mRuntime.holdsRuntime(); }
    bool usesInterrupts() const { return mInterrupt != 0; }
    uint32_t getStartProgress() const { return mStartProgress; }
    uint32_t getPrimitiveID(tPart part) const { return mIDs[part]; }
    uint32_t getTotalSamples() const { return mTotalSamples; }
    const nQOBJ100::tGUID& getDeviceGUID() const { return mDevice; }
    const std::string& getHostName() const { return mHost; }
    const tAIScanningFrontEndSettings& getScanningFrontEnd() const { return mFrontEnd; }
    const tAITimingControllerSettings& getTimingController() const { return mTiming; }

  private:
    bool _isRemote(nQSTAT100::tStatus2& status) const;
    bool _usesDMA() const { return mInterrupt == 0; }
    uint32_t _sampleSize() const;
    void _configure(uint32_t source, uint32_t configuration, const tScaledRange* range,
                    uint32_t setting, uint32_t divisor, uint32_t scans,
                    const std::vector<uint32_t>& channels, uint32_t setting2, uint32_t setting3,
                    nQSTAT100::tStatus2& status);
    void _identify(nQSTAT100::tStatus2& status);
    void _link(const std::string& host, nQSTAT100::tStatus2& status);
    void _applyDefaults(nQSTAT100::tStatus2& status);
    void _addParts(nQSTAT100::tStatus2& status);
    void _start(nQSTAT100::tStatus2& status);
    void _stop(nQSTAT100::tStatus2& status);
    void _partControl(tPart part, uint32_t code, nQSTAT100::tStatus2& status);

    nQOBJ100::tGUID mDevice;
    std::string mHost;
    const nQVELRLP100::tDeviceModelRecord* mModel;  // table data, never freed
    uint32_t mTotalSamples = 0;
    uint32_t mConfiguredScans = 0;
    tAIScanningFrontEndSettings mFrontEnd;
    tAITimingControllerSettings mTiming;
    tAIADCSettings mADC;
    tAIDeviceFIFOSettings mFIFO;
    tAISubsystemSettings mSubsystem;
    nQBUFR100::tBufferInputStreamUserModeSettings mUserModeStream;
    nQBUFR100::tBufferInputStreamKernelModeSettings mKernelModeStream;
    nQBUFD100::tDMATapPrimitiveSettings mDMATap;
    tAIInterruptTapSettings mInterruptTap;
    nQBUFD100::tDMATransferCoordinatorPrimitiveSettingsEx mCoordinator;
    tAIDMATapSettings mAIDMATap;
    nQMRT100::tNetworkProxyPrimitiveSettings mStreamProxy;
    nQMRT100::tNetworkProxyPrimitiveSettings mStreamDispatcher;
    nQBUFD100::tDMAConfigParamBlock mDMAConfiguration;
    std::array<uint32_t, kPartCount> mIDs;
    tCalibrationRuntime mRuntime;
    nQRTL100::tEnvironmentID mUserEnvironment;
    nQRTL100::tEnvironmentID mDeviceEnvironment;
    uint32_t mInterrupt = 0;
    uint32_t mStartProgress = 0;
    std::unique_ptr<nQRTL120::iDriverHandle> mDriver;
};

}  // namespace nQVELR100

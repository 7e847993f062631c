// Test controls of the routing library stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qrtl/tSettingsSnapshot.h"
#include "qrtx2/iPrimitiveSettingsManager.h"

namespace nQRTX220::testing {

// Misuse of ids: releasing one never reserved, adding one unreserved or already added,
// updating or removing one never added.
constexpr int32_t kBadPrimitiveID = -88331;

enum class tCall { kReserve, kRelease, kAdd, kRemove, kUpdate, kIsRemote, kHostName, kControl };
const char* callName(tCall call);

struct tEnvironment {
    uint32_t kind = 0;
    uint32_t number = 0;
    std::string host;
    bool operator==(const tEnvironment&) const = default;
};

// One call, its arguments by value and its answer.
struct tCallRecord {
    uint64_t stamp = 0;
    tCall call = tCall::kReserve;
    int32_t statusOnEntry = 0;
    int32_t statusOnExit = 0;
    uint32_t primitiveID = 0xFFFFFFFF;  // argument, or the answer of a reserve
    std::string supervisor;
    tEnvironment environment;
    uint32_t linksModified = 0;
    nQRTL100::tSettingsSnapshot settings;  // add and update: taken at the call
    uint32_t controlCode = 0;
    std::vector<uint8_t> input;  // control: the input block, up to its capacity
    uint32_t outputCapacity = 0;
};

struct tAddedSettings {
    std::string supervisor;
    tEnvironment environment;
    nQRTL100::tSettingsSnapshot snapshot;
};

// The task's runtime: ids from 1, every add and update read back through a recreated object,
// every call journalled. A failed call changes nothing.
class tRecordingSettingsManager : public iPrimitiveSettingsManager {
  public:
    tRecordingSettingsManager();
    ~tRecordingSettingsManager() override;

    uint32_t reservePrimitiveID(nQSTAT100::tStatus2& status) override;
    void releasePrimitiveID(uint32_t primitiveID, nQSTAT100::tStatus2& status) override;
    void addSettings(nQRTL100::iPrimitiveSettings& settings, const char* supervisorClassName,
                     const nQRTL100::tEnvironmentID& environment,
                     nQSTAT100::tStatus2& status) override;
    void removeSettings(uint32_t primitiveID, const nQRTL100::tEnvironmentID& environment,
                        nQSTAT100::tStatus2& status) override;
    void updateSettings(nQRTL100::iPrimitiveSettings& settings,
                        const nQRTL100::tEnvironmentID& environment, uint32_t linksModified,
                        nQSTAT100::tStatus2& status) override;
    uint32_t isRemoteRuntime(nQSTAT100::tStatus2& status) override;
    void getRuntimeHostName(std::u16string& host, nQSTAT100::tStatus2& status) override;
    void control(const nQRTL100::tControlOperation& operation,
                 nQRTL100::iControlParameterBlock* input, nQRTL100::iControlParameterBlock* output,
                 nQSTAT100::tStatus2& status) override;

    // Journal and state.
    const std::vector<tCallRecord>& calls() const { return mCalls; }
    std::vector<tCall> callKinds() const;
    const std::set<uint32_t>& reservedIDs() const { return mReserved; }
    const std::map<uint32_t, tAddedSettings>& addedSettings() const { return mAdded; }
    void clearCalls() { mCalls.clear(); }

    // Scripts.
    void failCall(tCall call, uint64_t nth, int32_t code);  // nth matching call, 1 = the next
    void failEveryCall(tCall call, int32_t code);           // 0 stops it
    void setRemote(uint32_t answer, std::u16string host);
    void setControlOutput(uint32_t primitiveID, uint32_t code, std::vector<uint8_t> bytes);

  private:
    tCallRecord& _begin(tCall call, const nQSTAT100::tStatus2& status);
    bool _injected(tCall call, tCallRecord& record, nQSTAT100::tStatus2& status);
    void _fail(tCallRecord& record, int32_t code, nQSTAT100::tStatus2& status);

    uint32_t mNextID = 1;
    std::set<uint32_t> mReserved;
    std::map<uint32_t, tAddedSettings> mAdded;
    std::vector<tCallRecord> mCalls;
    std::map<tCall, uint64_t> mFailAt;  // countdown per call kind
    std::map<tCall, int32_t> mFailAtCode;
    std::map<tCall, int32_t> mFailEvery;
    uint32_t mRemote = 0;
    std::u16string mHost;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> mControlOutputs;
};

}  // namespace nQRTX220::testing

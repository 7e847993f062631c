// Test controls of the routing library stand-in. Never included by the plug-in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qobj/tGUID.h"
#include "qrtl/tSettingsSnapshot.h"
#include "qrtx2/iPrimitiveSettingsManager.h"
#include "qrtx2/iTerminalUtilities.h"
#include "qrtx2/tDecompressor.h"
#include "qrtx2/tRouteSpecifier.h"
#include "qrtx2/tTerminalOperationSpecifier.h"

namespace nQRTX220::testing {

// Misuse of ids: releasing one never reserved, adding one unreserved or already added,
// updating or removing one never added.
constexpr int32_t kBadPrimitiveID = -88331;
// The runtime's own storage could not be had.
constexpr int32_t kStorageFailed = -50352;

// The bookkeeping only tests read: every journal of this library (the runtime's calls, the
// terminal utilities', the specifiers' and the decompressor's) and the runtime's checked
// read-back. On until switched off, and reset() leaves it as it is; off, nothing is journalled
// and a settings object handed to the runtime is written once and kept, not read back, so a
// benchmark times the plug-in alone.
void setBookkeeping(bool on);
bool bookkeeping();

// The journals keep the most recent calls: a journal of this library past its limit lets its
// oldest entry go; the task's runtime, whose entries carry the settings, has a limit of its own
// and drops its oldest eighth.
inline constexpr std::size_t kJournalLimit = 4096;
inline constexpr std::size_t kRuntimeJournalLimit = 512;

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
    // Bytes of the settings objects added and updated (one write each), journalled or not.
    uint64_t settingsBytesWritten() const { return mSettingsBytes; }

    // Scripts.
    void failCall(tCall call, uint64_t nth, int32_t code);  // nth matching call, 1 = the next
    void failEveryCall(tCall call, int32_t code);           // 0 stops it
    void setRemote(uint32_t answer, std::u16string host);
    void setControlOutput(uint32_t primitiveID, uint32_t code, std::vector<uint8_t> bytes);

  private:
    tCallRecord& _begin(tCall call, const nQSTAT100::tStatus2& status);
    bool _recordSettings(nQRTL100::iPrimitiveSettings& settings, tCallRecord& record,
                         nQSTAT100::tStatus2& status);
    bool _injected(tCall call, tCallRecord& record, nQSTAT100::tStatus2& status);
    // -50352 for storage the runtime could not have; answers false.
    bool _outOfStorage(tCallRecord& record, nQSTAT100::tStatus2& status);
    void _fail(tCallRecord& record, int32_t code, nQSTAT100::tStatus2& status);

    uint32_t mNextID = 1;
    uint64_t mSettingsBytes = 0;
    std::set<uint32_t> mReserved;
    std::map<uint32_t, tAddedSettings> mAdded;
    std::vector<tCallRecord> mCalls;
    std::map<tCall, uint64_t> mFailAt;  // countdown per call kind
    std::map<tCall, int32_t> mFailAtCode;
    std::map<tCall, int32_t> mFailEvery;
    uint32_t mRemote = 0;
    std::u16string mHost;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> mControlOutputs;
    tCallRecord mUnjournalled;  // the record of a call the journal had no room for
    // Without bookkeeping: the one write of a settings object, storage kept between calls.
    nQOBJ100::tRecordingObjectWriter mUncheckedWriter{false};
    nQRTL100::tSettingsSnapshot mUnchecked;
};

// ---- Terminal utilities ------------------------------------------------------------------

// A qualified name or a GUID whose device is not in the device table.
constexpr int32_t kUnknownTerminalDevice = -88336;
// A specifier used before it was initialized or compiled, or a decompressor given no data or
// another context than it handed out.
constexpr int32_t kRoutingMisused = -88339;

// The device table every terminal utilities object reads: names qualify as "/Dev1/PFI0".
void addDevice(const nQOBJ100::tGUID& device, std::u16string name);
// On `device`, `name` denotes the same terminal as `sameAs` (both without the device part).
void addTerminalAlias(const nQOBJ100::tGUID& device, std::u16string name, std::u16string sameAs);

enum class tTerminalCall { kQualifyNarrow, kQualify, kResolve, kIsSame };
const char* terminalCallName(tTerminalCall call);

struct tTerminalCallRecord {
    uint64_t stamp = 0;
    tTerminalCall call = tTerminalCall::kQualify;
    uint64_t utilities = 0;  // serial of the object asked
    std::u16string name;     // a narrow name is recorded widened
    std::u16string otherName;
    nQOBJ100::tGUID device;  // the device or the default device
    std::u16string answer;   // a qualified name
    std::string localName;
    nQOBJ100::tGUID answerDevice;
    uint32_t same = 0;
    int32_t statusOnEntry = 0;
    int32_t statusOnExit = 0;
};
std::vector<tTerminalCallRecord> terminalCalls();
void failTerminalCall(tTerminalCall call, uint64_t nth, int32_t code);  // 1 = the next one
void failEveryTerminalCall(tTerminalCall call, int32_t code);           // 0 stops it

// Terminal utilities over the device table; the factory makes these, tests may make their own.
// Unqualified names lie on the given device; a name beginning with "/" is already qualified and
// stays as it is; the empty name qualifies as the empty name. Sameness strips the default
// device, folds ASCII case and then applies the device's aliases.
class tScriptedTerminalUtilities : public iTerminalUtilities {
  public:
    tScriptedTerminalUtilities() noexcept;
    void qualifyNarrowTerminalName(const nQOBJ100::tGUID& device, const std::string& name,
                                   std::u16string& qualified, nQSTAT100::tStatus2& status) override;
    void qualifyTerminalName(const std::u16string& name, const nQOBJ100::tGUID& device,
                             std::u16string& qualified, nQSTAT100::tStatus2& status) override;
    void resolveTerminalDevice(const std::u16string& name, const nQOBJ100::tGUID& defaultDevice,
                               nQOBJ100::tGUID& device, std::string& localName,
                               nQSTAT100::tStatus2& status) override;
    uint32_t isSameTerminal(const std::u16string& name, const std::u16string& otherName,
                            const nQOBJ100::tGUID& defaultDevice,
                            nQSTAT100::tStatus2& status) override;
    uint64_t serial() const { return mSerial; }

  private:
    uint64_t mSerial;
};

struct tFactoryCall {
    uint32_t remote;
    std::u16string host;
    uint64_t utilities;  // serial of the object made, 0 when none
};
std::vector<tFactoryCall> factoryCalls();
void failNthTerminalUtilitiesCreation(uint64_t n, int32_t code);
// Made by the factory and not yet destroyed.
int64_t liveTerminalUtilities();

// ---- Route and terminal-operation specifiers ---------------------------------------------

enum class tSpecifierKind { kRoute, kTerminalOperation };
enum class tSpecifierCall {
    kInitialize,
    kSetDefaultDevice,
    kSetSource,
    kSetDestination,
    kSetDestinations,
    kSetSignalModifiers,
    kAttachAttributeToPolarity,
    kAttachAttributeToSource,
    kAttachAttributeToDestination,
    kSetErrorOnIdenticalTerminals,
    kExpectsControlOperations,  // expectsControlOperation of a terminal operation
    kCompile,
    kGetCommitControlOperation,
    kGetUncommitControlOperation,
    kRelease,
    kSetWhatToDo,
    kSetTerminal,
    kDestroyed,  // not a call: the object went away, `value` is the id it still held
};
const char* specifierCallName(tSpecifierCall call);

struct tSpecifierCallRecord {
    uint64_t stamp = 0;
    tSpecifierKind kind = tSpecifierKind::kRoute;
    uint64_t serial = 0;  // 1 upward per kind in construction order since the last reset
    tSpecifierCall call = tSpecifierCall::kInitialize;
    std::vector<std::u16string> texts;  // source, destination(s) or terminal
    int64_t value = 0;                  // modifiers, flag, attribute id, what to do, an answer
    nQOBJ100::tGUID device;
    nQRTL100::tControlOperation operation{0xFFFFFFFF, 0};  // what a getter answered
    int32_t statusOnEntry = 0;
    int32_t statusOnExit = 0;
};
std::vector<tSpecifierCallRecord> specifierCalls();
std::vector<tSpecifierCallRecord> specifierCalls(tSpecifierKind kind, uint64_t serial);
// The calls alone, for comparing orders.
std::vector<tSpecifierCall> specifierCallKinds(tSpecifierKind kind, uint64_t serial);

struct tSpecifierAccess {
    static uint64_t serial(const tRouteSpecifier& s) { return s.mSerial; }
    static const tRouteDescription& told(const tRouteSpecifier& s) { return s.mTold; }
    static const tRouteDescription& compiled(const tRouteSpecifier& s) { return s.mCompiled; }
    static uint64_t compileCount(const tRouteSpecifier& s) { return s.mCompileCount; }
    static uint32_t primitiveID(const tRouteSpecifier& s) { return s.mPrimitiveID; }
    static iPrimitiveSettingsManager* manager(const tRouteSpecifier& s) { return s.mManager; }

    static uint64_t serial(const nQRTX230::tTerminalOperationSpecifier& s) { return s.mSerial; }
    static const nQRTX230::tTerminalOperationDescription& told(
        const nQRTX230::tTerminalOperationSpecifier& s) {
        return s.mTold;
    }
    static const nQRTX230::tTerminalOperationDescription& compiled(
        const nQRTX230::tTerminalOperationSpecifier& s) {
        return s.mCompiled;
    }
    static uint64_t compileCount(const nQRTX230::tTerminalOperationSpecifier& s) {
        return s.mCompileCount;
    }
    static uint32_t primitiveID(const nQRTX230::tTerminalOperationSpecifier& s) {
        return s.mPrimitiveID;
    }
    static iPrimitiveSettingsManager* manager(const nQRTX230::tTerminalOperationSpecifier& s) {
        return s.mManager;
    }
};

// Live specifiers in construction order.
std::vector<const tRouteSpecifier*> liveRouteSpecifiers();
std::vector<const nQRTX230::tTerminalOperationSpecifier*> liveTerminalOperationSpecifiers();

// Compiling reserves an id at the first compile, which gives the controls {id, 1} and {id, 4};
// release gives the id back. Before the first compile and after a release nothing is expected.
void failSpecifierCall(tSpecifierKind kind, tSpecifierCall call, uint64_t nth, int32_t code);
void failEverySpecifierCall(tSpecifierKind kind, tSpecifierCall call, int32_t code);
// What a compiled specifier of the kind answers to the "expects" query (1 until scripted).
void scriptExpectsControlOperations(tSpecifierKind kind, uint32_t answer);
// The error of a compile whose source equals a destination while the identical-terminals flag
// is set (kUnknownSupervisor's value, -88331, until scripted).
void scriptIdenticalTerminalsCode(int32_t code);

// ---- Topography decompressor ------------------------------------------------------------

struct tDecompressorCallRecord {
    uint64_t stamp = 0;
    bool cleanup = false;
    uint64_t information = 0;  // serial of the information answered or freed
    uint32_t versionWord = 0;
    uint32_t decompressedSize = 0;
    uint32_t compressedSize = 0;
    uint32_t wordCount = 0;
    std::vector<std::string> terminalSets;
    int32_t statusOnEntry = 0;
    int32_t statusOnExit = 0;
};
std::vector<tDecompressorCallRecord> decompressorCalls();
void failNthDecompression(uint64_t n, int32_t code);  // 1 = the next one; 0 stops it
// Decompressed and not yet cleaned up.
int64_t liveTopographyInformation();

// Forgets the device table, the journals and every script of the terminal utilities, the
// specifiers and the decompressor. Live objects stay as they are.
void reset();

}  // namespace nQRTX220::testing

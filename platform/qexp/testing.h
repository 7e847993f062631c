// Test controls of the measurement framework stand-in. Never included by the plug-in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "qexp/iAttribute.h"
#include "qexp/iChannelTaskFacade.h"
#include "qexp/iRange.h"
#include "qexp/iTaskFacade.h"
#include "qexp/iValue.h"
#include "qexp/tCaseInsensitiveBasicString.h"
#include "qexp/tContinuousRangeFlyweight.h"
#include "qexp/tDiscreteRangeFlyweight.h"
#include "qobj/tGUID.h"
#include "qrtx2/testing.h"

namespace nQMEX200 {
class iStreamFlavor;
}

namespace nQSTR100::testing {

struct tCaseInsensitiveStringAccess {
    template <class tChar>
    static void setAllocationFailed(tCaseInsensitiveBasicString<tChar>& text, bool failed) {
        text.mAllocationFailed = failed;
    }
};

// Sets or clears a string's allocation-failed flag, as a failed allocation would.
template <class tChar>
void forceAllocationFailed(tCaseInsensitiveBasicString<tChar>& text, bool failed = true) {
    tCaseInsensitiveStringAccess::setAllocationFailed(text, failed);
}

}  // namespace nQSTR100::testing

namespace nQEXP200::testing {

// What a range instance of the factory was asked, and what it is told to do instead.
class tStandInRange {
  public:
    virtual ~tStandInRange() = default;
    uint64_t coerceCount() const { return mCoerceCount; }
    nQATTR100::tAttributeID lastAttributeID() const { return mLastAttributeID; }
    const void* lastDescription() const { return mLastDescription; }
    const void* getFlyweight() const { return mFlyweight; }
    // Every coercion from now on fails with the code (0 switches it off).
    void scriptError(int32_t code) { mScriptedError = code; }

  protected:
    explicit tStandInRange(const void* flyweight) : mFlyweight(flyweight) {}
    // Records the call; false when the coercion must not go on.
    bool _enter(nQATTR100::tAttributeID id, const void* description, nQSTAT100::tStatus2& status);
    void _refuse(nQSTAT100::tStatus2& status, const char* source) const;

  private:
    const void* mFlyweight;
    uint64_t mCoerceCount = 0;
    nQATTR100::tAttributeID mLastAttributeID = 0;
    const void* mLastDescription = nullptr;
    int32_t mScriptedError = 0;
};

// A range of listed values: a candidate equal to one of them is kept (or replaced by the
// listed form), any other is refused with kValueNotInRange. Texts match without regard to the
// case of ASCII letters (the stand-in does not fold other letters) and are replaced by the
// listed spelling.
template <class T, class tListed = T>
class tDiscreteRange : public iRange<T>, public tStandInRange {
  public:
    explicit tDiscreteRange(const tDiscreteRangeFlyweight<tListed>& flyweight)
        : tStandInRange(&flyweight), mFlyweight(flyweight) {}
    bool contains(const T& value) const override;
    void coerce(T& candidate, nQATTR100::tAttributeID id, const void* description,
                nQSTAT100::tStatus2& status) override;
    tRangeKind getKind() const override { return tRangeKind::kDiscrete; }
    std::vector<T> getValues() const;
    // Every accepted coercion from now on answers this value instead.
    void scriptReplacement(const T& value) { mReplacement = value; }

  private:
    const tDiscreteRangeFlyweight<tListed>& mFlyweight;
    std::optional<T> mReplacement;
};

// A range between two bounds, both allowed: any other value (and a NaN) is refused with
// kValueNotInRange.
template <class T>
class tContinuousRange : public iRange<T>, public tStandInRange {
  public:
    explicit tContinuousRange(const tContinuousRangeFlyweight<T>& flyweight)
        : tStandInRange(&flyweight), mFlyweight(flyweight) {}
    bool contains(const T& value) const override;
    void coerce(T& candidate, nQATTR100::tAttributeID id, const void* description,
                nQSTAT100::tStatus2& status) override;
    tRangeKind getKind() const override { return tRangeKind::kContinuous; }
    T getMinimum() const { return mFlyweight.minimum; }
    T getMaximum() const { return mFlyweight.maximum; }
    void scriptReplacement(const T& value) { mReplacement = value; }

  private:
    const tContinuousRangeFlyweight<T>& mFlyweight;
    std::optional<T> mReplacement;
};

// The type a discrete flyweight lists for attributes of value type T.
template <class T>
struct tListedValue {
    using type = T;
};

template <>
struct tListedValue<nQSTR100::tCaseInsensitiveBasicString<char16_t>> {
    using type = const char16_t*;
};

template <class T>
tDiscreteRange<T, typename tListedValue<T>::type>* asDiscreteRange(iRange<T>* range) {
    return dynamic_cast<tDiscreteRange<T, typename tListedValue<T>::type>*>(range);
}
template <class T>
tContinuousRange<T>* asContinuousRange(iRange<T>* range) {
    return dynamic_cast<tContinuousRange<T>*>(range);
}

// Range instances the factory has made since the last reset.
std::size_t rangeInstanceCount();

// Requests to the range factory since the last reset, failed ones included.
uint64_t rangeRequestCount();
// The n-th request to the range factory from now on (1 = the next) fails with the code and
// answers null; n = 0 switches it off.
void failNthRangeRequest(uint64_t n, int32_t code);

// A task facade whose answers the test sets.
class tTaskFacade : public iTaskFacade {
  public:
    uint32_t isTaskCommitted(nQSTAT100::tStatus2& status) override;
    uint32_t isAttributeChangeRefused(nQSTAT100::tStatus2& status) override;
    // Forwards to the primitive-settings manager the facade's own cast answers; without one
    // it fails with kNoTaskRuntime.
    void executeControl(const nQRTL100::tControlOperation& operation,
                        nQRTL100::iControlParameterBlock* input,
                        nQRTL100::iControlParameterBlock* output,
                        nQSTAT100::tStatus2& status) override;

    void setCommitted(bool committed) { mCommitted = committed; }
    void setChangesRefused(bool refused) { mRefused = refused; }
    // The refusal query fails with the code (0 switches it off).
    void scriptRefusalQueryError(int32_t code) { mRefusalQueryError = code; }
    uint64_t refusalQueries() const { return mRefusalQueries; }

    // The framework's task-level set: the attribute's own setter, then, when that left no
    // error, the state "requested for the task".
    template <class tAttr, class tValue>
    uint32_t setAttributeAsUser(tAttr& attribute, const tValue& value,
                                nQSTAT100::tStatus2& status) {
        const uint32_t result = attribute.setUserDesiredValue(value, status);
        if (status.isNotFatal()) attribute.setState(iAttribute::kStateRequested);
        return result;
    }

  private:
    bool mCommitted = false;
    bool mRefused = false;
    int32_t mRefusalQueryError = 0;
    uint64_t mRefusalQueries = 0;
};

// A control sent through a task facade that has no runtime behind it.
constexpr int32_t kNoTaskRuntime = -88341;

// The framework's task facade of one task, as the experts meet it: its casts answer the task's
// runtime (a contained recording settings manager) and its channel view, and either cast can
// be made to fail. Channels are found by name from a table the test fills.
class tRuntimeTaskFacade : public tTaskFacade, public iChannelTaskFacade {
  public:
    using tName = nQSTR100::tCaseInsensitiveBasicString<char16_t>;

    void* ___CPPKRLDynamicCast(const void* classID) override;
    iChannelExpert* getChannelExpertPtr(const tName& channel, nQSTAT100::tStatus2& status) override;

    nQRTX220::testing::tRecordingSettingsManager& runtime() { return mRuntime; }
    // Casts to the interface of this class-id word answer null from now on (false undoes it).
    void failCastTo(const void* classIDWord, bool fail = true);
    void addChannel(const tName& name, iChannelExpert& head) {
        mChannels.emplace_back(name, &head);
    }

  protected:
    const void* _getClassIDWord() const override { return &tTaskFacade::kClassIDWord; }

  private:
    nQRTX220::testing::tRecordingSettingsManager mRuntime;
    std::set<const void*> mFailingCasts;
    std::vector<std::pair<tName, iChannelExpert*>> mChannels;
};

// ---- stream flavours ----------------------------------------------------------------------

enum class tFlavorKind { kInput, kBufferInput, kOutput, kBufferOutput };
// Every flavour the factory made since the last reset, in order.
std::vector<tFlavorKind> createdStreamFlavors();
int64_t liveStreamFlavors();
// The n-th creation from now on (1 = the next) fails with the code.
void failNthStreamFlavor(uint64_t n, int32_t code);
// Buffered input flavours are made without their interface, so they do not cast to it.
void makeBufferInputFlavorsWithoutInterface(bool on);
// The stream mode a buffered input flavour was last given; 0 for any other flavour.
uint32_t streamModeOf(const nQMEX200::iStreamFlavor* flavor);

// Forgets every range instance and script.
// ---- Session tokens (nQMAI100::tTokenManager) ----------------------------------------------
// Tokens handed out and not deleted, with the object each names.
std::map<uint32_t, void*> liveTokens();
// Part of reset(): no tokens, counting from 1 again.
void resetTokens();

// ---- Analog output calibration parts (the DAC, the immediate writer, the stream proxies) ---
struct tWrittenCode {
    std::string stream;  // the proxy's stream name
    uint16_t code = 0;
    bool operator==(const tWrittenCode&) const = default;
};
// Every code handed to an output-stream proxy's writer, in order.
const std::vector<tWrittenCode>& aoWrittenCodes();
// Part of reset().
void resetAOParts();

// ---- The simulated analog input chain --------------------------------------------------
// One sample a simulated AI acquisition asks the test's signal model for: the board, where the
// sample lies in the acquisition, and the scan-list entry of its channel.
struct tAISampleRequest {
    nQOBJ100::tGUID device;
    uint32_t position = 0;  // the channel's place in the scan list
    uint32_t scan = 0;      // the scan the sample belongs to, from 0
    int32_t positiveInput = 0;
    int32_t negativeInput = 0;
    int32_t couplingCode = 0;
    uint32_t channelIndex = 0;  // the entry's channel (of a calibration reading: the AI channel)
    uint32_t filterIndex = 0;
    double rangeMinimum = 0.0;  // volts: the entry's input range
    double rangeMaximum = 0.0;
    uint32_t bytesPerSample = 2;
    bool isSigned = true;
};
// Answers the raw code of one sample; the chain cuts it to the acquisition's sample width. A
// model reads the board's calibration state (PWM values, caldac codes, AO codes) through the
// stand-ins' own test controls.
using tAISampleModel = std::function<int64_t(const tAISampleRequest&)>;
// Answers the raw codes of `count` scans of one entry at once: codes[i] is what the sample model
// answers for `first` at scan first.scan + i.
using tAIRunModel =
    std::function<void(const tAISampleRequest& first, uint32_t count, int64_t* codes)>;
// A sample model, and optionally a run model that answers the same codes faster. With a run
// model the chain asks it for a run of scans of each entry in turn, in scan-list order; without
// one, for every entry of every scan.
class tAISignalModel : public tAISampleModel {
  public:
    using tAISampleModel::tAISampleModel;
    tAISignalModel() = default;
    tAISignalModel(tAISampleModel sample, tAIRunModel run)
        : tAISampleModel(std::move(sample)), mRun(std::move(run)) {}
    const tAIRunModel& run() const { return mRun; }

  private:
    tAIRunModel mRun;
};
// The model every simulated AI acquisition samples from now on; without one, every sample is 0.
// Part of reset(): no model.
void setAISignalModel(tAISignalModel model);
const tAISignalModel& aiSignalModel();

// A read of a stream whose acquisition is not running: the user-mode stream and the
// subsystem not both started (control 2) since their last stop (control 3).
constexpr int32_t kAIChainNotRunning = -88334;

// One read of a simulated AI stream, as the reader was asked and what it answered.
struct tAIRead {
    nQOBJ100::tGUID device;
    uint32_t aggregates = 0;   // scans asked for
    uint32_t timeLimitMs = 0;
    uint32_t capacity = 0;     // the writer's bytes
    uint32_t bytesPerSample = 0;
    uint64_t scansAnswered = 0;
    int32_t code = 0;          // the status the read left
};
const std::vector<tAIRead>& aiReads();

// What one read does instead of reading everything it was asked: it delivers at most `scans`
// scans, then leaves `code` (an error, or a positive warning) in the status.
struct tAIReadScript {
    uint32_t scans = UINT32_MAX;
    int32_t code = 0;
};
// The n-th read from now on (1 = the next) follows the script.
void scriptNthAIRead(uint64_t n, tAIReadScript script);
// Part of reset(): no reads, no scripts.
void resetAIChain();

void reset();

}  // namespace nQEXP200::testing

namespace nQMAI100::testing {

// Every name parseNameToComponentsW was asked to split since the last reset, in order.
std::vector<std::u16string> parsedNames();
void resetParsedNames();

}  // namespace nQMAI100::testing

namespace nQVAL100::testing {

// A value assigned one of another type, or one that holds nothing.
constexpr int32_t kValueTypeMismatch = -88347;

// A caller's value of any type: it takes whatever it is assigned and tells which type and value
// that was; a scripted code makes every assignment fail.
class tRecordingValue : public iValue {
  public:
    using tNames = std::vector<nQSTR100::tCaseInsensitiveBasicString<char16_t>>;

    tValueType getAssignedType() const noexcept override { return mType; }
    void assign(const iValue& source, nQSTAT100::tStatus2& status) noexcept override;
    const void* getValuePtr(tValueType type) const noexcept override;

    // The held value of the type; the type's default when it holds another.
    template <class T>
    T get() const {
        const T* held = std::get_if<T>(&mHeld);
        return held != nullptr && mType != tValueType::kNone ? *held : T{};
    }
    uint64_t assignCount() const { return mAssignCount; }
    void scriptError(int32_t code) { mScriptedError = code; }

  private:
    using tHeld =
        std::variant<uint32_t, int32_t, double, std::vector<double>, std::vector<int32_t>, tNames>;
    tHeld mHeld;
    tValueType mType = tValueType::kNone;
    uint64_t mAssignCount = 0;
    int32_t mScriptedError = 0;
};

}  // namespace nQVAL100::testing

// The settings manager: how an expert owns one runtime settings object and keeps it in step
// with the task's runtime. It reserves the part's runtime primitive id, adds the settings under
// a supervisor class name on the first commit, updates them on later commits, withdraws them
// on request and gives the id back when it dies.
#pragma once
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "qmior/status.h"
#include "qrtl/tEnvironmentID.h"
#include "qrtl/tGeneralIdentifier.h"
#include "qrtx2/iPrimitiveSettingsManager.h"

namespace nQVELR100 {
class tAISubsystemSettings;
class tAIDeviceFIFOSettings;
class tAIWFNSCSettings;
class tAIDMATapSettings;
class tAIScanningFrontEndSettings;
class tAIADCSettings;
class tAITimingControllerSettings;
class tAO_DACSettings;
class tAOImmedWriterSettings;
class tAOWaitForNextSampleClockSettings;
class tAO_DMAWriterSettings;
class tAORefactorTimingSettings;
class tCDIFIFOSettings;
class tCDOFIFOSettings;
class tAnalogTriggerSettings;
}  // namespace nQVELR100

namespace nQBUFR100 {
class tBufferInputStreamUserModeSettings;
class tBufferInputStreamKernelModeSettings;
class tBufferOutputStreamUserModeSettings;
class tBufferOutputStreamKernelModeSettings;
}  // namespace nQBUFR100

namespace nQVELX100 {

// Where the links-modified flag of an update comes from.
enum class tLinksModifiedSource {
    kCaller,    // commit(status, linksModified)
    kFixed,     // commit(status) passes the instantiation's value
    kSettings,  // commit(status) passes the settings object's requiresModifiedLinks()
};

// Every instantiation takes the flag from its caller unless it is listed below.
template <class T>
struct tSettingsManagerTraits {
    static constexpr tLinksModifiedSource kLinksModified = tLinksModifiedSource::kCaller;
    static constexpr uint32_t kFixedLinksModified = 0;
    // The buffer library's stream settings make initialize do nothing on a failed status.
    static constexpr bool kInitializeOnlyWhenGood = false;
};

template <uint32_t kValue>
struct tFixedLinksModified {
    static constexpr tLinksModifiedSource kLinksModified = tLinksModifiedSource::kFixed;
    static constexpr uint32_t kFixedLinksModified = kValue;
    static constexpr bool kInitializeOnlyWhenGood = false;
};

// clang-format off
template <> struct tSettingsManagerTraits<nQVELR100::tAISubsystemSettings> : tFixedLinksModified<0> {};
template <> struct tSettingsManagerTraits<nQVELR100::tAIDeviceFIFOSettings> : tFixedLinksModified<0> {};
template <> struct tSettingsManagerTraits<nQVELR100::tAIWFNSCSettings> : tFixedLinksModified<0> {};
template <> struct tSettingsManagerTraits<nQVELR100::tAIDMATapSettings> : tFixedLinksModified<1> {};
template <> struct tSettingsManagerTraits<nQVELR100::tAIScanningFrontEndSettings> : tFixedLinksModified<0> {};
template <> struct tSettingsManagerTraits<nQVELR100::tAIADCSettings> : tFixedLinksModified<0> {};
template <> struct tSettingsManagerTraits<nQVELR100::tAITimingControllerSettings> : tFixedLinksModified<1> {};
template <> struct tSettingsManagerTraits<nQVELR100::tAO_DACSettings> : tFixedLinksModified<1> {};
template <> struct tSettingsManagerTraits<nQVELR100::tAOImmedWriterSettings> : tFixedLinksModified<1> {};
template <> struct tSettingsManagerTraits<nQVELR100::tAOWaitForNextSampleClockSettings> : tFixedLinksModified<1> {};
template <> struct tSettingsManagerTraits<nQVELR100::tAO_DMAWriterSettings> : tFixedLinksModified<1> {};
template <> struct tSettingsManagerTraits<nQVELR100::tAORefactorTimingSettings> : tFixedLinksModified<0> {};
template <> struct tSettingsManagerTraits<nQVELR100::tCDIFIFOSettings> : tFixedLinksModified<0> {};
template <> struct tSettingsManagerTraits<nQVELR100::tCDOFIFOSettings> : tFixedLinksModified<0> {};
template <> struct tSettingsManagerTraits<nQVELR100::tAnalogTriggerSettings> : tFixedLinksModified<0> {};
// clang-format on

template <>
struct tSettingsManagerTraits<nQBUFR100::tBufferInputStreamUserModeSettings> {
    static constexpr tLinksModifiedSource kLinksModified = tLinksModifiedSource::kSettings;
    static constexpr uint32_t kFixedLinksModified = 0;
    static constexpr bool kInitializeOnlyWhenGood = true;
};
template <>
struct tSettingsManagerTraits<nQBUFR100::tBufferInputStreamKernelModeSettings>
    : tFixedLinksModified<0> {
    static constexpr bool kInitializeOnlyWhenGood = true;
};
template <>
struct tSettingsManagerTraits<nQBUFR100::tBufferOutputStreamUserModeSettings>
    : tSettingsManagerTraits<void> {
    static constexpr bool kInitializeOnlyWhenGood = true;
};
template <>
struct tSettingsManagerTraits<nQBUFR100::tBufferOutputStreamKernelModeSettings>
    : tSettingsManagerTraits<void> {
    static constexpr bool kInitializeOnlyWhenGood = true;
};

inline constexpr const char* kSettingsManagerSourceFile = "qmiox/tSettingsManager";

template <class T>
class tSettingsManager {
    using tTraits = tSettingsManagerTraits<T>;

  public:
    static constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;

    tSettingsManager() = default;
    tSettingsManager(const tSettingsManager&) = delete;
    tSettingsManager& operator=(const tSettingsManager&) = delete;

    // Gives a reserved id back; a failure to do so is dropped. Committed settings are not
    // removed here.
    ~tSettingsManager() {
        if (primitiveID == kNoPrimitiveID || primitiveSettingsManager == nullptr) return;
        nQSTAT100::tStatus2 ignored;
        primitiveSettingsManager->releasePrimitiveID(primitiveID, ignored);
    }

    // The form for settings that carry an identifier, which is given to them when the status
    // is good.
    void initialize(nQRTX220::iPrimitiveSettingsManager& manager,
                    const nQRTL100::tEnvironmentID& environmentID,
                    const nQRTL100::tGeneralIdentifier& identifier, std::string_view supervisor,
                    nQSTAT100::tStatus2& status) {
        if (!_bind(manager, environmentID, supervisor, 157, status)) return;
        if (status.code >= 0) settings.identifier = identifier;
    }

    // The form for settings without an identifier.
    void initialize(nQRTX220::iPrimitiveSettingsManager& manager,
                    const nQRTL100::tEnvironmentID& environmentID, std::string_view supervisor,
                    nQSTAT100::tStatus2& status) {
        _bind(manager, environmentID, supervisor, 59, status);
    }

    // Adds the settings the first time (committed even when the add fails), updates them
    // later.
    void commit(nQSTAT100::tStatus2& status) requires(tTraits::kLinksModified !=
                                                      tLinksModifiedSource::kCaller) {
        if (status.code < 0 || !_isBound(status)) return;
        if (committed == 0) {
            _add(status);
        } else if constexpr (tTraits::kLinksModified == tLinksModifiedSource::kFixed) {
            _update(tTraits::kFixedLinksModified, status);
        } else {
            _update(settings.requiresModifiedLinks(), status);
        }
    }

    void commit(nQSTAT100::tStatus2& status,
                uint32_t linksModified) requires(tTraits::kLinksModified ==
                                                 tLinksModifiedSource::kCaller) {
        if (status.code < 0 || !_isBound(status)) return;
        if (committed == 0)
            _add(status);
        else
            _update(linksModified, status);
    }

    // Withdraws committed settings (not committed afterwards even when that fails).
    void remove(nQSTAT100::tStatus2& status) {
        if (status.code < 0 || committed == 0 || !_isBound(status)) return;
        primitiveSettingsManager->removeSettings(primitiveID, environment, status);
        committed = 0;
    }

    // The experts read and write these directly.
    T settings;
    nQRTX220::iPrimitiveSettingsManager* primitiveSettingsManager = nullptr;  // not owned
    nQRTL100::tEnvironmentID environment;
    uint32_t primitiveID = kNoPrimitiveID;
    std::string supervisorClassName;
    uint32_t committed = 0;

  private:
    // Steps shared by both forms; false when the buffer library's settings met a failed
    // status and nothing was done.
    bool _bind(nQRTX220::iPrimitiveSettingsManager& manager,
               const nQRTL100::tEnvironmentID& environmentID, std::string_view supervisor,
               uint32_t nameLine, nQSTAT100::tStatus2& status) {
        if constexpr (tTraits::kInitializeOnlyWhenGood) {
            if (status.code < 0) return false;
        }
        environment = environmentID;
        if (supervisor.data() != supervisorClassName.data()) {
            try {
                supervisorClassName.assign(supervisor.data(), supervisor.size());
            } catch (const std::bad_alloc&) {
                supervisorClassName.clear();
                nQVELR100::setError(status, nQVELR100::kErrAllocationFailed,
                                    kSettingsManagerSourceFile, nameLine);
            }
        }
        primitiveSettingsManager = &manager;
        // A runtime reached with a failed status reserves nothing, whatever it answers: keep
        // "no id" so that the destructor releases nothing.
        const bool failedBefore = status.code < 0;
        const uint32_t reserved = manager.reservePrimitiveID(status);
        primitiveID = failedBefore ? kNoPrimitiveID : reserved;
        settings.setRuntimePrimitiveID(primitiveID, status);
        mBound = status.code >= 0;
        return true;
    }

    // A manager used before initialize has no runtime to call; one whose initialize failed
    // has no id to commit under.
    bool _isBound(nQSTAT100::tStatus2& status) {
        if (primitiveSettingsManager != nullptr && mBound) return true;
        nQVELR100::setCode(status, nQVELR100::kErrNullPointer);
        return false;
    }

    void _add(nQSTAT100::tStatus2& status) {
        primitiveSettingsManager->addSettings(settings, supervisorClassName.c_str(), environment,
                                              status);
        committed = 1;
    }

    void _update(uint32_t linksModified, nQSTAT100::tStatus2& status) {
        primitiveSettingsManager->updateSettings(settings, environment, linksModified, status);
    }

    bool mBound = false;  // the last initialize ended on a good status
};

}  // namespace nQVELX100

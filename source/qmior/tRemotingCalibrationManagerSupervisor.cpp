/*
 * Serves, on the device's machine, the controls that tRemotingCalibrationManager sends. Settings
 * arrive through initialize or applySettings, which build a driver proxy for the named device;
 * reserve makes the calibration manager on that proxy, control passes requests to it, and
 * unreserve deletes it. The steps report their begin and end to mTracker under their own code. The
 * date conversions used at both ends and the registration of the three classes are here as well.
 */
#include "qmior/tRemotingCalibrationManagerSupervisor.h"

#include <new>
#include <string>
#include <utility>

#include "package/deleteInstanceThroughClass.h"
#include "package/staticObjectSteps.h"
#include "package/tStaticObjects.h"
#include "qmior/createBrokered.h"
#include "qmior/status.h"
#include "qmior/tParameterBlockValidateHelper.h"
#include "qmior/tRemotingCalibrationManager.h"
#include "qmiorlp/tDeviceModelRecord.h"

namespace nQVELR100 {

// Low half before high half, fraction before seconds: a fraction of 0x0000000100000002 gives
// words[0] = 2 and words[1] = 1. The seconds go through an unsigned type, so a date before 1904
// keeps its bits: -1 becomes two words of 0xFFFFFFFF.
std::array<uint32_t, 4> calibrationDateWords(const nQCAL100::tCalibrationDate& date) {
    const auto seconds = static_cast<uint64_t>(date.secondsSince1904);
    return {static_cast<uint32_t>(date.fraction), static_cast<uint32_t>(date.fraction >> 32),
            static_cast<uint32_t>(seconds), static_cast<uint32_t>(seconds >> 32)};
}

// The inverse of calibrationDateWords. Each high word is widened before the shift, since shifting
// a 32-bit value by 32 is undefined. Two seconds words of 0xFFFFFFFF come back as -1.
nQCAL100::tCalibrationDate calibrationDateFromWords(const std::array<uint32_t, 4>& words) {
    nQCAL100::tCalibrationDate date;
    date.fraction = static_cast<uint64_t>(words[1]) << 32 | words[0];
    date.secondsSince1904 = static_cast<int64_t>(static_cast<uint64_t>(words[3]) << 32 | words[2]);
    return date;
}

QVELRU_DEFINE_CLASS_FRAME(tRemotingCalibrationManagerSupervisor, nQRTL100::iPrimitiveSupervisor)

tRemotingCalibrationManagerSupervisor::tRemotingCalibrationManagerSupervisor() = default;

tRemotingCalibrationManagerSupervisor::~tRemotingCalibrationManagerSupervisor() {
    nQSTAT100::tStatus2 dropped;
    // The manager goes before the proxy, because it was initialized with a reference to it. A
    // destructor has no caller's status to report to, so errors end in a local one.
    deleteInstanceThroughClass(mManager.release(), dropped);
    mDriverProxy.reset();
}

// For steps that have no work of their own. A transition is begun only on a good status, but the
// closing call is made either way and hands the tracker the status as it stands.
void tRemotingCalibrationManagerSupervisor::_bracket(uint32_t code, nQSTAT100::tStatus2& status) {
    if (status.code >= 0) mTracker.beginTransition(code, status);
    mTracker.transition(code, status);
}

void tRemotingCalibrationManagerSupervisor::initialize(nQRTL100::iPrimitiveSettings* settings,
                                                       nQRTL100::tInitializationContext* context,
                                                       nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // The tracker is configured before its first transition begins.
    mTracker.setHandles1(false, status);
    mTracker.setHandles4100(false, status);
    mTracker.setHandles2(false, status);
    mTracker.setHandles3(false, status);
    mTracker.setHandles4101(false, status);
    mTracker.setHandles4(false, status);
    if (status.code >= 0) mTracker.beginTransition(kInitializeCode, status);
    mContext = context;
    applySettings(settings, status);
    // Reached also when the settings were refused, so that the tracker learns how the step ended.
    mTracker.transition(kInitializeCode, status);
}

// Takes over a copy of the settings and makes a new proxy for their device. An object of another
// class is refused before anything changes, so the earlier settings and proxy stay in place.
void tRemotingCalibrationManagerSupervisor::applySettings(nQRTL100::iPrimitiveSettings* settings,
                                                          nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    auto* own = nQOBJ100::checkedCast<tRemotingCalibrationManagerSettings>(settings);
    if (own == nullptr) {
        setError(status, kErrWrongClass, kSourceFile, kWrongSettingsLine);
        return;
    }
    // Passing the supervisor its own settings skips the copy and only renews the proxy.
    if (own != &mSettings) {
        try {
            mSettings = *own;
        } catch (const std::bad_alloc&) {
            // The copy left the earlier settings whole; the proxy follows them below.
            setError(status, kErrAllocationFailed, kSourceFile, kSettingsStorageLine);
        }
    }
    // A manager is never made on the proxy of a device the settings no longer name.
    mDriverProxy.reset();
    // If this fails the proxy stays null, which reserve reports as kErrNullPointer instead of
    // making a manager.
    try {
        mDriverProxy = std::make_unique<nQRTL120::tDriverProxy>(mSettings.device);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kProxyStorageLine);
    }
}

void tRemotingCalibrationManagerSupervisor::prepare(void*, nQSTAT100::tStatus2& status) {
    _bracket(kPrepareCode, status);
}

// Makes the manager once: with one already present, a further reserve only passes through the
// tracker. A manager is stored only after its initialize succeeded, so elsewhere a non-null
// mManager means one that is ready for use.
void tRemotingCalibrationManagerSupervisor::reserve(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mTracker.beginTransition(kReserveCode, status);
    if (mDriverProxy == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoProxyLine);
    } else if (mManager == nullptr && status.code >= 0) {
        // Only the board's own manager: the settings come over the network.
        int32_t lookup = 0;
        // The class name is compared with the one the model table lists for this product id, so a
        // request naming some other registered class is refused with kErrWrongClass even though
        // that class could be created.
        const auto* model = nQVELRLP100::findDeviceModelRecord(mSettings.productID, lookup);
        mergeCode(status, lookup);
        if (model != nullptr &&
            (model->calibration == nullptr || model->calibration->calibrationManager == nullptr ||
             mSettings.calibrationManagerClassName != model->calibration->calibrationManager))
            setError(status, kErrWrongClass, kSourceFile, kManagerNotOfModelLine);
        auto manager = nQVELX100::createBrokered<nQCAL110::iCalibrationManager>(
            mSettings.calibrationManagerClassName.c_str(), status);
        if (manager != nullptr) {
            manager->initialize(*mDriverProxy, status);
            if (status.code >= 0) {
                mManager = std::move(manager);
            } else {
                // Cleaning up uses a status of its own, so the caller sees why initialize failed
                // and not what the deletion reported.
                nQSTAT100::tStatus2 dropped;
                deleteInstanceThroughClass(manager.release(), dropped);
            }
        }
    }
    // Runs on success and failure alike and closes the transition begun above.
    mTracker.transition(kReserveCode, status);
}

// The manager is usable from reserve on, so committing changes only the tracker's state.
void tRemotingCalibrationManagerSupervisor::commit(nQSTAT100::tStatus2& status) {
    _bracket(kCommitCode, status);
}

void tRemotingCalibrationManagerSupervisor::uncommit(nQSTAT100::tStatus2& status) {
    _bracket(kUncommitCode, status);
}

// Deletes the manager even when the status already holds an error, as a failed sequence must still
// release it. Unlike in the destructor, deletion errors reach the caller. mManager is null
// afterwards, so a later reserve makes a new one.
void tRemotingCalibrationManagerSupervisor::unreserve(nQSTAT100::tStatus2& status) {
    if (status.code >= 0) mTracker.beginTransition(kUnreserveCode, status);
    deleteInstanceThroughClass(mManager.release(), status);
    mTracker.transition(kUnreserveCode, status);
}

void tRemotingCalibrationManagerSupervisor::finalize(nQSTAT100::tStatus2& status) {
    _bracket(kFinalizeCode, status);
}

// A control that arrives before reserve, or after unreserve, finds no manager and gets
// kErrNullPointer. The transition is closed in that case too.
void tRemotingCalibrationManagerSupervisor::control(uint32_t code,
                                                    nQRTL100::iControlParameterBlock* input,
                                                    nQRTL100::iControlParameterBlock* output,
                                                    nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mTracker.beginTransition(code, status);
    if (mManager == nullptr)
        setError(status, kErrNullPointer, kSourceFile, kNoManagerLine);
    else
        _runControl(code, input, output, status);
    mTracker.transition(code, status);
}

void tRemotingCalibrationManagerSupervisor::_runControl(uint32_t code,
                                                        nQRTL100::iControlParameterBlock* input,
                                                        nQRTL100::iControlParameterBlock* output,
                                                        nQSTAT100::tStatus2& status) {
    // These two lists decide which blocks are validated, and the cases below use the pointers
    // without a further check. A new control that reads or writes a block must be added here, or
    // its case could meet a null pointer.
    const bool needsInput =
        code == kGetCalibrationDate || code == kGetCalibrationTemperature || code == kSetInfoString;
    const bool needsOutput = code == kGetCalibrationDate || code == kGetCalibrationTemperature ||
                             code == kGetInfoString || code == kGetInfoStringMaxLength ||
                             code == kIsSelfCalibrationSupported ||
                             code == kGetCalibrationRecordValue;
    if (needsInput) validateParameterBlock(input, status);
    if (needsOutput) validateParameterBlock(output, status);
    // Also stops a control whose transition could not begin, before the manager is asked for
    // anything.
    if (status.code < 0) return;

    nQCAL110::iCalibrationManager& manager = *mManager;
    // One status for every block access of the control.
    nQSTAT100::tStatus2 block;
    // Gives false when a block access failed, which lets a case stop before it uses a value that
    // was not properly read.
    auto merge = [&] { return mergeParameterBlockStatus(block, status); };
    switch (code) {
        case kGetCalibrationDate: {
            uint32_t which = 0;
            input->readU32(which, block);
            // An argument that could not be read must not reach the manager: `which` would still
            // be 0 and might name a real entry.
            if (!merge()) return;
            const auto words = calibrationDateWords(manager.getCalibrationDate(which, status));
            // Last word first, in the order in which getCalibrationDate on the other side reads
            // them. The words are written even if the manager failed; the other side does not read
            // them then, as the status is negative.
            for (size_t i = words.size(); i-- > 0;) output->writeU32(words[i], block);
            merge();
            return;
        }
        case kGetCalibrationTemperature: {
            uint32_t which = 0;
            input->readU32(which, block);
            if (!merge()) return;
            output->writeF64(manager.getCalibrationTemperature(which, status), block);
            merge();
            return;
        }
        case kGetInfoString:
            // The block was sized by the other side from the announced maximum length, 2 x n + 8
            // bytes, so the text must keep to the length that kGetInfoStringMaxLength answers.
            output->writeWideString(manager.getInfoString(status).str(), block);
            merge();
            return;
        case kGetInfoStringMaxLength:
            output->writeU32(manager.getInfoStringMaxLength(status), block);
            merge();
            return;
        case kIsSelfCalibrationSupported:
            // The answer travels as a full 32-bit word, the unit that _askWord reads.
            output->writeU32(manager.isSelfCalibrationSupported(status) ? 1 : 0, block);
            merge();
            return;
        case kGetCalibrationRecordValue:
            output->writeU32(manager.getCalibrationRecordValue(status), block);
            merge();
            return;
        case kSelfCalibrate:
            // The manager's code goes back unchanged; the other side translates
            // kErrCalibratorMissedTarget itself.
            manager.selfCalibrate(status);
            return;
        case kRestoreCalibration:
            manager.restoreCalibration(status);
            return;
        case kSetInfoString: {
            std::u16string text;
            // The text's storage depends on the received block, so running out of memory becomes a
            // status error here and control can still close its transition.
            try {
                input->readWideString(text, block);
            } catch (const std::bad_alloc&) {
                setError(status, kErrAllocationFailed, kSourceFile, kUnknownControlLine);
                return;
            }
            // Without this stop a failed read would overwrite the stored info string with an empty
            // or partial text.
            if (!merge()) return;
            manager.setInfoString(nQCAL100::iCalibrationManager::tString(std::move(text)), status);
            return;
        }
        default:
            // Unknown codes are in neither list above, so they arrive here whatever their blocks
            // are, null included, and the manager is not touched.
            setError(status, kErrNotSupportedByProxy, kSourceFile, kUnknownControlLine);
            return;
    }
}

// Leaves the status as it came and does not involve the tracker; the same holds for the next one.
void tRemotingCalibrationManagerSupervisor::reservedOperation9(nQSTAT100::tStatus2&) {}

void tRemotingCalibrationManagerSupervisor::reservedOperation10(nQSTAT100::tStatus2&) {}

}  // namespace nQVELR100

namespace nQVELR100 {

// Step 3 of the static objects.
void registerRemotingCalibrationClasses(tStaticObjectList& list) {
    // The manager deploys its supervisor by the text in kSupervisorClassName, and the settings
    // travel as an object, so these names have to agree on both machines.
    list.registerClass<tRemotingCalibrationManager>(tRemotingCalibrationManager::kClassName);
    list.registerClass<tRemotingCalibrationManagerSettings>(
        tRemotingCalibrationManagerSettings::kClassName);
    list.registerClass<tRemotingCalibrationManagerSupervisor>(
        tRemotingCalibrationManagerSupervisor::kClassName);
}

}  // namespace nQVELR100

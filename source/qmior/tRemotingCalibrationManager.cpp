/*
 * Carries calibration calls to a supervisor in the runtime of the device's machine and turns what
 * comes back into return values. A public method that travels hands _proxied a lambda; _proxied
 * checks mInit, deploys, runs the lambda and withdraws, and the lambda calls _control once or
 * twice to send sized blocks through mPrimitive. Local results start at the failure answer and are
 * replaced only after a control succeeded. mSettings and mPrimitive are shared by all these calls,
 * so initialize comes first and the class name must be set before the first call that travels.
 */
#include "qmior/tRemotingCalibrationManager.h"

#include <array>
#include <limits>
#include <new>
#include <utility>

#include "qmior/driverControls.h"
#include "qmior/isLocalHost.h"
#include "qmior/status.h"
#include "qmior/tBaseMIOCalibrationManager.h"
#include "qmior/tRemotingCalibrationManagerSupervisor.h"

namespace nQVELR100 {

namespace {

using S = tRemotingCalibrationManagerSupervisor;
using P = tRemotingCalibrationManager;
using nQRTL100::iControlParameterBlock;

// Block sizes in bytes. A date is four 32-bit words, hence 16, and a temperature one 64-bit
// double, hence 8. They must match what the supervisor reads and writes for the same control.
constexpr uint32_t kWordSize = 4;
constexpr uint32_t kDateSize = 16;
constexpr uint32_t kTemperatureSize = 8;
constexpr double kNoTemperature = -1.0;
constexpr uint32_t kNoWord = 0xFFFFFFFF;

// Fillers for the side of a control that has no block. _control skips the callback when its size
// is 0, so these bodies satisfy the template and are not run.
void noFill(iControlParameterBlock&, nQSTAT100::tStatus2&) {}
void noRead(iControlParameterBlock&, nQSTAT100::tStatus2&) {}

}  // namespace

// An error already in the status is kept and gives 0. A good length gives at least 8, so 0 comes
// back only together with an error.
uint32_t infoStringAnswerSize(uint32_t length, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    // The length comes from the other machine: the block it sizes stays small.
    if (length > P::kInfoStringLimit) {
        setError(status, kErrNotSupported, P::kSourceFile, P::kInfoTooLongLine);
        return 0;
    }
    // The limit above keeps this far from 32-bit overflow: 10 characters give 28 bytes, and the
    // longest accepted length, 65535, gives 131078.
    return 2 * length + 8;
}

uint32_t infoStringInputSize(uint64_t length, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    // Compares in 64 bits before anything is narrowed. The bound is 2147483645 characters, which
    // gives 4294967294 bytes; one more would need 4294967296 and wrap to 0 in the cast.
    if (length > (std::numeric_limits<uint32_t>::max() - 4) / 2) {
        setError(status, kErrTooManyElements, P::kSourceFile, P::kTextTooLongLine);
        return 0;
    }
    // An empty text still gives 4 bytes, so clearing the info string sends a real input block
    // instead of none.
    return static_cast<uint32_t>(2 * length + 4);
}

QVELRU_DEFINE_CLASS_FRAME(tRemotingCalibrationManager, nQCAL110::iCalibrationManager)

tRemotingCalibrationManager::~tRemotingCalibrationManager() = default;

void tRemotingCalibrationManager::initialize(nQRTL120::iDriverHandle& device,
                                             nQSTAT100::tStatus2& status) {
    if (!mInit.begin(status, kSourceFile, kInitializedTwiceLine)) return;
    nQVELX100::tInitializationScope scope(mInit, status);
    // Read into a local first, so that a failed query leaves mProductID at kNoProductID.
    const uint32_t productID = nQVELR100::getProductID(device, status);
    if (status.code < 0) return;
    mProductID = productID;
    mPrimitive.open(device, status);
}

nQOBJ100::tObject* tRemotingCalibrationManager::queryInterface(const nQOBJ100::tClass&,
                                                               nQSTAT100::tStatus2&) {
    return nullptr;
}

// Fills the settings anew for each call, because the class name may have been changed through its
// setter since the last one. A device on this machine is refused here, at the first call that
// travels, and not in initialize.
void tRemotingCalibrationManager::_deploySupervisor(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (isLocalHost(mPrimitive.getHostName(), status)) {
        setError(status, kErrNotSupported, kSourceFile, kLocalHostLine);
        return;
    }
    // Copying the name can allocate, and the exception must not leave this method: _proxied has no
    // handler, so it would skip the withdrawal.
    try {
        mSettings.calibrationManagerClassName = mClassName;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kSettingsStorageLine);
        return;
    }
    mSettings.productID = mProductID;
    mSettings.device = mPrimitive.getDeviceGUID();
    mPrimitive.deploy(mSettings, kSupervisorClassName, status);
}

// The result says whether the exchange ran, not whether it succeeded: a control that fails
// remotely still gives true with the error in the status. selfCalibrate depends on this
// difference.
template <class tExchange>
bool tRemotingCalibrationManager::_proxied(nQSTAT100::tStatus2& status, tExchange&& exchange) {
    if (!mInit.check(status, kSourceFile, kNotInitializedLine)) return false;
    _deploySupervisor(status);
    // Taken before the exchange and the withdrawal, as both can put an error into the same status.
    const bool deployed = status.code >= 0;
    if (deployed) exchange(status);
    // Also after a failed deployment: what was added or reserved of it must not stay behind.
    mPrimitive.withdraw(status);
    return deployed;
}

// Works in a fixed order: make both blocks, fill the input, send, read the output. A failure at
// one step ends the call, so a half-filled input is not sent and an output is not read after a
// failed control.
template <class tFill, class tRead>
void tRemotingCalibrationManager::_control(uint32_t code, uint64_t inputSize, tFill&& fill,
                                           uint64_t outputSize, tRead&& read,
                                           nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // The callers in this file pass sizes that already fit 32 bits, so the casts lose nothing.
    // Both blocks exist even for size 0; the size decides below whether one is passed on.
    nQRTL100::tFixedSizeControlParameterBlock input(static_cast<uint32_t>(inputSize));
    nQRTL100::tFixedSizeControlParameterBlock output(static_cast<uint32_t>(outputSize));
    if (!checkBlockStorage(input, inputSize, kSourceFile, kBlockStorageLine, status) ||
        !checkBlockStorage(output, outputSize, kSourceFile, kBlockStorageLine, status))
        return;
    if (inputSize != 0) {
        // Block accesses report into a status of their own, which settleBlockStatus then carries
        // over to the caller's under this file's name and line.
        nQSTAT100::tStatus2 block;
        fill(input, block);
        if (!settleBlockStatus(block, kSourceFile, kBlockStorageLine, status)) return;
    }
    mPrimitive.control(code, inputSize != 0 ? &input : nullptr, outputSize != 0 ? &output : nullptr,
                       status);
    if (status.code < 0 || outputSize == 0) return;
    nQSTAT100::tStatus2 block;
    // Reading a string grows a std::u16string and may throw; caught here, it becomes a status
    // error and _proxied still gets to withdraw.
    try {
        read(output, block);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kBlockStorageLine);
        return;
    }
    settleBlockStatus(block, kSourceFile, kBlockStorageLine, status);
}

// The word is read into a local and copied out only on success, so a failed deployment, control or
// read all give the caller's `failed` value: 0xFFFFFFFF for the maximum length, 0 and thus false
// for the self-calibration question.
uint32_t tRemotingCalibrationManager::_askWord(uint32_t code, uint32_t failed,
                                               nQSTAT100::tStatus2& status) {
    uint32_t answer = failed;
    _proxied(status, [&](nQSTAT100::tStatus2& s) {
        uint32_t word = 0;
        _control(
            code, 0, noFill, kWordSize,
            [&](iControlParameterBlock& block, nQSTAT100::tStatus2& b) { block.readU32(word, b); },
            s);
        if (s.code >= 0) answer = word;
    });
    return answer;
}

// Touches neither mInit nor the primitive, so a refused operation costs no deployment and gets the
// same answer before initialize as after it.
void tRemotingCalibrationManager::_refuse(nQSTAT100::tStatus2& status) const {
    setError(status, kErrNotSupportedByProxy, kSourceFile, kRefusedLine);
}

// The token is left as the caller passed it.
void tRemotingCalibrationManager::openSession(const tString&, uint32_t&,
                                              nQSTAT100::tStatus2& status) {
    _refuse(status);
}

void tRemotingCalibrationManager::closeSession(uint32_t, uint32_t&, nQSTAT100::tStatus2& status) {
    _refuse(status);
}

void tRemotingCalibrationManager::changePassword(const tString&, const tString&,
                                                 nQSTAT100::tStatus2& status) {
    _refuse(status);
}

void tRemotingCalibrationManager::restoreCalibration(nQSTAT100::tStatus2& status) {
    _refuse(status);
}

// The reading loop mirrors the supervisor's writing loop: words[3], the high half of the seconds,
// is first in the block and words[0], the low half of the fraction, last. Changing one side alone
// would scramble the date.
nQCAL100::tCalibrationDate tRemotingCalibrationManager::getCalibrationDate(
    uint32_t which, nQSTAT100::tStatus2& status) {
    nQCAL100::tCalibrationDate date{};
    _proxied(status, [&](nQSTAT100::tStatus2& s) {
        std::array<uint32_t, 4> words{};
        _control(
            S::kGetCalibrationDate, kWordSize,
            [&](iControlParameterBlock& block, nQSTAT100::tStatus2& b) {
                block.writeU32(which, b);
            },
            kDateSize,
            [&](iControlParameterBlock& block, nQSTAT100::tStatus2& b) {
                // The words travel last to first.
                for (size_t i = words.size(); i-- > 0;) block.readU32(words[i], b);
            },
            s);
        // The words are turned into a date only when all were read; otherwise the zero date from
        // above is returned.
        if (s.code >= 0) date = calibrationDateFromWords(words);
    });
    return date;
}

double tRemotingCalibrationManager::getCalibrationTemperature(uint32_t which,
                                                              nQSTAT100::tStatus2& status) {
    // Returned unless the control succeeds. A real reading of -1.0 looks the same, so callers have
    // to look at the status.
    double temperature = kNoTemperature;
    _proxied(status, [&](nQSTAT100::tStatus2& s) {
        double read = 0.0;
        _control(
            S::kGetCalibrationTemperature, kWordSize,
            [&](iControlParameterBlock& block, nQSTAT100::tStatus2& b) {
                block.writeU32(which, b);
            },
            kTemperatureSize,
            [&](iControlParameterBlock& block, nQSTAT100::tStatus2& b) { block.readF64(read, b); },
            s);
        if (s.code >= 0) temperature = read;
    });
    return temperature;
}

// Sends two controls within one deployment: the first asks for the maximum length, the second for
// the text in a block sized from that answer. Both reach the same remote manager, and the
// supervisor is deployed only once.
nQCAL100::iCalibrationManager::tString tRemotingCalibrationManager::getInfoString(
    nQSTAT100::tStatus2& status) {
    tString text;
    _proxied(status, [&](nQSTAT100::tStatus2& s) {
        uint32_t length = 0;
        _control(
            S::kGetInfoStringMaxLength, 0, noFill, kWordSize,
            [&](iControlParameterBlock& block, nQSTAT100::tStatus2& b) {
                block.readU32(length, b);
            },
            s);
        // A maximum length of 100 gives a block of 208 bytes. If the first control failed or the
        // length is too large, the status is negative and the next _control returns on entry, so
        // the size 0 is not used.
        const uint32_t size = infoStringAnswerSize(length, s);
        std::u16string read;
        _control(
            S::kGetInfoString, 0, noFill, size,
            [&](iControlParameterBlock& block, nQSTAT100::tStatus2& b) {
                block.readWideString(read, b);
            },
            s);
        if (s.code >= 0) text = tString(std::move(read));
    });
    return text;
}

void tRemotingCalibrationManager::setInfoString(const tString& info, nQSTAT100::tStatus2& status) {
    _proxied(status, [&](nQSTAT100::tStatus2& s) {
        // Three characters give 10 bytes. For a text that is too long the status turns negative
        // here and _control returns before it makes a block.
        const uint32_t size = infoStringInputSize(info.size(), s);
        _control(
            S::kSetInfoString, size,
            [&](iControlParameterBlock& block, nQSTAT100::tStatus2& b) {
                block.writeWideString(info.str(), b);
            },
            0, noRead, s);
    });
}

uint32_t tRemotingCalibrationManager::getInfoStringMaxLength(nQSTAT100::tStatus2& status) {
    return _askWord(S::kGetInfoStringMaxLength, kNoWord, status);
}

bool tRemotingCalibrationManager::isSelfCalibrationSupported(nQSTAT100::tStatus2& status) {
    // Any nonzero word counts as true; the supervisor sends 1 or 0.
    return _askWord(S::kIsSelfCalibrationSupported, 0, status) != 0;
}

// Neither side has a block: the outcome travels in the status alone.
void tRemotingCalibrationManager::selfCalibrate(nQSTAT100::tStatus2& status) {
    const bool sent = _proxied(status, [&](nQSTAT100::tStatus2& s) {
        _control(S::kSelfCalibrate, 0, noFill, 0, noRead, s);
    });
    // Only an error that came after a successful deployment is translated; the same code already
    // present before the exchange stays as it is. The status is cleared first so that the new code
    // takes the place of the old one.
    if (sent && status.code == kErrCalibratorMissedTarget) {
        status.clear();
        setError(status, kErrSelfCalibrationFailed, kSourceFile, kMissedTargetLine);
    }
}

uint32_t tRemotingCalibrationManager::getCalibrationRecordValue(nQSTAT100::tStatus2& status) {
    return _askWord(S::kGetCalibrationRecordValue, kNoWord, status);
}

}  // namespace nQVELR100

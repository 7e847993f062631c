/*
 * Finds the 8-bit DAC code whose reading lies closest to a target by successive approximation, for
 * one DAC or for one address on several banks. Both searches read the two extreme codes first,
 * which shows whether the target is reachable and which way readings move with the code. They then
 * start at the middle code, decide one bit per round and remember the best code seen. Each write
 * is followed by a settle before the reader is asked, and the best code is written last.
 */
#include "qmior/cal/aoRefactor/tRefactorDacCalibrator.h"

#include <cmath>
#include <new>
#include <vector>

#include "qmior/cal/aoRefactor/tAORefactorSoftwareCalibrationLibrary.h"
#include "qmior/cal/managers/iCaldacRuntimeManager.h"
#include "qmior/status.h"
#include "qmior/tBaseMIOCalibrationManager.h"

namespace nQVELR100 {

namespace {

using D = tRefactorDacCalibrator;

// Neither both above nor both below the target.
bool brackets(double a, double b, double target) {
    // An extreme equal to the target counts as bracketing it. NaN also passes, as its comparisons
    // are all false, so finiteness is checked separately.
    return !((a > target && b > target) || (a < target && b < target));
}

// A reading the search may compare: a value that is not finite would steer it anywhere.
void checkFinite(double value, nQSTAT100::tStatus2& status) {
    if (status.code >= 0 && !std::isfinite(value))
        setError(status, kErrCalibratorMissedTarget, D::kSourceFile, D::kNotFiniteLine);
}

// The next code of a step: bit k cleared when the reading passed the target, bit k - 1 set.
uint32_t nextCode(uint32_t code, uint32_t k, bool rising, double current, double target) {
    // With k = 7, code 128 and rising readings, a reading above the target gives 64 and any other
    // gives 192. k must be at least 1 because the next bit is k - 1.
    if ((rising && current > target) || (!rising && current < target)) code &= ~(1u << k);
    return code | (1u << (k - 1));
}

}  // namespace

bool D::_hasManager(nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return false;
    if (mCaldacs != nullptr) return true;
    setError(status, kErrNullPointer, kSourceFile, kNoManagerLine);
    return false;
}

void D::settle() { settleMilliseconds(mSettleMilliseconds); }

void D::_write(uint32_t code, nQSTAT100::tStatus2& status) {
    if (_hasManager(status)) mCaldacs->writeCaldac(code, status);
    settle();
}

uint32_t D::calibrateCaldac(iInputReader& reader, uint32_t readerArgument, uint32_t, double target,
                            nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    const auto read = [&] {
        const double value = reader.readGain(readerArgument, status);
        checkFinite(value, status);
        return value;
    };
    _write(0, status);
    const double a = read();
    _write(kTopCode, status);
    const double b = read();
    if (status.code < 0) return 0;
    checkFinite(target, status);
    if (!brackets(a, b, target))
        setError(status, kErrCalibratorMissedTarget, kSourceFile, kOutOfReachLine);
    // Equal extremes count as falling here.
    const bool rising = b > a;
    uint32_t code = kMidCode;
    _write(code, status);
    double current = read();
    double best = current;
    uint32_t bestCode = code;
    // The middle code and seven rounds make eight codes tried: readings that stay above a rising
    // target lead through 128, 64, 32 and on to 1, readings that stay below through 128, 192, 224
    // and on to 255.
    for (uint32_t k = 7; k >= 1; --k) {
        code = nextCode(code, k, rising, current, target);
        _write(code, status);
        current = read();
        // The strict comparison keeps the earlier code on a tie.
        if (std::fabs(current - target) < std::fabs(best - target)) {
            best = current;
            bestCode = code;
        }
    }
    // The last code tried need not be the closest, so the DAC is set back to the best one.
    _write(bestCode, status);
    return bestCode;
}

void D::_writeBanks(uint32_t address, const uint32_t* codes, uint32_t fill, uint32_t channels,
                    nQSTAT100::tStatus2& status) {
    for (uint32_t bank = 0; bank < channels && _hasManager(status); ++bank) {
        // The write call takes only a code, so address and bank must be selected before each one.
        mCaldacs->setWriteParameters(address, status, kAIMode, bank);
        mCaldacs->writeCaldac(codes != nullptr ? codes[bank] : fill, status);
    }
    settle();
}

void D::calibrateCaldacs(uint32_t address, iInputReader& reader, uint32_t, double target,
                         uint32_t channels, uint32_t* codesOut, nQSTAT100::tStatus2& status,
                         uint32_t) {
    if (status.code < 0) return;
    if (codesOut == nullptr) {
        setError(status, kErrNullPointer, kSourceFile, kNoManagerLine);
        return;
    }
    std::vector<double> low, high, current, best;
    std::vector<uint32_t> codes;
    std::vector<bool> rising;
    // All storage is obtained before the first write, so a failed allocation leaves the DACs as
    // they were.
    try {
        low.resize(channels);
        high.resize(channels);
        current.resize(channels);
        best.resize(channels);
        codes.assign(channels, kMidCode);
        rising.resize(channels);
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, kSourceFile, kStorageLine);
        return;
    }
    const auto read = [&](std::vector<double>& into) {
        reader.readValues(channels, into.data(), status);
        // One value that is not finite stops the search for all banks, since they share the
        // status.
        for (double value : into) checkFinite(value, status);
    };
    _writeBanks(address, nullptr, 0, channels, status);
    read(low);
    _writeBanks(address, nullptr, kTopCode, channels, status);
    read(high);
    checkFinite(target, status);
    for (uint32_t i = 0; i < channels; ++i) {
        if (status.code >= 0 && !brackets(low[i], high[i], target))
            setError(status, kErrCalibratorMissedTarget, kSourceFile, kOutOfReachLine);
        // Each bank keeps its own direction, so banks with opposite slopes can be trimmed in the
        // same rounds.
        rising[i] = low[i] < high[i];
        codesOut[i] = kMidCode;
    }
    _writeBanks(address, codes.data(), 0, channels, status);
    read(current);
    best = current;
    for (uint32_t k = 7; k >= 1; --k) {
        // All new codes are worked out from the previous round's readings before any is written,
        // so one settle and one read serve every bank.
        for (uint32_t i = 0; i < channels; ++i)
            codes[i] = nextCode(codes[i], k, rising[i], current[i], target);
        _writeBanks(address, codes.data(), 0, channels, status);
        read(current);
        for (uint32_t i = 0; i < channels; ++i) {
            if (std::fabs(current[i] - target) < std::fabs(best[i] - target)) {
                best[i] = current[i];
                codesOut[i] = codes[i];
            }
        }
    }
    _writeBanks(address, codesOut, 0, channels, status);
}

}  // namespace nQVELR100

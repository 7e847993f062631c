/*
 * Records what calibration code asks of its AI and AO runtimes, with stamps from one shared
 * sequence so that events of both can be put in order. On the AI side, readSamples or readSample
 * sets the current configuration, and acquire and convertSamples answer from it with the mean of
 * each channel. Every AI call passes through _record, which also applies the scripted failure. The
 * AO side journals a call and then forwards it to the next runtime if there is one.
 */
#include "support/tJournalingAIRuntimeManager.h"

#include "qhost/sequence.h"
#include "qmior/status.h"

namespace nQVELRU_TEST {

tJournalingAIRuntimeManager::tJournalingAIRuntimeManager(const tOlderBoardModel& board) {
    // Holds the board by reference, so the board must outlive this runtime, and changes made to it
    // later show in later readings.
    mean = [&board](const tAIConfiguration& configuration, uint32_t channel) {
        tOlderBoardReading reading;
        reading.source = configuration.source;
        reading.configuration = configuration.configuration;
        reading.channel = channel;
        reading.frontEndMode = configuration.setting3;
        reading.rangeMaximum = nQVELR100::tScaledValue::toDouble(configuration.range.maximum);
        return board.meanCode(reading);
    };
}

bool tJournalingAIRuntimeManager::_record(tAIEvent::tKind kind, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    // The countdown moves only for calls of the chosen kind. After failNth(kAcquire, 2) the first
    // acquire takes it from 2 to 1 and is journalled, the second reaches 0 and fails unjournalled,
    // and the third passes because 0 means disarmed.
    if (mFailCountdown != 0 && mFailKind == kind && --mFailCountdown == 0) {
        nQVELR100::setError(status, mFailCode, "fakeAIRuntime", 1);
        return false;
    }
    // Each entry keeps its own copy of the configuration in force, so later configurations leave
    // it unchanged.
    mJournal.push_back({nQHOST::nextSequenceStamp(), kind, mCurrent});
    return true;
}

std::vector<tAIEvent> tJournalingAIRuntimeManager::events(tAIEvent::tKind kind) const {
    std::vector<tAIEvent> out;
    for (const auto& event : mJournal)
        if (event.kind == kind) out.push_back(event);
    return out;
}

// One failure is armed at a time: a new call replaces the earlier one, and an nth of 0 disarms it.
void tJournalingAIRuntimeManager::failNth(tAIEvent::tKind kind, uint64_t nth, int32_t code) {
    mFailKind = kind;
    mFailCountdown = nth;
    mFailCode = code;
}

void tJournalingAIRuntimeManager::open(nQSTAT100::tStatus2& status) { _record(tAIEvent::kOpen, status); }

void tJournalingAIRuntimeManager::readSamples(uint32_t source, uint32_t configuration,
                                        const nQVELR100::tScaledRange* range, uint32_t setting,
                                        uint32_t divisor, uint32_t scans,
                                        const std::vector<uint32_t>& channels,
                                        nQSTAT100::tStatus2& status, uint32_t setting2,
                                        uint32_t setting3) {
    if (status.code < 0) return;
    // The new configuration must be in place before _record, which copies mCurrent into the
    // journal. The old one is kept so that a scripted failure leaves the runtime configured as it
    // was.
    const tAIConfiguration previous = mCurrent;
    mCurrent = {
        true,     source,  configuration, range != nullptr ? *range : nQVELR100::tScaledRange{},
        setting,  divisor, scans,         channels,
        setting2, setting3};
    if (!_record(tAIEvent::kConfigure, status)) mCurrent = previous;
}

void tJournalingAIRuntimeManager::readSample(uint32_t source, uint32_t configuration,
                                       const nQVELR100::tScaledRange* range, uint32_t setting,
                                       uint32_t divisor, uint32_t scans,
                                       nQSTAT100::tStatus2& status, uint32_t setting2,
                                       uint32_t channel, uint32_t setting3) {
    if (status.code < 0) return;
    const tAIConfiguration previous = mCurrent;
    mCurrent = {
        false,    source,  configuration, range != nullptr ? *range : nQVELR100::tScaledRange{},
        setting,  divisor, scans,         {channel},
        setting2, setting3};
    if (!_record(tAIEvent::kConfigure, status)) mCurrent = previous;
}

uint32_t tJournalingAIRuntimeManager::acquire(uint8_t* destination, nQSTAT100::tStatus2& status) {
    if (!_record(tAIEvent::kAcquire, status)) return 0;
    const size_t n = mCurrent.channels.size();
    std::vector<double> means(n);
    for (size_t c = 0; c < n; ++c) means[c] = _mean(mCurrent.channels[c]);
    // A range that begins below zero asks the board model for signed codes.
    const bool isSigned = mCurrent.range.minimum.mantissa < 0;
    // Locals only in the loops: every sample of a calibration passes here.
    const uint32_t scans = mCurrent.scans;
    std::vector<int64_t> codes(scans);
    for (size_t c = 0; c < n; ++c) {
        tOlderBoardModel::samples(means[c], 0, scans, isSigned, codes.data());
        const int64_t* code = codes.data();
        // Channels are filled one at a time into interleaved scans. With 3 channels, channel 1
        // starts at byte 2 and moves on by 6, to 8 and then 14. The destination needs 2 * n *
        // scans bytes.
        uint8_t* at = destination + 2 * c;
        for (uint32_t k = 0; k < scans; ++k, at += 2 * n) {
            // Keeps the low 16 bits and stores the low byte first on any host: a code of -2
            // becomes 0xFFFE, written as FE FF.
            const auto value = static_cast<uint16_t>(*code++);
            at[0] = static_cast<uint8_t>(value);
            at[1] = static_cast<uint8_t>(value >> 8);
        }
    }
    return scans;
}

void tJournalingAIRuntimeManager::convertSamples(double* results, nQSTAT100::tStatus2& status) {
    if (!_record(tAIEvent::kConvert, status)) {
        // Zeros are written on failure too, so the caller does not read unset results.
        for (size_t c = 0; c < mCurrent.channels.size(); ++c) results[c] = 0.0;
        return;
    }
    // Uses the means directly, so no earlier acquire is needed and the samples it wrote play no
    // part.
    for (size_t c = 0; c < mCurrent.channels.size(); ++c) results[c] = _mean(mCurrent.channels[c]);
}

void tJournalingAIRuntimeManager::close(nQSTAT100::tStatus2& status) {
    _record(tAIEvent::kClose, status);
}

void tRecordingAORuntimeManager::configureChannel(uint32_t channel, int32_t field2, int32_t field3,
                                                  int32_t field4, int32_t field5, uint32_t unused,
                                                  nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    // Journalled before it is forwarded, so the entry remains even if the next runtime fails. Of
    // the four fields only field3 is kept, though all are passed on.
    mJournal.push_back({nQHOST::nextSequenceStamp(), tAOEvent::kConfigure, channel, field3, 0});
    if (mNext != nullptr)
        mNext->configureChannel(channel, field2, field3, field4, field5, unused, status);
}

void tRecordingAORuntimeManager::writeCode(uint32_t channel, uint16_t code,
                                           nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mJournal.push_back({nQHOST::nextSequenceStamp(), tAOEvent::kWrite, channel, 0, code});
    // Without a next runtime the write is only journalled and the status stays as it was.
    if (mNext != nullptr) mNext->writeCode(channel, code, status);
}

void tRecordingAORuntimeManager::close(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    mJournal.push_back({nQHOST::nextSequenceStamp(), tAOEvent::kClose, 0, 0, 0});
    if (mNext != nullptr) mNext->close(status);
}

}  // namespace nQVELRU_TEST

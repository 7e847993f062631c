// The measurement toolbox of the older-generation calibrators and their gain readers: the
// calibration PWM's duty cycle, settle waits, readings into the sample buffer and their
// averages, the reference and PWM-gain measurements, duty-cycle sweeps and the line fit.
#pragma once
#include <cstdint>
#include <memory>

#include "qmior/cal/aoRefactor/tCalibrationAcquisitionSettings.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

class iAIRuntimeManager;
class iAORuntimeManager;
class iCaldacRuntimeManager;
class tMIOEEPROMRuntimeManager;
class tCalPWMRuntimeManager;

// The five runtime managers of one calibration set-up. The calibration manager owns them and
// the calibrator, library and DAC calibrator that point at them, and destroys them together.
struct tCalibrationRuntimeManagers {
    iAIRuntimeManager* ai = nullptr;
    iAORuntimeManager* ao = nullptr;
    iCaldacRuntimeManager* caldac = nullptr;
    tMIOEEPROMRuntimeManager* eeprom = nullptr;
    tCalPWMRuntimeManager* pwm = nullptr;
};

// Waits the milliseconds on a stopwatch of its own, at once when the platform may not sleep;
// answers the microseconds that passed.
uint64_t settleMilliseconds(uint32_t milliseconds);

class tAORefactorSoftwareCalibrationLibrary {
  public:
    static constexpr const char* kSourceFile =
        "qmior/cal/aoRefactor/tAORefactorSoftwareCalibrationLibrary";
    // Lines of the reports.
    static constexpr uint32_t kNoDutyCycleLine = 61;
    static constexpr uint32_t kTicksOutOfRangeLine = 66;
    static constexpr uint32_t kZeroPeriodLine = 77;
    static constexpr uint32_t kNoManagerLine = 112;
    static constexpr uint32_t kNoSettingsLine = 118;
    static constexpr uint32_t kBufferTooSmallLine = 140;
    static constexpr uint32_t kBufferTooLargeLine = 171;
    static constexpr uint32_t kBufferStorageLine = 180;
    static constexpr uint32_t kTooManyChannelsLine = 331;
    static constexpr uint32_t kSweepStorageLine = 339;

    static constexpr int32_t kErrCountOutOfRange = -50175;
    // Milliseconds.
    static constexpr uint32_t kFirstDutySettle = 200;
    static constexpr uint32_t kSecondDutySettle = 300;
    static constexpr uint32_t kPWMGainDutySettle = 50;
    // AI front-end sources and configurations of the older boards.
    static constexpr uint32_t kExternalInputSource = 0;
    static constexpr uint32_t kExternalInputConfiguration = 8;
    static constexpr uint32_t kGroundSource = 257;
    static constexpr uint32_t kGroundConfiguration = 257;
    static constexpr uint32_t kCalibrationSource = 261;
    static constexpr uint32_t kPWMGainSource = 271;
    static constexpr uint32_t kScaledPWMGainSource = 272;

    tAORefactorSoftwareCalibrationLibrary() = default;
    tAORefactorSoftwareCalibrationLibrary(const tAORefactorSoftwareCalibrationLibrary&) = delete;
    tAORefactorSoftwareCalibrationLibrary& operator=(const tAORefactorSoftwareCalibrationLibrary&) =
        delete;

    void setRuntimeManagers(const tCalibrationRuntimeManagers& managers) { mManagers = managers; }
    const tCalibrationRuntimeManagers& getRuntimeManagers() const { return mManagers; }
    // The calibrator's settings; it outlives every reading made through the library.
    void setAcquisitionSettings(tCalibrationAcquisitionSettings* settings) { mSettings = settings; }
    tCalibrationAcquisitionSettings* getAcquisitionSettings() const { return mSettings; }

    // Programs the PWM for the duty cycle in percent (16-bit tick counts; value (low << 16) |
    // high) and reports the duty cycle programmed. No requested duty cycle, a ratio that is
    // not finite or tick counts beyond 32 bits, or a period of no ticks: -50150, nothing sent.
    void setPWMDutyCycle(double timebaseHz, double pwmHz, const double* requestedPercent,
                         double* actualPercentOut, nQSTAT100::tStatus2& status);
    // Value 0, and the duty cycle counts as 0.
    void switchPWMOff(nQSTAT100::tStatus2& status);
    // One raw value to the calibration PWM.
    void setPWMValue(uint32_t value, nQSTAT100::tStatus2& status);

    // Waits the milliseconds on the library's stopwatch; nothing over an error.
    void settle(uint32_t milliseconds, nQSTAT100::tStatus2& status);

    // Readings with the settings' samples, divisor and front-end settings: one channel (the
    // current one, front-end mode 0) or the settings' channel list; on the settings' range, or
    // on the range given for this reading alone.
    void configureSingleChannelReading(uint32_t source, uint32_t configuration,
                                       nQSTAT100::tStatus2& status) {
        configureSingleChannelReading(source, configuration, nullptr, status);
    }
    void configureSingleChannelReading(uint32_t source, uint32_t configuration,
                                       const tScaledRange* range, nQSTAT100::tStatus2& status);
    void configureMultiChannelReading(uint32_t source, uint32_t configuration,
                                      uint32_t frontEndMode, nQSTAT100::tStatus2& status) {
        configureMultiChannelReading(source, configuration, frontEndMode, nullptr, status);
    }
    void configureMultiChannelReading(uint32_t source, uint32_t configuration,
                                      uint32_t frontEndMode, const tScaledRange* range,
                                      nQSTAT100::tStatus2& status);
    // The configured reading's samples into the sample buffer: -50150 before acquiring when
    // they would not fit the buffer's recorded size.
    void acquireReading(nQSTAT100::tStatus2& status);
    // The mean of the current channel's samples in the buffer, signed when the range of the
    // reading has its minimum below zero, unsigned otherwise.
    double readingMean(nQSTAT100::tStatus2& status);
    // The mean of the buffer's samples read as signed.
    double readingSignedMean(nQSTAT100::tStatus2& status);

    // A buffer of 2 x channels x samples per channel bytes: one at least that large stays,
    // else a new one of exactly that size; the settings' buffer then points to it. Above 32
    // bits: -50175.
    void sizeSampleBuffer(uint32_t channelsAtOnce, nQSTAT100::tStatus2& status);
    int16_t* getSampleBuffer() const { return mSampleBuffer.get(); }
    uint32_t getSampleBufferBytes() const { return mSampleBufferBytes; }

    // The board's reference from an external one on AI channel 0; the source is not read.
    double measureReferenceVoltage(uint32_t source, double externalVolts,
                                   nQSTAT100::tStatus2& status);
    // Volts per percent of duty cycle.
    double measureScaledPWMGain(uint32_t source, double timebaseHz, double pwmHz, double duty1,
                                double duty2, nQSTAT100::tStatus2& status);
    // Codes per percent of duty cycle; the PWM stays on.
    double measurePWMGain(uint32_t source, double timebaseHz, double pwmHz, double duty1,
                          double duty2, nQSTAT100::tStatus2& status);
    // One slope and intercept per entry of the settings' channel list.
    void sweepPWMAndFit(uint32_t source, double timebaseHz, double pwmHz, double startPercent,
                        double stepPercent, uint32_t points, uint32_t settleMilliseconds,
                        double* slopes, double* intercepts, nQSTAT100::tStatus2& status);

    // Interleaved channels: sample k of channel c at k x channels + c.
    void averageChannels(const int16_t* samples, uint32_t samplesPerChannel, uint32_t channels,
                         double* means, nQSTAT100::tStatus2& status);
    double averageSigned(const int16_t* samples, uint32_t n, nQSTAT100::tStatus2& status);
    double averageUnsigned(const uint16_t* samples, uint32_t n, nQSTAT100::tStatus2& status);
    // Least squares; a zero denominator gives non-finite results.
    static void fitLine(const double* x, const double* y, uint32_t n, double* slope,
                        double* intercept);

    double getReferenceVoltage() const { return mReferenceVoltage; }
    void setReferenceVoltage(double volts) { mReferenceVoltage = volts; }
    double getPWMGain() const { return mPWMGain; }
    double getCurrentDutyCycle() const { return mCurrentDutyCycle; }
    uint32_t getSettleMillisecondsPerPercent() const { return mSettleMillisecondsPerPercent; }
    void setSettleMillisecondsPerPercent(uint32_t ms) { mSettleMillisecondsPerPercent = ms; }
    // Microseconds waited by every settle so far.
    uint64_t getSettledMicroseconds() const { return mSettledMicroseconds; }

  private:
    bool _hasAI(nQSTAT100::tStatus2& status) const;
    bool _hasPWM(nQSTAT100::tStatus2& status) const;
    bool _hasSettings(nQSTAT100::tStatus2& status) const;
    // The two means of a duty-cycle pair on one source, with the actual duty cycles.
    void _readDutyPair(uint32_t source, double timebaseHz, double pwmHz, double duty1, double duty2,
                       uint32_t settle1, uint32_t settle2, double& m1, double& p1, double& m2,
                       double& p2, nQSTAT100::tStatus2& status);
    // A single-channel reading acquired once and averaged as one channel.
    double _singleChannelMean(uint32_t source, uint32_t configuration, nQSTAT100::tStatus2& status);

    tCalibrationRuntimeManagers mManagers;
    tCalibrationAcquisitionSettings* mSettings = nullptr;
    uint64_t mSettledMicroseconds = 0;
    std::unique_ptr<int16_t[]> mSampleBuffer;
    uint32_t mSampleBufferBytes = 0;
    double mReferenceVoltage = 0.0;
    double mPWMGain = 0.0;
    double mCurrentDutyCycle = 0.0;
    uint32_t mSettleMillisecondsPerPercent = 0;
    // Channels (1 for a single-channel reading) of the reading configured last, and whether its
    // range reaches below zero.
    uint32_t mChannelsConfigured = 0;
    bool mConfiguredBipolar = false;
};

}  // namespace nQVELR100

// The measuring and fitting engine of the newer boards' calibration: it programs the
// calibration PWM, acquires every analog input channel, linearizes the readings through each
// channel's linearity table, fits lines and the cubic linearity polynomial, keeps each channel's
// gain and offset per range, checks them against the model's limits and writes the calibration
// elements into the EEPROM. The gain, offset and analog output procedures stand on it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "qmior/tScaledValue.h"
#include "qmior/tWatchedPtr.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

class iAIRuntimeManager;
class iAORuntimeManager;
class tCalPWMRuntimeManager;
class tMIOEEPROMRuntimeManager;

inline constexpr uint32_t kLinearityPoints = 29;
// Raw or straight-line readings of one channel over the linearity sweep.
using tLinearityTable = std::array<double, kLinearityPoints>;
// c0 + c1 s + c2 s^2 + c3 s^3, lowest order first.
using tCubicPolynomial = std::array<double, 4>;
// Samples per channel of a procedure's first, second and third acquisition.
using tSampleCounts = std::array<uint32_t, 3>;

// A channel's calibration on one range: volts, and volts per code (analog input).
struct tGainOffsetPair {
    double offset = 0.0;
    double gain = 0.0;
};

// What programming the PWM gave.
struct tPWMSetting {
    double actualFrequency = 0.0;     // Hz
    double actualDutyFraction = 0.0;  // 0 ... 1
    uint32_t highTicks = 0;
    uint32_t lowTicks = 0;
    uint32_t periodTicks = 0;
    uint32_t registerValue = 0;  // low ticks in the upper half, high ticks in the lower
};

// Calibration elements of the EEPROM.
inline constexpr uint32_t kElementOrder0 = 18;  // the offset
inline constexpr uint32_t kElementOrder1 = 17;  // the gain
inline constexpr uint32_t kElementOrder2 = 16;
inline constexpr uint32_t kElementOrder3 = 15;
inline constexpr uint32_t kGroupAnalogInput = 1;
inline constexpr uint32_t kGroupAnalogOutput = 2;
inline constexpr uint32_t kIndexGainOffset = 0;
inline constexpr uint32_t kIndexLinearity = 1;

// Source and configuration codes of the acquisitions, as the AI front end reads them.
inline constexpr uint32_t kSourceInputTerminals = 0;
inline constexpr uint32_t kSourceZero = 257;
inline constexpr uint32_t kSourceReference = 261;
inline constexpr uint32_t kSourceTemperature = 264;
inline constexpr uint32_t kSourcePWMSmallRanges = 271;
inline constexpr uint32_t kSourcePWM = 272;
inline constexpr uint32_t kSourceAOLoopBackBase = 300;  // + the output channel, read on AI 0
inline constexpr uint32_t kSourceAOLoopBackSame = 332;  // each output on the input of its number
inline constexpr uint32_t kConfigurationAOLoopBack = 256;
inline constexpr uint32_t kConfigurationPlain = 257;
inline constexpr uint32_t kConfigurationPWM = 272;
inline constexpr uint32_t kConfigurationInputTerminals = 8;

// The least-squares line y = slope x + intercept through n points: slope (Sx Sy - n Sxy) /
// (Sx^2 - n Sxx), intercept (Sxy Sx - Sy Sxx) / (Sx^2 - n Sxx); not finite when every x is
// the same.
struct tLineFit {
    double slope = 0.0;
    double intercept = 0.0;
};
tLineFit fitLine(const double* x, const double* y, size_t n);

// Least-squares cubic through exactly 29 points. A dead channel (a zero or non-finite diagonal
// after the rotations, or a non-finite coefficient) is -200157 and leaves the coefficients as
// they were; so does an error already held.
void fitCubicPolynomial(const tLinearityTable& x, const tLinearityTable& y,
                        tCubicPolynomial& coefficients, nQSTAT100::tStatus2& status);
using tFitMatrix = std::array<std::array<double, 4>, kLinearityPoints>;
// Upper-triangular form by Givens rotations, column by column, the right-hand side rotated too.
void triangularizeByGivens(tFitMatrix& a, tLinearityTable& b);

class tDravikSWCalibrationLib : public nQVELX100::tWatchedTarget {
  public:
    static constexpr const char* kSourceFile = "qmior/dravik/cal/tDravikSWCalibrationLib";
    // Lines of the reports.
    static constexpr uint32_t kStorageLine = 120;
    static constexpr uint32_t kNoRuntimeManagerLine = 130;
    static constexpr uint32_t kPWMOutOfRangeLine = 182;
    static constexpr uint32_t kSettleOutOfRangeLine = 214;
    static constexpr uint32_t kChannelListTooLongLine = 262;
    static constexpr uint32_t kSampleAreaTooSmallLine = 268;
    static constexpr uint32_t kNoTableLine = 330;
    static constexpr uint32_t kNoSegmentLine = 352;
    static constexpr uint32_t kDeadFitLine = 455;
    static constexpr uint32_t kDeadLineLine = 520;
    static constexpr uint32_t kRangeIndexLine = 560;
    static constexpr uint32_t kNoChannelLine = 578;
    static constexpr uint32_t kOffsetLimitLine = 590;
    static constexpr uint32_t kGainLimitLine = 598;
    // Lines of the procedures' reports.
    static constexpr uint32_t kReferenceDivisionLine = 720;
    static constexpr uint32_t kAOChannelLine = 905;
    static constexpr uint32_t kAOGainLimitLine = 958;
    static constexpr uint32_t kAOOffsetLimitLine = 962;
    static constexpr uint32_t kAODACRangeLine = 968;
    static constexpr uint32_t kAOListStorageLine = 1010;

    // Each acquisition fits its area: listed channels x samples per channel at most this.
    static constexpr uint32_t kSampleAreaSize = 100000;
    static constexpr uint32_t kRangeCount = 7;
    static constexpr uint32_t kDefaultSettleMilliseconds = 50;

    tDravikSWCalibrationLib() = default;
    tDravikSWCalibrationLib(const tDravikSWCalibrationLib&) = delete;
    tDravikSWCalibrationLib& operator=(const tDravikSWCalibrationLib&) = delete;
    virtual ~tDravikSWCalibrationLib() = default;

    // The runtime managers belong to the calibration manager that owns this library too and
    // drops it first; none is deleted here. Per-channel gain and offset arrays for the model's
    // analog inputs (-50352 when they cannot be had).
    virtual void initialize(tMIOEEPROMRuntimeManager* eeprom, iAIRuntimeManager* ai,
                            iAORuntimeManager* ao, tCalPWMRuntimeManager* pwm,
                            const nQVELRLP100::tDeviceModelRecord* model,
                            nQSTAT100::tStatus2& status);

    // ---- PWM -------------------------------------------------------------------------------
    // Programs the PWM for a duty in percent at a frequency, then settles in proportion to the
    // change of duty (the first time by the whole settle scale). A period or high-tick count
    // that is not a number, below one period tick, beyond the period or beyond 32 bits, and a
    // settle time beyond 32 bits, is -50150 with nothing sent.
    void setPWMDutyCycle(double dutyPercent, double frequency, tPWMSetting& setting,
                         nQSTAT100::tStatus2& status);
    // The same, settling for the given milliseconds instead; the first-time flag stays.
    void setPWMDutyCycleAndWait(double dutyPercent, double frequency, tPWMSetting& setting,
                                uint32_t milliseconds, nQSTAT100::tStatus2& status);
    void waitMicroseconds(uint64_t microseconds, nQSTAT100::tStatus2& status);

    // ---- Acquisitions ----------------------------------------------------------------------
    // One acquisition of the listed channels; means[j] is the plain mean of listed channel j.
    // More than kSampleAreaSize samples in all is -50150 before anything is configured.
    void acquireChannelMeans(uint32_t source, uint32_t configuration, const tScaledRange& range,
                             uint32_t samplesPerChannel, const std::vector<uint32_t>& channels,
                             std::vector<double>& means, nQSTAT100::tStatus2& status,
                             uint32_t flag = 0);
    // Each value through the tables of its listed channel; a value that falls in no segment
    // (a table not ascending there, or a NaN) is -200157, the later values left as they are.
    void linearize(std::vector<double>& values, const std::vector<uint32_t>& channels,
                   const std::vector<tLinearityTable>& rawTables,
                   const std::vector<tLinearityTable>& linearTables, nQSTAT100::tStatus2& status);
    void acquireLinearizedMeans(uint32_t source, uint32_t configuration, const tScaledRange& range,
                                uint32_t samplesPerChannel, const std::vector<uint32_t>& channels,
                                const std::vector<tLinearityTable>& rawTables,
                                const std::vector<tLinearityTable>& linearTables,
                                std::vector<double>& means, nQSTAT100::tStatus2& status);
    // Per listed channel j the mean of polynomials[j] over its raw samples.
    void acquirePolynomialMeans(const std::vector<tCubicPolynomial>& polynomials, uint32_t source,
                                uint32_t configuration, const tScaledRange& range,
                                uint32_t samplesPerChannel, const std::vector<uint32_t>& channels,
                                std::vector<double>& means, nQSTAT100::tStatus2& status);

    // ---- Linearity, gain and offset --------------------------------------------------------
    // The 29-step PWM sweep on +-10 V: each channel's raw and straight-line tables, its cubic
    // and the elements 18 to 15 at index 1. A channel whose line or cubic cannot be had is
    // -200157 before its elements are written; the channels before it stay written.
    void calibrateLinearity(const tLinearityTable& dutyTable,
                            std::vector<tLinearityTable>& rawTables,
                            std::vector<tLinearityTable>& linearTables,
                            const std::vector<uint32_t>& channels, double frequency,
                            std::vector<tCubicPolynomial>& polynomials, nQSTAT100::tStatus2& status,
                            uint32_t useFixedCount, uint32_t fixedCount);
    // +-10 V 0, +-5 V 1, +-2 V 2, +-1 V 3, +-0.5 V 4, +-0.2 V 5, +-0.1 V 6; any other range
    // (or none) is -200157 and 0.
    static uint32_t rangeIndex(const tScaledRange* range, nQSTAT100::tStatus2& status);
    // Keeps the pair (as singles), checks each strictly within the model's limits of the range
    // (-200157; a range the table lacks counts as outside), then writes elements 17 and 18.
    void storeGainOffset(double gain, double offset, uint32_t channel, const tScaledRange& range,
                         nQSTAT100::tStatus2& status);
    // Control 273 with its 40-byte block; -50004 without a storage.
    static void writeCoefficient(tMIOEEPROMRuntimeManager* eeprom, uint32_t elementID,
                                 uint32_t group, uint32_t channel, const tScaledRange& range,
                                 uint32_t index, float value, nQSTAT100::tStatus2& status);
    // The reference value of the selected EEPROM area (field 14689, a single); 0 on an error.
    double readReferenceValue(nQSTAT100::tStatus2& status);
    // The board temperature through AI channel 0 with its +-10 V gain and offset.
    float measureTemperature(const tScaledRange& range, nQSTAT100::tStatus2& status);

    // ---- The procedures of the gain, offset and analog output calibration -------------------
    // The on-board reference against an external one on channel 0; m3 = m2 is -200157 and 0.
    double measureReference(double externalReference, const tSampleCounts& counts,
                            const std::vector<tLinearityTable>& rawTables,
                            const std::vector<tLinearityTable>& linearTables,
                            nQSTAT100::tStatus2& status);
    void calibrateRangeWithReference(double reference, double frequency, double dutyPercent,
                                     const tSampleCounts& counts,
                                     const std::vector<uint32_t>& channels,
                                     const std::vector<tLinearityTable>& rawTables,
                                     const std::vector<tLinearityTable>& linearTables,
                                     const tScaledRange& range, std::vector<tGainOffsetPair>& pairs,
                                     nQSTAT100::tStatus2& status);
    // Volts per unit duty on +-10 V from two duty cycles.
    void measurePWMAmplitude(const std::vector<tGainOffsetPair>& pairs10V, double frequency1,
                             double duty1, double frequency2, double duty2,
                             const tSampleCounts& counts, const std::vector<uint32_t>& channels,
                             const std::vector<tLinearityTable>& rawTables,
                             const std::vector<tLinearityTable>& linearTables,
                             std::vector<double>& amplitudes, nQSTAT100::tStatus2& status);
    // Volts per unit duty from a 17-step sweep on the sweep range.
    void measurePWMAmplitudeBySweep(uint32_t source, const tScaledRange& sweepRange,
                                    const std::vector<tGainOffsetPair>& sweepPairs,
                                    double frequency, const std::array<double, 17>& dutyTable,
                                    const tSampleCounts& counts,
                                    const std::vector<uint32_t>& channels,
                                    const std::vector<tLinearityTable>& rawTables,
                                    const std::vector<tLinearityTable>& linearTables,
                                    const tScaledRange& firstRange, std::vector<double>& amplitudes,
                                    nQSTAT100::tStatus2& status);
    // A smaller range from two duty cycles and each channel's PWM amplitude.
    void calibrateRangeWithPWM(const std::vector<double>& amplitudes, uint32_t source,
                               const tScaledRange& range, double frequency1, double duty1,
                               double frequency2, double duty2, const tSampleCounts& counts,
                               const std::vector<uint32_t>& channels,
                               const std::vector<tLinearityTable>& rawTables,
                               const std::vector<tLinearityTable>& linearTables,
                               std::vector<tGainOffsetPair>& pairs, nQSTAT100::tStatus2& status);
    // +-5 V from a 5-step sweep, each channel scaled by its own amplitude.
    void calibrateRangeBySweep(const std::vector<double>& amplitudes, double frequency,
                               const std::array<double, 5>& dutyTable, const tSampleCounts& counts,
                               const std::vector<uint32_t>& channels,
                               const std::vector<tLinearityTable>& rawTables,
                               const std::vector<tLinearityTable>& linearTables,
                               std::vector<tGainOffsetPair>& pairs, nQSTAT100::tStatus2& status);
    // One output channel read back on AI 0 through P (volts): 13 codes, a line through the
    // first 12, the id-0 limits, the DAC range check, elements 17 and 18 of group 2.
    void calibrateAOChannel(uint32_t channel, const tCubicPolynomial& polynomial,
                            nQSTAT100::tStatus2& status);
    // n output channels at once, channel k read back on AI k through P_k: 6 codes, a line
    // through the first 5 of each; the readings are not scaled to an output range.
    void calibrateAOChannels(uint32_t channelCount,
                             const std::vector<tCubicPolynomial>& polynomials,
                             nQSTAT100::tStatus2& status);

    // ---- Parameters the calibrators set, and what the library keeps ------------------------
    void setSampleClockDivisor(uint32_t divisor) { mSampleClockDivisor = divisor; }
    void setPWMTimebase(uint32_t hertz) { mPWMTimebase = hertz; }
    void setPWMSettleScale(double microsecondsPerDuty) { mPWMSettleScale = microsecondsPerDuty; }
    uint32_t getSettleTime() const { return mSettleTime; }  // milliseconds
    double getPreviousDutyFraction() const { return mPreviousDutyFraction; }
    bool isPWMProgrammed() const { return mPWMProgrammed != 0; }
    uint32_t getChannelCount() const { return mChannelCount; }
    // The kept pair of a channel and range index, as singles; false when there is none.
    bool getGainOffset(uint32_t channel, uint32_t index, float& gain, float& offset) const;
    tCalPWMRuntimeManager* getCalPWMRuntimeManager() const { return mPWM; }
    // The calibration manager's new analog output runtime, in place of one that it replaced.
    void setAORuntimeManager(iAORuntimeManager* ao) { mAO = ao; }
    iAORuntimeManager* getAORuntimeManager() const { return mAO; }
    const nQVELRLP100::tDeviceModelRecord* getModel() const { return mModel; }

  private:
    using tCoefficientArray = std::array<float, kRangeCount>;

    // The ticks, actual frequency and duty and the register of a duty and frequency, checked.
    bool _computePWM(double dutyPercent, double frequency, tPWMSetting& setting,
                     nQSTAT100::tStatus2& status) const;
    bool _sendPWM(const tPWMSetting& setting, nQSTAT100::tStatus2& status);
    // Configures and runs one acquisition into the sample area; false on an error.
    bool _acquire(uint32_t source, uint32_t configuration, const tScaledRange& range,
                  uint32_t samplesPerChannel, const std::vector<uint32_t>& channels, uint32_t flag,
                  nQSTAT100::tStatus2& status);
    int64_t _sample(size_t position) const;
    // One acquisition; means[j] = the mean over the scans of valueOf(j, sample).
    template <class tValueOf>
    void _acquireMeans(uint32_t source, uint32_t configuration, const tScaledRange& range,
                       uint32_t samplesPerChannel, const std::vector<uint32_t>& channels,
                       uint32_t flag, std::vector<double>& means, tValueOf valueOf,
                       nQSTAT100::tStatus2& status);
    // An analog output runtime and a model with an analog output record; else -50004.
    bool _readyForAO(nQSTAT100::tStatus2& status);
    // With an enabled output-range record, the readings times the output-range scale.
    void _scaleToOutputRange(std::vector<double>& volts) const;
    // The AO fit's shared tail: rest code, line through the first points, limits, range
    // check, elements.
    void _finishAOChannel(uint32_t channel, const std::vector<double>& volts,
                          const std::vector<double>& codes, uint32_t points, int32_t polarityMode,
                          nQSTAT100::tStatus2& status);
    void _writeRestCode(uint32_t channel, nQSTAT100::tStatus2& status);

    uint32_t mADCResolution = 0;
    std::array<int32_t, kSampleAreaSize> mSamples32{};
    std::array<int16_t, kSampleAreaSize> mSamples16{};
    std::vector<tCoefficientArray> mOffsets;  // volts, per channel and range index
    std::vector<tCoefficientArray> mGains;    // volts per code
    uint32_t mChannelCount = 0;
    double mPreviousDutyFraction = 0.0;
    uint32_t mPWMProgrammed = 0;
    tMIOEEPROMRuntimeManager* mEEPROM = nullptr;
    iAIRuntimeManager* mAI = nullptr;
    iAORuntimeManager* mAO = nullptr;
    tCalPWMRuntimeManager* mPWM = nullptr;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // table data, never freed
    uint32_t mSampleClockDivisor = 0;
    uint32_t mPWMTimebase = 0;
    uint32_t mSettleTime = kDefaultSettleMilliseconds;
    double mPWMSettleScale = 0.0;
};

}  // namespace nQVELR100

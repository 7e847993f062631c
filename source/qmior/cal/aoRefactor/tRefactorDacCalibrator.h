// The successive-approximation search that trims an 8-bit calibration DAC, or one DAC address
// on several banks at once, until a gain reader's value comes closest to a target.
#pragma once
#include <cstdint>

#include "qmior/cal/aoRefactor/iInputReader.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

class iCaldacRuntimeManager;

class tRefactorDacCalibrator {
  public:
    static constexpr const char* kSourceFile = "qmior/cal/aoRefactor/tRefactorDacCalibrator";
    // Lines of the reports.
    static constexpr uint32_t kNoManagerLine = 38;
    static constexpr uint32_t kOutOfReachLine = 71;
    static constexpr uint32_t kNotFiniteLine = 77;
    static constexpr uint32_t kStorageLine = 120;

    static constexpr uint32_t kDefaultSettleMilliseconds = 50;
    static constexpr uint32_t kMidCode = 128;
    static constexpr uint32_t kTopCode = 255;
    static constexpr uint32_t kAIMode = 1;

    // The caldac manager belongs to the calibration set-up that owns this calibrator too.
    explicit tRefactorDacCalibrator(iCaldacRuntimeManager* caldacs,
                                    uint32_t settleMs = kDefaultSettleMilliseconds)
        : mCaldacs(caldacs), mSettleMilliseconds(settleMs) {}
    tRefactorDacCalibrator(const tRefactorDacCalibrator&) = delete;
    tRefactorDacCalibrator& operator=(const tRefactorDacCalibrator&) = delete;

    // Trims the DAC whose write parameters the caller has set. The code whose reading came
    // closest to the target, 0 when an extreme could not be read. A target the extremes do
    // not bracket, and any reading or target that is not finite, is -200157; from then on
    // the search writes and reads nothing, but every write it would have made still settles.
    // Nothing at all over an error held at the call. The bits are not read: every DAC has
    // codes 0 to 255.
    uint32_t calibrateCaldac(iInputReader& reader, uint32_t readerArgument, uint32_t bits,
                             double target, nQSTAT100::tStatus2& status);
    // The same search for DAC `address` (analog input) on banks 0 .. channels - 1 together,
    // one settle after each round of writes; the codes into codesOut.
    void calibrateCaldacs(uint32_t address, iInputReader& reader, uint32_t bits, double target,
                          uint32_t channels, uint32_t* codesOut, nQSTAT100::tStatus2& status,
                          uint32_t unused = 0);

    // Waits the settle time, whatever the status holds.
    void settle();

    uint32_t getSettleMilliseconds() const { return mSettleMilliseconds; }
    void setSettleMilliseconds(uint32_t ms) { mSettleMilliseconds = ms; }
    iCaldacRuntimeManager* getCaldacManager() const { return mCaldacs; }

  private:
    bool _hasManager(nQSTAT100::tStatus2& status) const;
    void _write(uint32_t code, nQSTAT100::tStatus2& status);
    void _writeBanks(uint32_t address, const uint32_t* codes, uint32_t fill, uint32_t channels,
                     nQSTAT100::tStatus2& status);

    iCaldacRuntimeManager* mCaldacs;
    uint32_t mSettleMilliseconds;
};

}  // namespace nQVELR100

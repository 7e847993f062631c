// The interface of the AI calibration-data retrievers: the coefficients that turn a channel's
// raw codes into volts for an input range.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cfgdb/cfgdbObjects.h"
#include "package/tClassFrame.h"
#include "qmior/tScaledValue.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELX100 {

class iAICalibrationDataRetriever : public virtual nQOBJ100::tObject {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELX100::iAICalibrationDataRetriever";

    ~iAICalibrationDataRetriever() override = default;

    // Reads the device's stored calibration once; the handed reference is released.
    virtual void initialize(nCFGDB::IcfgdbObjectEZPtr device,
                            const nQVELRLP100::tDeviceModelRecord* model,
                            nQSTAT100::tStatus2& status) = 0;
    // Appends the polynomial coefficients of the channel's input for the range, lowest order
    // first. `mode` is 2 with the channel's filter enabled, else 1.
    virtual void getScalingCoefficients(std::vector<double>& coefficients,
                                        const nQVELR100::tScaledRange* range, uint32_t mode,
                                        const std::u16string& physicalChannel,
                                        nQSTAT100::tStatus2& status) = 0;

    // Splits the trailing decimal digits off a physical channel name ("Dev1/ai3" gives 3).
    // Answers 1 with the number when there are digits and at most 9 significant ones, else 0
    // with number 0. The digit count is the number of digits when they carry leading zeros,
    // else 0. A name without a non-digit character fails with -50150 and writes neither out.
    static uint32_t parseTrailingChannelNumber(const std::u16string& name, uint32_t& number,
                                               uint32_t& digitCount, nQSTAT100::tStatus2& status);

    // Written by the AI channel expert before it asks for coefficients: the nominal scaling of
    // the selected range, and 1 when the user gave an offset.
    double nominalGain = 0.0;
    double nominalOffset = 0.0;
    uint32_t userOffsetFlag = 0;
};

}  // namespace nQVELX100

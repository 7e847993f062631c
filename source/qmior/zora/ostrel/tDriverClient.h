// The driver client of the older (ZORA) boards.
#pragma once
#include <cstdint>

#include "qmior/tDriverClientFrame.h"

namespace nQVELR100 {

class tDriverClient final : public tDriverClientFrame {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tDriverClient";
    static constexpr const char* kSourceFile = "qmior/zora/ostrel/tDriverClient";
    static constexpr uint32_t kForeignIdentityLine = 140;
    static constexpr uint32_t kADCResolutionByte = 497;
    // Settling after the images of a Z840 or Z850 are downloaded again, in milliseconds.
    static constexpr uint64_t kEnableSettleMilliseconds = 500;

    tDriverClient() = default;
    ~tDriverClient() override;

    // Nothing on a simulated board. On the Z820, Z822, Z840 and Z850 lines EEPROM byte 497 must
    // hold the ADC resolution, on the others word 0 the product id: else -200020.
    void selfTest(nQSTAT100::tStatus2& status) override;
    // The Z840 and Z850 boards get their AI and AO images again and settle 500 ms first.
    void enable(nQSTAT100::tStatus2& status) override;

  protected:
    const char* _sourceFile() const override { return kSourceFile; }
    tDriverGeneration _generation() const override { return tDriverGeneration::kZORA; }
    const char* _ownManagerClassName() const override {
        return "nQVELR100::tOstrelCalibrationManager";
    }
    std::unique_ptr<iCalibrationTemperatureDataScalar> _makeTemperatureDataScalar() override;
    uint32_t _digitalSensorKind() const override;
    std::unique_ptr<nQCAL100::iCalibrationTemperature> _makeDigitalTemperature(
        const std::string& host, nQSTAT100::tStatus2& status) override;
};

}  // namespace nQVELR100

// The driver client of the newer (Dravik) boards; it also names the device expert that
// programs a board's digital power-up states.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "qexp/iDigitalPowerupStatesAccessor.h"
#include "qmior/iChildDeviceDisabler.h"
#include "qmior/tDriverClientFrame.h"

namespace nQVELR100 {

class tDravikOstrelDriverClient final : public tDriverClientFrame,
                                        public virtual nQEXP200::iDigitalPowerupStatesAccessor {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tDravikOstrelDriverClient";
    static constexpr const char* kSourceFile = "qmior/dravik/ostrel/tDravikOstrelDriverClient";
    static constexpr uint32_t kForeignIdentityLine = 171;
    static constexpr uint32_t kClassNameStorageLine = 262;
    static constexpr const char* kPowerupDeviceExpertClassName =
        "nQPDX000::tProgPowerupDeviceExpert";

    tDravikOstrelDriverClient() = default;
    // The child-device disabler goes before the handle it uses.
    ~tDravikOstrelDriverClient() override;

    // Nothing on a simulated board. Writes identity word 0 into the EEPROM primitive's image
    // (never the part), disables the child devices, then reads the word back between driver
    // controls 5 and 12 and 13 and 6; the children are enabled again whatever happened. A word
    // other than the low half of the product id is -200020.
    void selfTest(nQSTAT100::tStatus2& status) override;

    // nQEXP200::iDigitalPowerupStatesAccessor: "nQPDX000::tProgPowerupDeviceExpert" on a board
    // whose power-up capability is 1, 2 or 3; else the name is left as it was.
    void getPowerupDeviceExpertClassName(std::string& className,
                                         nQSTAT100::tStatus2& status) override;

    iChildDeviceDisabler* getChildDeviceDisabler() const { return mDisabler.get(); }

  protected:
    const char* _sourceFile() const override { return kSourceFile; }
    tDriverGeneration _generation() const override { return tDriverGeneration::kDravik; }
    const char* _ownManagerClassName() const override {
        return "nQVELR100::tDravikCalibrationManager";
    }
    std::unique_ptr<iCalibrationTemperatureDataScalar> _makeTemperatureDataScalar() override;
    uint32_t _digitalSensorKind() const override;
    std::unique_ptr<nQCAL100::iCalibrationTemperature> _makeDigitalTemperature(
        const std::string& host, nQSTAT100::tStatus2& status) override;
    nQOBJ100::tObject* _queryOwnInterface(const nQOBJ100::tClass& requested,
                                          bool& answered) override;

  private:
    bool _offersPowerupStates() const;
    void _makeDisabler(nQSTAT100::tStatus2& status);

    std::unique_ptr<iChildDeviceDisabler> mDisabler;
};

}  // namespace nQVELR100

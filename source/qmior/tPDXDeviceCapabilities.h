// What the static digital lines of one board can do, told to the programmable power-up device
// expert library: its power-up states, product id, counter width and auxiliary value.
#pragma once
#include <cstdint>
#include <string>

#include "package/tClassFrame.h"
#include "qmior/tInitializationState.h"
#include "qpdx/tBaseDeviceCapabilities.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

// What a board's model record tells the power-up library.
struct tPowerupFields {
    uint32_t powerupStatesFlag = 0;
    uint32_t secondPowerupFlag = 1;
    uint32_t counterWidth = 0;  // bits
    double auxiliaryValue = 0.0;
};
// From the static-DIO power-up capability (0 or 4: no states; 1: states only; 2 or 3: both;
// any other, or no static-DIO record: as constructed), the counter terminals and the
// auxiliary record's third entry.
tPowerupFields readPowerupFields(const nQVELRLP100::tDeviceModelRecord& model);

class tPDXDeviceCapabilities : public nQPDX000::tBaseDeviceCapabilities {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kSourceFile = "source/qmior/tPDXDeviceCapabilities";

    tPDXDeviceCapabilities();
    ~tPDXDeviceCapabilities() override;

    // Slot 1. The base's initialize, then the product id through a hardware configuration over
    // the device's storage, and the flags of the board's model record. Runs once; a second call
    // is refused with -50150. The device object's reference is released on every path.
    void initialize(nQEXP200::iTaskFacade* facade, nCFGDB::IcfgdbObjectEZPtr device,
                    nQSTAT100::tStatus2& status) override;

    // Answers of the fields; before a successful initialize -50004 and 0.
    uint32_t getSecondPowerupFlag(nQSTAT100::tStatus2& status) override;  // 9
    uint32_t zeroQuery12(nQSTAT100::tStatus2& status) override;
    uint32_t getPowerupStatesFlag(nQSTAT100::tStatus2& status) override;  // 19
    uint32_t oneQuery20(nQSTAT100::tStatus2& status) override;
    uint32_t getProductId(nQSTAT100::tStatus2& status) override;     // 23
    uint32_t getCounterWidth(nQSTAT100::tStatus2& status) override;  // 24
    double getAuxiliaryValue(nQSTAT100::tStatus2& status) override;  // 25

    // Slots 13 to 18: not offered by these boards. -50256 unless the status holds an error; the
    // value is answered in any case.
    uint32_t unsupportedU32Query13(nQSTAT100::tStatus2& status) override;
    uint32_t unsupportedU32Query14(nQSTAT100::tStatus2& status) override;
    const std::string& unsupportedTextQuery15(nQSTAT100::tStatus2& status) override;
    double unsupportedF64Query16(nQSTAT100::tStatus2& status) override;
    double unsupportedF64Query17(nQSTAT100::tStatus2& status) override;
    double unsupportedF64Query18(nQSTAT100::tStatus2& status) override;

  private:
    void _initialize(nQEXP200::iTaskFacade* facade, const nCFGDB::IcfgdbObjectEZPtr& device,
                     nQSTAT100::tStatus2& status);
    template <class T>
    T _answer(T field, nQSTAT100::tStatus2& status, uint32_t line) const;
    template <class T>
    T _unsupported(T answer, nQSTAT100::tStatus2& status, uint32_t line) const;

    tPowerupFields mFields;
    uint32_t mProductId = 0;
    nQVELX100::tInitializationState mInit;
};

}  // namespace nQVELR100

// What the driver clients of both generations share: the device's service object that the
// framework makes by class name. It identifies the board, resets, disables and enables it,
// hands out the device's calibration manager, calibration temperature, network version and
// device attributes; each generation adds its self-test and what else differs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "package/tClassFrame.h"
#include "qexp/iCalibrationManagerBroker.h"
#include "qexp/iCalibrationTemperature.h"
#include "qmior/cal/iCalibrationTemperatureDataScalar.h"
#include "qmior/cal/managers/tMIOEEPROMRuntimeManager.h"
#include "qmior/tAttributeReflector.h"
#include "qmior/tBrokeredPtr.h"
#include "qmior/tNetworkVersion.h"
#include "qobj/tGUID.h"
#include "qrtl/iDriverClient.h"
#include "qrtl/iDriverClientCompatibilityAdapter.h"
#include "qrtl/iDriverHandle.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

inline constexpr int32_t kErrForeignIdentity = -200020;

// EEPROM control 264 {u32 address 0, u32 count 2, the value's two bytes, little-endian}.
void writeIdentityWord(tMIOEEPROMRuntimeManager& storage, uint16_t value,
                       nQSTAT100::tStatus2& status);
// EEPROM control 265 {u32 address 0, u32 count 2}: the two bytes as a little-endian u16.
void readIdentityWord(tMIOEEPROMRuntimeManager& storage, uint16_t& value,
                      nQSTAT100::tStatus2& status);

class tDriverClientFrame : public virtual nQRTL120::iDriverClient,
                           public virtual nQRTL100::iDriverClientCompatibilityAdapter,
                           public virtual nQCAL100::iCalibrationManagerBroker {
    QVELRU_CLASS_FRAME()
  public:
    // Lines of the reports, in the generation's source unit.
    static constexpr uint32_t kNoHandleLine = 61;
    static constexpr uint32_t kStorageLine = 75;

    // The owned objects go in an order in which nothing is used after it went: the calibration
    // temperature and manager first (they hold clones of the handle, and the temperature
    // watches the scalar), then the scalar, then the handle.
    ~tDriverClientFrame() override;

    // nQRTL120::iDriverClient: a clone of the handle, the simulation flag (19), the product id
    // (11) and its model (-223747 when none; the services then work without a model), and the
    // generation's temperature data scalar.
    void initialize(nQRTL120::iDriverHandle& handle, nQSTAT100::tStatus2& status) override;
    void reset(nQSTAT100::tStatus2& status) override;  // driver control 1
    // The client for its interfaces, the cached calibration temperature (made on the first
    // request), the generation's network version and the device attributes (initialized on
    // the first request); null for anything else.
    nQOBJ100::tObject* queryInterface(const nQOBJ100::tClass& requested,
                                      nQSTAT100::tStatus2& status) override;

    // nQRTL100::iDriverClientCompatibilityAdapter.
    void disable(nQSTAT100::tStatus2& status) override;  // driver control 2
    void enable(nQSTAT100::tStatus2& status) override;   // driver control 3

    // nQCAL100::iCalibrationManagerBroker: made on the first request and kept, also when its
    // initialize failed: the simulated manager for a simulated board, the manager the model
    // names (by class name) on this machine, else the remoting manager, which is told that
    // name. Only a manager that could not be made answers null, and is tried again.
    nQCAL100::iCalibrationManager* getCalibrationManager(nQSTAT100::tStatus2& status) override;
    void releaseCalibrationManager() override;

    const nQVELRLP100::tDeviceModelRecord* getModel() const { return mModel; }
    const nQOBJ100::tGUID& getDeviceGUID() const { return mDevice; }
    int32_t getSimulated() const { return mSimulated; }
    bool holdsDriverHandle() const { return mHandle != nullptr; }
    iCalibrationTemperatureDataScalar* getTemperatureDataScalar() const { return mScalar.get(); }

  protected:
    tDriverClientFrame() = default;

    // The generation's own.
    virtual const char* _sourceFile() const = 0;
    virtual tDriverGeneration _generation() const = 0;
    // The class of the board's own calibration manager when the model names none.
    virtual const char* _ownManagerClassName() const = 0;
    virtual std::unique_ptr<iCalibrationTemperatureDataScalar> _makeTemperatureDataScalar() = 0;
    // The sensor kind the generation reads digitally (DS1620 or AD7814), and that sensor.
    virtual uint32_t _digitalSensorKind() const = 0;
    virtual std::unique_ptr<nQCAL100::iCalibrationTemperature> _makeDigitalTemperature(
        const std::string& host, nQSTAT100::tStatus2& status) = 0;
    // A class the generation answers before the calibration temperature; null by default.
    virtual nQOBJ100::tObject* _queryOwnInterface(const nQOBJ100::tClass& requested,
                                                  bool& answered);

    // -50004 before a successful initialize gave a handle.
    bool _checkHandle(nQSTAT100::tStatus2& status) const;
    // The storage attached to the board and opened.
    void _openStorage(tMIOEEPROMRuntimeManager& storage, nQSTAT100::tStatus2& status);
    nQRTL120::iDriverHandle* _handle() const { return mHandle.get(); }
    std::string _hostName(nQSTAT100::tStatus2& status) const;

  private:
    nQCAL100::iCalibrationTemperature* _calibrationTemperature(nQSTAT100::tStatus2& status);

    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // table data, never freed
    nQOBJ100::tGUID mDevice;
    std::unique_ptr<nQRTL120::iDriverHandle> mHandle;
    std::unique_ptr<iCalibrationTemperatureDataScalar> mScalar;
    nQVELX100::tBrokeredPtr<nQCAL110::iCalibrationManager> mManager;
    std::unique_ptr<nQCAL100::iCalibrationTemperature> mTemperature;
    int32_t mSimulated = 0;
    tAttributeReflector mReflector;
    uint32_t mReflectorInitialized = 0;
};

}  // namespace nQVELR100

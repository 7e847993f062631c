// The calibration storage over a board's EEPROM: the EEPROM primitive in a runtime of its own,
// driven by numbered primitive controls.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "package/tClassFrame.h"
#include "qexp/iCalibrationStorage.h"
#include "qmior/cal/managers/tCalibrationRuntime.h"
#include "qmior/eeprom/tEEPROMSettings.h"
#include "qobj/tGUID.h"
#include "qrtl/iControlParameterBlock.h"
#include "qrtl/iDriverHandle.h"
#include "qrtl/tEnvironmentID.h"

namespace nQVELRLP100 {
struct tDeviceModelRecord;
}

namespace nQVELR100 {

class tMIOEEPROMRuntimeManager : public virtual nQCAL110::iCalibrationStorage {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tMIOEEPROMRuntimeManager";
    static constexpr const char* kSourceFile = "qmior/cal/managers/tMIOEEPROMRuntimeManager";
    // Lines of the reports.
    static constexpr uint32_t kNullHandleLine = 67;
    static constexpr uint32_t kUnknownProductLine = 96;
    static constexpr uint32_t kNotAttachedLine = 131;
    static constexpr uint32_t kNoEEPROMRecordLine = 138;
    static constexpr uint32_t kStringTooLongLine = 263;
    static constexpr uint32_t kNoRuntimeLine = 402;
    static constexpr uint32_t kBlockTooLargeLine = 411;
    static constexpr uint32_t kBlockStorageLine = 418;
    static constexpr uint32_t kBlockOverrunLine = 425;
    static constexpr uint32_t kShortAnswerLine = 433;
    static constexpr uint32_t kNoDestinationLine = 440;
    static constexpr uint32_t kReserved12Line = 474;
    static constexpr uint32_t kReserved13Line = 483;
    static constexpr uint32_t kReserved14Line = 492;
    static constexpr uint32_t kReserved15Line = 501;
    static constexpr uint32_t kReserved5Line = 506;

    static constexpr uint32_t kSelfCalibrationArea = 14693;
    static constexpr uint32_t kExternalCalibrationArea = 14694;
    static constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;
    static constexpr uint32_t kNoValue = 0xFFFFFFFF;  // readValue285 with an error
    // A string field holds at most this many UTF-16 units.
    static constexpr uint32_t kStringFieldUnits = 5;

    tMIOEEPROMRuntimeManager();
    tMIOEEPROMRuntimeManager(const tMIOEEPROMRuntimeManager&) = delete;
    tMIOEEPROMRuntimeManager& operator=(const tMIOEEPROMRuntimeManager&) = delete;
    // Closes under a status that is dropped, then deletes the driver-handle clone.
    ~tMIOEEPROMRuntimeManager() override;

    // nQCAL110::iCalibrationStorage. Every control-sending operation needs an open storage:
    // without a runtime it reports -50004 and answers as on an error.
    void open(nQSTAT100::tStatus2& status) override;
    void close(nQSTAT100::tStatus2& status) override;
    void setArea(uint32_t area, nQSTAT100::tStatus2& status) override;          // 255
    uint32_t getArea(nQSTAT100::tStatus2& status) override;                     // 256
    uint32_t reserved5(nQSTAT100::tStatus2& status) override;                   // -50150
    void beginRead(nQSTAT100::tStatus2& status) override;                       // 260
    void beginWrite(nQSTAT100::tStatus2& status) override;                      // 261
    void endAccess(nQSTAT100::tStatus2& status) override;                       // 262
    void commitWrites(nQSTAT100::tStatus2& status) override;                    // 268
    void sendControl269(nQSTAT100::tStatus2& status) override;                  // 269
    void restore(nQSTAT100::tStatus2& status) override;                         // 270
    void reserved12(uint64_t, uint64_t, nQSTAT100::tStatus2& status) override;  // -50003
    void reserved13(uint64_t, uint64_t, nQSTAT100::tStatus2& status) override;
    void reserved14(uint64_t, uint64_t, nQSTAT100::tStatus2& status) override;
    void reserved15(uint64_t, uint64_t, nQSTAT100::tStatus2& status) override;

    // Own operations, in slot order (open, close and commitWrites are those above).
    // Takes a clone of the handle (a second attach deletes the earlier one), then the device's
    // simulation flag (19), product id (11) and model. A null handle is -50150 and nothing
    // else; a product no model has is -223747.
    virtual void attach(nQRTL120::iDriverHandle* handle, nQSTAT100::tStatus2& status);
    // 280 and 281: the units and the terminating zero, cut after 5 units.
    virtual void writeStringField(uint32_t field, std::u16string value,
                                  nQSTAT100::tStatus2& status);
    virtual void writeStringField2(uint32_t field, std::u16string value,
                                   nQSTAT100::tStatus2& status);
    // 282 and 283: maxUnits + 2 units, the units read up to and including the first zero,
    // then zero units. Empty on an error.
    virtual std::u16string readStringField(uint32_t field, uint32_t maxUnits,
                                           nQSTAT100::tStatus2& status);
    virtual std::u16string readStringField2(uint32_t field, uint32_t maxUnits,
                                            nQSTAT100::tStatus2& status);
    // 285's answer; 0xFFFFFFFF on an error.
    virtual uint32_t readValue285(nQSTAT100::tStatus2& status);

    // 259: the first n bytes of the primitive's image.
    void readImage(uint8_t* destination, uint32_t n, nQSTAT100::tStatus2& status);

    // One EEPROM primitive control through the storage's runtime, while the status is clean;
    // -50004 without a runtime. Null blocks stand for none.
    void sendControl(uint32_t code, nQRTL100::iControlParameterBlock* input,
                     nQRTL100::iControlParameterBlock* output, nQSTAT100::tStatus2& status);

    bool holdsRuntime() const { return mRuntime.holdsRuntime(); }
    bool isOpen() const { return mOpen != 0; }
    bool isAttached() const { return mModel != nullptr; }
    const nQOBJ100::tGUID& getDeviceGUID() const { return mDevice; }
    const std::string& getHostName() const { return mHost; }
    uint32_t getProductID() const { return mProductID; }
    int32_t getSimulated() const { return mSimulated; }
    const nQVELRLP100::tDeviceModelRecord* getDeviceModel() const { return mModel; }
    uint32_t getPrimitiveID() const { return mPrimitiveID; }

  private:
    void _writeString(uint32_t code, uint32_t field, const std::u16string& value,
                      nQSTAT100::tStatus2& status);
    std::u16string _readString(uint32_t code, uint32_t field, uint32_t maxUnits,
                               nQSTAT100::tStatus2& status);
    void _runtimeControl(uint32_t code, nQSTAT100::tStatus2& status);

    nQOBJ100::tGUID mDevice;
    std::string mHost;
    uint32_t mProductID = 0;
    tCalibrationRuntime mRuntime;
    uint32_t mPrimitiveID = kNoPrimitiveID;
    tEEPROMSettings mSettings;
    nQRTL100::tEnvironmentID mEnvironment;
    uint32_t mOpen = 0;
    std::unique_ptr<nQRTL120::iDriverHandle> mHandle;
    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;  // table data, never freed
    int32_t mSimulated = 1;
};

}  // namespace nQVELR100

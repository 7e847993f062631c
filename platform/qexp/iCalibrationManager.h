// The framework's calibration manager of one device, and its newer form that is initialized
// with the device's driver handle. The plug-in implements them.
#pragma once
#include <cstdint>

#include "qexp/tCaseInsensitiveBasicString.h"
#include "qobj/tClass.h"
#include "qobj/tObject.h"
#include "qrtl/iDriverHandle.h"
#include "qstat/tStatus2.h"

namespace nQCAL100 {

// A calibration date: 16 bytes.
struct tCalibrationDate {
    uint64_t fraction = 0;         // of a second
    int64_t secondsSince1904 = 0;  // since 1904-01-01 00:00 UTC
};

class iCalibrationManager : public virtual nQOBJ100::tObject {
  public:
    using tString = nQSTR100::tCaseInsensitiveBasicString<char16_t>;
    // Which calibration getCalibrationDate and getCalibrationTemperature report.
    static constexpr uint32_t kSelfCalibration = 0;
    static constexpr uint32_t kExternalCalibration = 1;

    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

    // Slots in order.
    virtual void openSession(const tString& password, uint32_t& token,
                             nQSTAT100::tStatus2& status) = 0;
    // Action 0 keeps the session's results, others drop them; the token is 0 afterwards.
    virtual void closeSession(uint32_t action, uint32_t& token, nQSTAT100::tStatus2& status) = 0;
    virtual tCalibrationDate getCalibrationDate(uint32_t which, nQSTAT100::tStatus2& status) = 0;
    // Degrees Celsius.
    virtual double getCalibrationTemperature(uint32_t which, nQSTAT100::tStatus2& status) = 0;
    virtual void changePassword(const tString& current, const tString& next,
                                nQSTAT100::tStatus2& status) = 0;
    virtual tString getInfoString(nQSTAT100::tStatus2& status) = 0;
    virtual void setInfoString(const tString& info, nQSTAT100::tStatus2& status) = 0;
    virtual uint32_t getInfoStringMaxLength(nQSTAT100::tStatus2& status) = 0;
    virtual bool isSelfCalibrationSupported(nQSTAT100::tStatus2& status) = 0;
    virtual void selfCalibrate(nQSTAT100::tStatus2& status) = 0;
    virtual uint32_t getCalibrationRecordValue(nQSTAT100::tStatus2& status) = 0;
    virtual void restoreCalibration(nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQCAL100

namespace nQCAL110 {

class iCalibrationManager : public virtual nQCAL100::iCalibrationManager {
  public:
    static nQOBJ100::tClassIDWord kClassIDWord;
    void* ___CPPKRLDynamicCast(const void* classID) override;
    static const nQOBJ100::tClass& getInterfaceClass();

    virtual void initialize(nQRTL120::iDriverHandle& device, nQSTAT100::tStatus2& status) = 0;
    // The object's tObject part when it offers the interface, else null.
    virtual nQOBJ100::tObject* queryInterface(const nQOBJ100::tClass& interfaceClass,
                                              nQSTAT100::tStatus2& status) = 0;

  protected:
    const void* _getClassIDWord() const override { return &kClassIDWord; }
};

}  // namespace nQCAL110

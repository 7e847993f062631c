// A calibration manager for tests of what reaches a manager only by class name: registered
// while a tScriptedManagerRegistration lives, it journals every call (also when made in a
// runtime on another machine), answers what the script says and fails an operation with the
// scripted code. A model record naming it (or any other manager) stands in for a board.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qexp/iCalibrationManager.h"
#include "qmiorlp/tDeviceModelRecord.h"
#include "qobj/tClass.h"
#include "qobj/tGUID.h"

namespace nQVELRU_TEST {

class tScriptedCalibrationManager : public virtual nQCAL110::iCalibrationManager {
    QOBJ_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "test::tScriptedCalibrationManager";

    struct tScript {
        nQCAL100::tCalibrationDate date{};
        double temperature = 0.0;
        std::u16string info;
        uint32_t infoMaxLength = 0;
        bool selfCalibrationSupported = false;
        uint32_t recordValue = 0;
        // Operation name ("initialize", "selfCalibrate", ...) -> the error it reports.
        std::map<std::string, int32_t> failures;
    };
    struct tJournal {
        std::vector<std::string> calls;  // "getCalibrationDate 1", "setInfoString abc", ...
        nQOBJ100::tGUID device;          // what initialize's handle named
        std::string host;
        int64_t live = 0;
    };
    static tScript& script();
    // A script with an answer for every operation: a date with both halves of each field set,
    // 23.25 degrees, "Lab 4" of at most 5 units, self-calibration supported, record value 12.
    static tScript everyAnswer();
    static tJournal& journal();

    tScriptedCalibrationManager();
    ~tScriptedCalibrationManager() override;

    void openSession(const tString&, uint32_t&, nQSTAT100::tStatus2& status) override;
    void closeSession(uint32_t, uint32_t&, nQSTAT100::tStatus2& status) override;
    nQCAL100::tCalibrationDate getCalibrationDate(uint32_t which,
                                                  nQSTAT100::tStatus2& status) override;
    double getCalibrationTemperature(uint32_t which, nQSTAT100::tStatus2& status) override;
    void changePassword(const tString&, const tString&, nQSTAT100::tStatus2& status) override;
    tString getInfoString(nQSTAT100::tStatus2& status) override;
    void setInfoString(const tString& info, nQSTAT100::tStatus2& status) override;
    uint32_t getInfoStringMaxLength(nQSTAT100::tStatus2& status) override;
    bool isSelfCalibrationSupported(nQSTAT100::tStatus2& status) override;
    void selfCalibrate(nQSTAT100::tStatus2& status) override;
    uint32_t getCalibrationRecordValue(nQSTAT100::tStatus2& status) override;
    void restoreCalibration(nQSTAT100::tStatus2& status) override;
    void initialize(nQRTL120::iDriverHandle& device, nQSTAT100::tStatus2& status) override;
    nQOBJ100::tObject* queryInterface(const nQOBJ100::tClass&, nQSTAT100::tStatus2&) override {
        return nullptr;
    }

  private:
    // Journals the call; false (with the scripted code) when it is to fail.
    static bool _call(const std::string& name, const std::string& argument,
                      nQSTAT100::tStatus2& status);
};

// The manager's registration, with the script and journal reset.
class tScriptedManagerRegistration {
  public:
    tScriptedManagerRegistration();
    ~tScriptedManagerRegistration();
    tScriptedManagerRegistration(const tScriptedManagerRegistration&) = delete;
    tScriptedManagerRegistration& operator=(const tScriptedManagerRegistration&) = delete;

  private:
    nQOBJ100::tClassImplementation mRegistration;
};

// A copy of a table board whose calibration record names another manager, found by the
// model search before the table's while this lives.
class tModelNamingManager {
  public:
    tModelNamingManager(const nQVELRLP100::tDeviceModelRecord& board, const char* managerClass);
    ~tModelNamingManager();
    tModelNamingManager(const tModelNamingManager&) = delete;
    tModelNamingManager& operator=(const tModelNamingManager&) = delete;

    const nQVELRLP100::tDeviceModelRecord& record() const { return mRecord; }

  private:
    nQVELRLP100::tModelCalibrationRecord mCalibration;
    nQVELRLP100::tDeviceModelRecord mRecord;
    const nQVELRLP100::tDeviceModelRecord* mRecords[1];
};

}  // namespace nQVELRU_TEST

// The runtime of a calibration runtime manager: the runtime and change list it owns, and the
// opening and closing sequences every such manager runs.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "qmior/primitiveTypeNames.h"
#include "qmior/runtimeOwners.h"
#include "qmior/status.h"
#include "qobj/tGUID.h"
#include "qrtl/iPrimitiveSettings.h"
#include "qrtl/iRuntime.h"
#include "qrtl/tControlOperation.h"
#include "qrtl/tEnvironmentID.h"
#include "qrtl/tGeneralIdentifier.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

// A part's identifier (device GUID, the type's name, 0); false with -50352 when its name could
// not be stored.
bool identifyPart(nQRTL100::tGeneralIdentifier& identifier, const nQOBJ100::tGUID& device,
                  tPrimitiveType type, nQSTAT100::tStatus2& status);
// The environment of a board's calibration parts: {kind 2 (kernel), number 0}.
bool makeDeviceEnvironment(nQRTL100::tEnvironmentID& environment, nQSTAT100::tStatus2& status);
// What a runtime manager's constructor keeps: a copy of the host name (-50352 at the manager's
// source and line when it cannot be stored) and the device environment.
bool keepHostAndEnvironment(const std::string& host, std::string& hostField,
                            nQRTL100::tEnvironmentID& environment, const char* sourceFile,
                            uint32_t line, nQSTAT100::tStatus2& status);
// The identifier of a part, (device, type name, number), given to `target`; false with the
// failure in the status (-50352 where the name found no storage).
bool assignPartIdentifier(nQRTL100::tGeneralIdentifier& target, const nQOBJ100::tGUID& device,
                          std::string_view typeName, int32_t number, nQSTAT100::tStatus2& status);

class tCalibrationRuntime {
  public:
    tCalibrationRuntime() = default;
    tCalibrationRuntime(const tCalibrationRuntime&) = delete;
    tCalibrationRuntime& operator=(const tCalibrationRuntime&) = delete;
    // Whatever is still held ends, its outcome dropped.
    ~tCalibrationRuntime() = default;

    bool holdsRuntime() const { return mRuntime != nullptr; }
    bool holdsChangeList() const { return mChangeList != nullptr; }
    nQRTL110::iRuntime* runtime() const { return mRuntime.get(); }
    nQRTL100::iRuntimeSpecificationChangeList* changeList() const { return mChangeList.get(); }

    // Opening, first step: the runtime of the host and a change list. False on an error, with
    // what was made still held.
    bool create(const std::string& host, nQSTAT100::tStatus2& status);
    // Per part, once its settings carry their identifier: an id, stored in the settings, and
    // the part added under the supervisor. Answers the id; 0xFFFFFFFF when none was had.
    uint32_t addPart(nQRTL100::iPrimitiveSettings& settings, const char* supervisorClassName,
                     const nQRTL100::tEnvironmentID& environment, nQSTAT100::tStatus2& status);
    // Opening, last step: apply the changes, clear the list, reserve, commit.
    void start(nQSTAT100::tStatus2& status);

    // A control to a part; nothing with an error in the status or without a runtime.
    void control(const nQRTL100::tControlOperation& operation,
                 nQRTL100::iControlParameterBlock* input, nQRTL100::iControlParameterBlock* output,
                 nQSTAT100::tStatus2& status);
    // A control whose input is these u32 words and that answers nothing; a block that cannot
    // be had is reported at the manager's source and line.
    void controlWithWords(const nQRTL100::tControlOperation& operation,
                          std::initializer_list<uint32_t> words, const char* sourceFile,
                          uint32_t line, nQSTAT100::tStatus2& status);

    // Closing by the runtime's state (asked under a scratch status that is dropped): 1 releases
    // the ids; 2 or 0xFFFFFFFF unreserves and releases; 4 uncommits, unreserves and releases;
    // other states none of these. Then the runtime and the change list end. Each step runs
    // under a status of its own merged into the caller's, the first error winning, whatever
    // the caller's status holds. Without a runtime only a change list still held ends.
    void close(std::span<const uint32_t> primitiveIDs, nQSTAT100::tStatus2& status);

    // Where a manager reports the code of a closing step afresh, with its own file and line,
    // instead of the step's own report.
    struct tClosingReports {
        const char* sourceFile;
        uint32_t uncommitLine;
        uint32_t unreserveLine;
        uint32_t destroyRuntimeLine;
    };
    void close(std::span<const uint32_t> primitiveIDs, nQSTAT100::tStatus2& status,
               const tClosingReports& reports);
    // Closing by the same states, for a manager that reports the failures of uncommit,
    // unreserve and destroyRuntime with its own code and line; the releases and the end of
    // the change list run under the caller's status, so an error it already holds skips the
    // releases (the runtime's end frees its ids). Nothing without a runtime.
    void closeReporting(std::span<const uint32_t> primitiveIDs, const tClosingReports& reports,
                        nQSTAT100::tStatus2& status);

  private:
    struct tClosingSteps {
        bool uncommit = false;
        bool unreserve = false;
        bool release = false;
    };
    // The steps the runtime's state calls for, asked under a status that is dropped.
    tClosingSteps _closingSteps() const;
    void _close(std::span<const uint32_t> primitiveIDs, nQSTAT100::tStatus2& status,
                const tClosingReports* reports);

    tRuntimeOwner mRuntime;
    tChangeListOwner mChangeList;
};

}  // namespace nQVELR100

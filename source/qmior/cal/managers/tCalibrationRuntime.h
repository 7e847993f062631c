// The runtime of a calibration runtime manager: the runtime and change list it owns, and the
// opening and closing sequences every such manager runs.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "qrtl/iPrimitiveSettings.h"
#include "qrtl/iRuntime.h"
#include "qrtl/tControlOperation.h"
#include "qrtl/tEnvironmentID.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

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

    // Closing by the runtime's state (asked under a scratch status that is dropped): 1 releases
    // the ids; 2 or 0xFFFFFFFF unreserves and releases; 4 uncommits, unreserves and releases;
    // other states none of these. Then the runtime and the change list end. Each step runs
    // under a status of its own merged into the caller's, the first error winning, whatever
    // the caller's status holds. Without a runtime only a change list still held ends.
    void close(std::span<const uint32_t> primitiveIDs, nQSTAT100::tStatus2& status);

  private:
    struct tRuntimeDeleter {
        void operator()(nQRTL110::iRuntime* runtime) const;
    };
    struct tChangeListDeleter {
        void operator()(nQRTL100::iRuntimeSpecificationChangeList* list) const;
    };

    std::unique_ptr<nQRTL110::iRuntime, tRuntimeDeleter> mRuntime;
    std::unique_ptr<nQRTL100::iRuntimeSpecificationChangeList, tChangeListDeleter> mChangeList;
};

}  // namespace nQVELR100

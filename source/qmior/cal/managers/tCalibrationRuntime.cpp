/*
 * Owns a runtime and its change list and carries them through create, addPart for each part,
 * start, control and close. The opening steps stop at the first error and undo nothing; close
 * instead asks the runtime which state it reached and reverses just that much. Closing steps each
 * get a fresh status, so one failure does not keep the later ones from running.
 */
#include "qmior/cal/managers/tCalibrationRuntime.h"

#include "qmior/status.h"

namespace nQVELR100 {

namespace {

constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;
constexpr uint32_t kStateCreated = 1;
constexpr uint32_t kStateReserved = 2;
constexpr uint32_t kStateCommitted = 4;
// Treated like the reserved state when closing: unreserve and release are attempted, uncommit is
// not.
constexpr uint32_t kStateUnknown = 0xFFFFFFFF;

// Runs one closing step under a fresh status merged into the caller's.
template <class tStep>
void closingStep(nQSTAT100::tStatus2& status, tStep step) {
    nQSTAT100::tStatus2 own;
    step(own);
    mergeStatus(status, own);
}

}  // namespace

// Serves a runtime still held when its owner is reset or destroyed, where no caller's status is at
// hand to take the outcome.
void tCalibrationRuntime::tRuntimeDeleter::operator()(nQRTL110::iRuntime* runtime) const {
    nQSTAT100::tStatus2 dropped;
    nQRTL110::tRuntimeFactory::destroyRuntime(runtime, dropped);
}

void tCalibrationRuntime::tChangeListDeleter::operator()(
    nQRTL100::iRuntimeSpecificationChangeList* list) const {
    nQSTAT100::tStatus2 dropped;
    nQRTL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(list, dropped);
}

bool tCalibrationRuntime::create(const std::string& host, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    // Stored before the status is checked, so a runtime handed back along with an error is still
    // owned and gets destroyed.
    mRuntime.reset(nQRTL110::tRuntimeFactory::createRuntime(host, status));
    if (status.code < 0) return false;
    mChangeList.reset(nQRTL100::tRuntimeSpecificationChangeListFactory::createChangeList(status));
    return status.code >= 0;
}

uint32_t tCalibrationRuntime::addPart(nQRTL100::iPrimitiveSettings& settings,
                                      const char* supervisorClassName,
                                      const nQRTL100::tEnvironmentID& environment,
                                      nQSTAT100::tStatus2& status) {
    if (status.code < 0 || !mRuntime || !mChangeList) return kNoPrimitiveID;
    const uint32_t id = mRuntime->allocatePrimitiveID(status);
    if (status.code < 0) return kNoPrimitiveID;
    // The id goes into the settings before they are added to the change list, which is what start
    // later applies.
    settings.setRuntimePrimitiveID(id, status);
    mChangeList->addPrimitive(settings, supervisorClassName, environment, status);
    // Answered even when the two calls above failed, because the id is already allocated and the
    // caller needs it to have close release it.
    return id;
}

void tCalibrationRuntime::start(nQSTAT100::tStatus2& status) {
    if (status.code < 0 || !mRuntime || !mChangeList) return;
    mRuntime->applyChanges(*mChangeList, status);
    if (status.code < 0) return;
    // Emptied once applied, so that a further start does not apply the same parts again.
    mChangeList->clear(status);
    if (status.code < 0) return;
    mRuntime->reserve(status);
    if (status.code < 0) return;
    mRuntime->commit(status);
}

void tCalibrationRuntime::control(const nQRTL100::tControlOperation& operation,
                                  nQRTL100::iControlParameterBlock* input,
                                  nQRTL100::iControlParameterBlock* output,
                                  nQSTAT100::tStatus2& status) {
    if (status.code < 0 || !mRuntime) return;
    mRuntime->control(operation, input, output, status);
}

void tCalibrationRuntime::close(std::span<const uint32_t> primitiveIDs,
                                nQSTAT100::tStatus2& status) {
    if (mRuntime) {
        nQSTAT100::tStatus2 scratch;
        const uint32_t state = mRuntime->getState(scratch);
        // The flags build on each other: state 4 sets all three, state 2 sets unreserve and
        // release, and state 1 sets release alone. Teardown thus runs in the reverse order of
        // start.
        const bool uncommit = state == kStateCommitted;
        const bool unreserve = uncommit || state == kStateReserved || state == kStateUnknown;
        const bool release = unreserve || state == kStateCreated;
        if (uncommit) closingStep(status, [&](auto& own) { mRuntime->uncommit(own); });
        if (unreserve) closingStep(status, [&](auto& own) { mRuntime->unreserve(own); });
        if (release)
            for (uint32_t id : primitiveIDs)
                if (id != kNoPrimitiveID)
                    closingStep(status, [&](auto& own) { mRuntime->releasePrimitiveID(id, own); });
        closingStep(status, [&](auto& own) {
            // Ownership is given up before the explicit destroy, so the deleter does not destroy
            // the runtime a second time and the outcome reaches the caller.
            nQRTL110::iRuntime* runtime = mRuntime.release();
            nQRTL110::tRuntimeFactory::destroyRuntime(runtime, own);
        });
    }
    // Outside the runtime's block, since a list can be held without a runtime.
    if (mChangeList)
        closingStep(status, [&](auto& own) {
            nQRTL100::iRuntimeSpecificationChangeList* list = mChangeList.release();
            nQRTL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(list, own);
        });
}

}  // namespace nQVELR100

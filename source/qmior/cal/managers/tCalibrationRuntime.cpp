#include "qmior/cal/managers/tCalibrationRuntime.h"

#include <new>

#include "qmior/driverControlBlocks.h"
#include "qmior/status.h"

namespace nQVELR100 {

namespace {

constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;
constexpr uint32_t kStateCreated = 1;
constexpr uint32_t kStateReserved = 2;
constexpr uint32_t kStateCommitted = 4;
constexpr uint32_t kStateUnknown = 0xFFFFFFFF;

// Runs one closing step under a fresh status merged into the caller's: as the step reported
// it, or afresh at the line given.
template <class tStep>
void closingStep(nQSTAT100::tStatus2& status, tStep step, const char* sourceFile = nullptr,
                 uint32_t line = 0) {
    if (sourceFile == nullptr) return separateStep(status, step);
    nQSTAT100::tStatus2 own;
    step(own);
    if (own.code < 0)
        setError(status, own.code, sourceFile, line);
    else if (own.code > 0)
        setWarning(status, own.code, sourceFile, line);
}

}  // namespace

bool assignPartIdentifier(nQRTL100::tGeneralIdentifier& target, const nQOBJ100::tGUID& device,
                          std::string_view typeName, int32_t number, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    nQRTL100::tGeneralIdentifier identifier(device, typeName, number, status);
    if (status.code < 0) return false;
    target = identifier;
    if (target.isAllocationFailed()) {
        setError(status, kErrAllocationFailed, nQRTL100::tGeneralIdentifier::kNameSourceFile,
                 nQRTL100::tGeneralIdentifier::kNameSourceLine);
        return false;
    }
    return true;
}

bool identifyPart(nQRTL100::tGeneralIdentifier& identifier, const nQOBJ100::tGUID& device,
                  tPrimitiveType type, nQSTAT100::tStatus2& status) {
    return assignPartIdentifier(identifier, device, getPrimitiveTypeName(type), 0, status);
}

bool makeDeviceEnvironment(nQRTL100::tEnvironmentID& environment, nQSTAT100::tStatus2& status) {
    constexpr uint32_t kCopyLine = 68;
    if (status.code < 0) return false;
    nQRTL100::tEnvironmentID made(nQRTL100::tEnvironmentID::kKernelKind, 0, status);
    if (status.code < 0) return false;
    environment = made;
    if (!environment.isAllocationFailed()) return true;
    setError(status, kErrAllocationFailed, nQRTL100::tEnvironmentID::kSourceFile, kCopyLine);
    return false;
}

bool keepHostAndEnvironment(const std::string& host, std::string& hostField,
                            nQRTL100::tEnvironmentID& environment, const char* sourceFile,
                            uint32_t line, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    try {
        hostField = host;
    } catch (const std::bad_alloc&) {
        setError(status, kErrAllocationFailed, sourceFile, line);
        return false;
    }
    return makeDeviceEnvironment(environment, status);
}

bool tCalibrationRuntime::create(const std::string& host, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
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
    settings.setRuntimePrimitiveID(id, status);
    mChangeList->addPrimitive(settings, supervisorClassName, environment, status);
    return id;
}

void tCalibrationRuntime::start(nQSTAT100::tStatus2& status) {
    if (status.code < 0 || !mRuntime || !mChangeList) return;
    mRuntime->applyChanges(*mChangeList, status);
    if (status.code < 0) return;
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

tCalibrationRuntime::tClosingSteps tCalibrationRuntime::_closingSteps() const {
    nQSTAT100::tStatus2 scratch;
    const uint32_t state = mRuntime->getState(scratch);
    tClosingSteps steps;
    steps.uncommit = state == kStateCommitted;
    steps.unreserve = steps.uncommit || state == kStateReserved || state == kStateUnknown;
    steps.release = steps.unreserve || state == kStateCreated;
    return steps;
}

void tCalibrationRuntime::closeReporting(std::span<const uint32_t> primitiveIDs,
                                         const tClosingReports& reports,
                                         nQSTAT100::tStatus2& status) {
    if (!mRuntime) return;
    // A failure under a scratch status, raised anew at the manager's line.
    const auto reraising = [&](uint32_t line, auto step) {
        nQSTAT100::tStatus2 own;
        step(own);
        if (own.code < 0) setError(status, own.code, reports.sourceFile, line);
    };
    const tClosingSteps steps = _closingSteps();
    if (steps.uncommit)
        reraising(reports.uncommitLine, [&](auto& own) { mRuntime->uncommit(own); });
    if (steps.unreserve)
        reraising(reports.unreserveLine, [&](auto& own) { mRuntime->unreserve(own); });
    if (steps.release)
        for (uint32_t id : primitiveIDs)
            if (id != kNoPrimitiveID) mRuntime->releasePrimitiveID(id, status);
    reraising(reports.destroyRuntimeLine, [&](auto& own) {
        nQRTL110::iRuntime* runtime = mRuntime.release();
        nQRTL110::tRuntimeFactory::destroyRuntime(runtime, own);
    });
    // Ended also over an error, then under a status that is dropped, so it is never left.
    if (mChangeList) {
        nQSTAT100::tStatus2 dropped;
        nQRTL100::iRuntimeSpecificationChangeList* list = mChangeList.release();
        nQRTL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(
            list, status.code < 0 ? dropped : status);
    }
}

void tCalibrationRuntime::controlWithWords(const nQRTL100::tControlOperation& operation,
                                           std::initializer_list<uint32_t> words,
                                           const char* sourceFile, uint32_t line,
                                           nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    const auto size = static_cast<uint32_t>(4 * words.size());
    nQRTL100::tFixedSizeControlParameterBlock input(size);
    if (!checkBlockStorage(input, size, sourceFile, line, status)) return;
    nQSTAT100::tStatus2 block;
    for (uint32_t word : words) input.writeU32(word, block);
    if (!settleBlockStatus(block, sourceFile, line, status)) return;
    control(operation, &input, nullptr, status);
}

void tCalibrationRuntime::close(std::span<const uint32_t> primitiveIDs,
                                nQSTAT100::tStatus2& status) {
    _close(primitiveIDs, status, nullptr);
}

void tCalibrationRuntime::close(std::span<const uint32_t> primitiveIDs, nQSTAT100::tStatus2& status,
                                const tClosingReports& reports) {
    _close(primitiveIDs, status, &reports);
}

void tCalibrationRuntime::_close(std::span<const uint32_t> primitiveIDs,
                                 nQSTAT100::tStatus2& status, const tClosingReports* reports) {
    const char* file = reports != nullptr ? reports->sourceFile : nullptr;
    if (mRuntime) {
        nQSTAT100::tStatus2 scratch;
        const uint32_t state = mRuntime->getState(scratch);
        const bool uncommit = state == kStateCommitted;
        const bool unreserve = uncommit || state == kStateReserved || state == kStateUnknown;
        const bool release = unreserve || state == kStateCreated;
        if (uncommit)
            closingStep(
                status, [&](auto& own) { mRuntime->uncommit(own); }, file,
                file ? reports->uncommitLine : 0);
        if (unreserve)
            closingStep(
                status, [&](auto& own) { mRuntime->unreserve(own); }, file,
                file ? reports->unreserveLine : 0);
        if (release)
            for (uint32_t id : primitiveIDs)
                if (id != kNoPrimitiveID)
                    closingStep(status, [&](auto& own) { mRuntime->releasePrimitiveID(id, own); });
        closingStep(
            status,
            [&](auto& own) {
                nQRTL110::iRuntime* runtime = mRuntime.release();
                nQRTL110::tRuntimeFactory::destroyRuntime(runtime, own);
            },
            file, file ? reports->destroyRuntimeLine : 0);
    }
    if (mChangeList)
        separateStep(status, [&](auto& own) {
            nQRTL100::iRuntimeSpecificationChangeList* list = mChangeList.release();
            nQRTL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(list, own);
        });
}

}  // namespace nQVELR100

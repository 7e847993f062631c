/*
 * Plugs the family's capabilities and settings builder into the digital library's device expert
 * through its creation hooks, and extends compile with a check of output lines. That check walks
 * the line tree, looks up each line's descriptor in the model record held by the capabilities, and
 * stops at the first line that does not fit or the first failed lookup.
 */
#include "qmiox/dio/tMIODigDeviceExpert.h"

#include <new>

#include "qmior/status.h"
#include "qmior/tGenericStatusDescription.h"
#include "qmiox/dio/newReported.h"
#include "qmiox/dio/tMIODigDeviceCapabilities.h"
#include "qmiox/dio/tMIODigSettingsBuilder.h"
#include "qstat/tIntrinsicTypeReportable.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tMIODigDeviceExpert, nQDIGX100::tDigDeviceExpert)

namespace {

constexpr const char* kSource = tMIODigDeviceExpert::kSourceFile;

// __LINE__ expands here, so a failed allocation reports this one line whichever class was being
// made.
template <class T>
T* make(nQSTAT100::tStatus2& status) {
    return newReported<T>(status, kSource, __LINE__);
}

}  // namespace

void addTextReportItem(nQSTAT100::tStatus2Description& description, uint32_t kind,
                       const std::u16string& text) {
    // The caller is in the middle of describing another error, so a failure to wrap the text goes
    // into a private status and leaves that error alone.
    nQSTAT100::tStatus2 own;
    const nQSTAT100::tIntrinsicTypeReportable<std::u16string> item(text, own);
    if (own.code >= 0) description.addReportItem(kind, item);
}

tMIODigDeviceExpert::tMIODigDeviceExpert() = default;
tMIODigDeviceExpert::~tMIODigDeviceExpert() = default;

nQDIGX100::tDigDeviceCapabilities* tMIODigDeviceExpert::_createDeviceCapabilities(
    nQSTAT100::tStatus2& status) {
    return make<tMIODigDeviceCapabilities>(status);
}

nQDIGX100::iImmedDigSettingsBuilder* tMIODigDeviceExpert::_createImmedSettingsBuilder(
    nQSTAT100::tStatus2& status) {
    return make<tMIODigSettingsBuilder>(status);
}

void tMIODigDeviceExpert::_destroyImmedSettingsBuilder(
    nQDIGX100::iImmedDigSettingsBuilder* builder) {
    // Pairs with the plain new in newReported; a class that creates its builder in another way has
    // to override this as well.
    delete builder;
}

void tMIODigDeviceExpert::compile(nQSTAT100::tStatus2& status) {
    nQDIGX100::tDigDeviceExpert::compile(status);
    if (status.code >= 0) _verifyOutputLines(status);
}

const nQVELRLP100::tModelLineDescriptor* tMIODigDeviceExpert::_findLineDescriptor(
    uint32_t port, uint32_t line, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return nullptr;
    // A derived expert may make its own capabilities, but they have to pass this cast, or
    // compiling an output group that has lines fails.
    const auto* capabilities = nQOBJ100::checkedCast<tMIODigDeviceCapabilities>(
        static_cast<nQOBJ100::tObject*>(getDeviceCapabilities()));
    if (capabilities == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrWrongClass, kSource, __LINE__);
        return nullptr;
    }
    const nQVELRLP100::tDeviceModelRecord* model = capabilities->getDeviceModelRecord();
    if (model == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return nullptr;
    }
    // Null with a good status means there is nothing to look up, so callers have to read the
    // status to tell this from a failure.
    if (model->routing == nullptr || model->routing->portsAndLines == nullptr) return nullptr;
    for (auto* entry = model->routing->portsAndLines; *entry != nullptr; ++entry) {
        // Ports share the list; only line descriptors carry the line flag.
        if ((*entry)->lineFlag != 1) continue;
        const auto* descriptor = static_cast<const nQVELRLP100::tModelLineDescriptor*>(*entry);
        if (descriptor->hardwarePort == port && descriptor->lineNumber == line) return descriptor;
    }
    return nullptr;
}

void tMIODigDeviceExpert::_verifyOutputLines(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    nQDIGX100::tDigDeviceCapabilities* capabilities = getDeviceCapabilities();
    if (capabilities == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return;
    }
    const nQDIGX100::tChannelGroup* group = getChannelGroup();
    // A missing group, or one whose direction is not 1, passes unchecked with the status still
    // good.
    if (group == nullptr || group->getDirection() != 1) return;
    for (const auto& subdevice : getLineTree()->getSubdevices()) {
        for (const auto& line : subdevice->getLines()) {
            const nQVELRLP100::tModelLineDescriptor* descriptor =
                _findLineDescriptor(subdevice->getPortNumber(), line->getLineNumber(), status);
            // This has to come before the null test, because a failed lookup also gives null and
            // would otherwise be skipped as a line without a descriptor.
            if (status.code < 0) return;
            if (descriptor == nullptr || descriptor->usageTypes == nullptr) continue;
            bool fitsOutput = false;
            // The list ends at kUsageEnd, not at a count: 32, 33 marks the line as fit, while 33
            // alone leaves it unfit and reported below.
            for (const int32_t* usage = descriptor->usageTypes; *usage != kUsageEnd; ++usage)
                if (*usage == kUsageDigitalOutput) fitsOutput = true;
            if (fitsOutput) continue;
            nQVELR100::nQGLORN_1_0::tGenericStatusDescription description;
            description.addGUIDItem(capabilities->getDeviceGUIDRef());
            addTextReportItem(description, nQVELR100::nQGLORN_1_0::kItemName, line->getName());
            nQVELR100::setError(status, kErrLineNotForOutput, kSource, __LINE__, &description);
            return;
        }
    }
}

}  // namespace nQVELX100

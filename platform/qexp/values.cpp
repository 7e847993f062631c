// The value library's failures and the device-attribute interface's class.
#include "qexp/iDeviceAttributes.h"
#include "qexp/tValue.h"
#include "qexp/testing.h"

namespace nQVAL100 {

namespace {
void reportValueFailure(nQSTAT100::tStatus2& status, int32_t code, const char* what) noexcept {
    // The first failure wins: a status that is already fatal keeps the code and text it came with.
    if (status.isFatal()) return;
    status._allocateImplementationObject(code, "qexp", what, 0, nullptr);
}
}  // namespace

void reportValueTypeMismatch(nQSTAT100::tStatus2& status, const char* what) noexcept {
    reportValueFailure(status, testing::kValueTypeMismatch, what);
}
void reportValueAllocationFailure(nQSTAT100::tStatus2& status, const char* what) noexcept {
    reportValueFailure(status, -50352, what);
}

namespace testing {

void tRecordingValue::assign(const iValue& source, nQSTAT100::tStatus2& status) noexcept {
    // Both early returns come before the count, so mAssignCount leaves out self-assignment and
    // calls made on a fatal status, while scripted and mismatched attempts do count.
    if (status.isFatal() || &source == this) return;
    ++mAssignCount;
    if (mScriptedError != 0) {
        reportValueFailure(status, mScriptedError, "tRecordingValue");
        return;
    }
    const tValueType type = source.getAssignedType();
    const void* held = source.getValuePtr(type);
    // The kNone test is needed beside the null test: getValuePtr() below answers a non-null
    // address whenever the types match, kNone included.
    if (type == tValueType::kNone || held == nullptr) {
        reportValueTypeMismatch(status, "tRecordingValue");
        return;
    }
    try {
        // Built aside so that a list copy that runs out of memory leaves mHeld and mType as they
        // were; the catch matters because an exception leaving this noexcept function would end
        // the process.
        tHeld copy;
        switch (type) {
            case tValueType::kU32:
                copy = *static_cast<const uint32_t*>(held);
                break;
            case tValueType::kI32:
                copy = *static_cast<const int32_t*>(held);
                break;
            case tValueType::kF64:
                copy = *static_cast<const double*>(held);
                break;
            case tValueType::kF64List:
                copy = *static_cast<const std::vector<double>*>(held);
                break;
            case tValueType::kI32List:
                copy = *static_cast<const std::vector<int32_t>*>(held);
                break;
            case tValueType::kNameList:
                copy = *static_cast<const tNames*>(held);
                break;
            case tValueType::kNone:
                break;
        }
        mHeld = std::move(copy);
    } catch (const std::bad_alloc&) {
        reportValueAllocationFailure(status, "tRecordingValue");
        return;
    }
    // Set after mHeld, so the type getValuePtr() checks names the alternative that is really held.
    mType = type;
}

const void* tRecordingValue::getValuePtr(tValueType type) const noexcept {
    if (type != mType) return nullptr;
    // The address points into mHeld, so a later assign() may overwrite or destroy what it refers
    // to.
    return std::visit([](const auto& held) -> const void* { return &held; }, mHeld);
}

}  // namespace testing
}  // namespace nQVAL100

namespace nQDEV100 {

QOBJ_DEFINE_INTERFACE(iDeviceAttributes, "nQDEV100::iDeviceAttributes")

}  // namespace nQDEV100

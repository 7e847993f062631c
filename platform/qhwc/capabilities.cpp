/*
 * Walks the capability children of a device in store order and hands out the first one that
 * belongs to the wanted class. A store call that fails ends the walk, and its HRESULT goes into
 * the status with the line it happened on. A child that is not handed out is released.
 */
#include "qhwc/capabilities.h"

namespace nQHWC100 {

namespace {

constexpr const char* kComponent = "qhwc";
constexpr const char* kSource = "capabilities";

// Answers false so that a caller can report and leave in one statement; an earlier error is kept.
bool fail(nQSTAT100::tStatus2& status, HRESULT result, uint32_t line) {
    if (status.code >= 0)
        status._allocateImplementationObject(result, kComponent, kSource, line, nullptr);
    return false;
}

}  // namespace

const nQOBJ100::tGUID& calibrationCapabilityClassID() {
    // The class the plug-in keeps calibration under: {d516205e-2fe4-3803-115b-8bef28875d96}.
    static const nQOBJ100::tGUID kID(0xd516205e, 0x2fe4, 0x3803,
                                     {0x11, 0x5b, 0x8b, 0xef, 0x28, 0x87, 0x5d, 0x96});
    return kID;
}

bool getCapabilityByCLSID(nCFGDB::IcfgdbObject& device, const nQOBJ100::tGUID& classID,
                          nCFGDB::IcfgdbObject*& capability, nQSTAT100::tStatus2& status) {
    // Cleared before the status check, so no early return leaves an old pointer behind.
    capability = nullptr;
    if (status.code < 0) return false;
    uint32_t count = 0;
    HRESULT result = device.getChildCount(nCFGDB::kCapabilityList, &count);
    if (FAILED(result)) return fail(status, result, __LINE__);
    for (uint32_t i = 0; i < count; ++i) {
        nCFGDB::IcfgdbObject* child = nullptr;
        result = device.getChild(nCFGDB::kCapabilityList, i, &child);
        if (FAILED(result)) return fail(status, result, __LINE__);
        if (child == nullptr) continue;
        uint32_t isMember = 0;
        result = child->isMemberOfClass(0, classID, &isMember);
        if (FAILED(result)) {
            child->Release();
            return fail(status, result, __LINE__);
        }
        if (isMember != 0) {
            // The reference that came with the child passes to the caller, hence no Release here.
            capability = child;
            return true;
        }
        child->Release();
    }
    return false;
}

}  // namespace nQHWC100

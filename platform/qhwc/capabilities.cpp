#include "qhwc/capabilities.h"

namespace nQHWC100 {

namespace {

constexpr const char* kComponent = "qhwc";
constexpr const char* kSource = "capabilities";

bool fail(nQSTAT100::tStatus2& status, HRESULT result, uint32_t line) {
    if (status.code >= 0)
        status._allocateImplementationObject(result, kComponent, kSource, line, nullptr);
    return false;
}

}  // namespace

const nQOBJ100::tGUID& calibrationCapabilityClassID() {
    static const nQOBJ100::tGUID kID(0x5A3C0E14, 0x7B21, 0x4F0D,
                                     {0x9E, 0x61, 0x2C, 0x48, 0xA0, 0x17, 0xD3, 0x55});
    return kID;
}

bool getCapabilityByCLSID(nCFGDB::IcfgdbObject& device, const nQOBJ100::tGUID& classID,
                          nCFGDB::IcfgdbObject*& capability, nQSTAT100::tStatus2& status) {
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
            capability = child;
            return true;
        }
        child->Release();
    }
    return false;
}

}  // namespace nQHWC100

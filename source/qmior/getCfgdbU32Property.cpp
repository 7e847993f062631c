/*
 * Reads one number from the store and turns failing HRESULTs into status codes through a shared
 * helper, so the missing-property case is mapped in a single place.
 */
#include "qmior/getCfgdbU32Property.h"

#include "qmior/status.h"

namespace nQVELX100 {

namespace {
constexpr const char* kSource = "qmior/getCfgdbU32Property";
}

void setCfgdbFailure(nQSTAT100::tStatus2& status, HRESULT result, const char* sourceFile,
                     uint32_t line) {
    // A failing HRESULT is negative as a 32-bit number, so it can stand as an error code
    // unchanged: 0x80070005 is passed on as -2147024891.
    const int32_t code = result == nCFGDB::kCfgdbNotFound ? kErrCfgdbPropertyNotFound : result;
    nQVELR100::setError(status, code, sourceFile, line);
}

uint32_t getCfgdbU32Property(nCFGDB::IcfgdbObject* object, uint32_t key,
                             nQSTAT100::tStatus2& status) {
    if (status.code < 0) return 0;
    if (object == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return 0;
    }
    uint32_t value = 0;
    const HRESULT result = object->getU32Property(key, &value);
    if (FAILED(result)) {
        setCfgdbFailure(status, result, kSource, __LINE__);
        return 0;
    }
    return value;
}

}  // namespace nQVELX100

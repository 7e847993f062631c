/*
 * Guards a control's parameter block at both ends: the pointer before use, the block's own status
 * afterwards, where an error the caller already holds wins.
 */
#include "qmior/tParameterBlockValidateHelper.h"

#include "qmior/status.h"
#include "qrtl/iControlParameterBlock.h"

namespace nQVELR100 {

namespace {
constexpr const char* kSourceFile = "qmior/tParameterBlockValidateHelper";
constexpr uint32_t kOverrunLine = 45;
}  // namespace

void validateParameterBlock(const void* block, nQSTAT100::tStatus2& status) {
    if (block == nullptr) setError(status, kErrNullPointer, kSourceFile, 29);
}

bool mergeParameterBlockStatus(const nQSTAT100::tStatus2& block, nQSTAT100::tStatus2& status) {
    if (status.code < 0) return false;
    // Compared by exact value, because a warning is not negative and would pass the error test
    // below unnoticed.
    if (block.code == nQRTL100::kBlockOverrunWarning)
        setError(status, kErrNotSupported, kSourceFile, kOverrunLine);
    else if (block.code < 0)
        status._assign(block);
    return status.code >= 0;
}

}  // namespace nQVELR100

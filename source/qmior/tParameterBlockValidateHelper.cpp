#include "qmior/tParameterBlockValidateHelper.h"

#include "qmior/status.h"

namespace nQVELR100 {

namespace {
constexpr const char* kSourceFile = "qmior/tParameterBlockValidateHelper";
}

void validateParameterBlock(const void* block, nQSTAT100::tStatus2& status) {
    if (block == nullptr) setError(status, kErrNullPointer, kSourceFile, 29);
}

}  // namespace nQVELR100

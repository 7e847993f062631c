// The kinds of configuration image that driver control 10 downloads into a board.
#pragma once
#include <cstdint>

namespace nQVELR100 {

enum tConfigurationImageKind : int32_t {
    kImageKindBoard = 1,
    kImageKindAI = 2,
    kImageKindAIAuxiliary = 3,
    kImageKindAO = 4,
    kImageKindAOAuxiliary = 5,
};

}  // namespace nQVELR100

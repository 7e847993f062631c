// Session tokens: a number other than 0 that names an object until it is deleted.
#pragma once
#include <cstdint>

namespace nQMAI100 {

class tTokenManager {
  public:
    // Tokens count from 1 and are never 0; 0 when no token could be kept.
    static uint32_t addPointer(void* object);
    // An unknown token is ignored.
    static void deleteToken(uint32_t token);
};

}  // namespace nQMAI100

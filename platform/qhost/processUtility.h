// The process the plug-in runs in, as the runtime parts are told of it.
#pragma once
#include <cstdint>

class tProcessUtility {
  public:
    static uint64_t getCurrentProcessId();
};

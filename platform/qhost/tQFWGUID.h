// Fresh GUIDs: counter GUIDs here, so that every run is the same.
#pragma once
#include <cstdint>

class tQFWGUID {
  public:
    // Fills the 16 bytes and answers true; false (the bytes untouched) when made to fail.
    static bool generateGUID(uint8_t (&guid)[16]);
};

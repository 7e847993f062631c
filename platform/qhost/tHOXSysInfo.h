// The host abstraction library's system information: the absolute time of day.
#pragma once
#include <cstdint>

// A signed 64.64 fixed-point time: whole seconds since 1904-01-01 00:00 UTC and the fraction
// of a second in units of 2^-64.
struct tQFWTimeAbsolute {
    uint64_t fraction = 0;
    int64_t secondsSince1904 = 0;

    friend bool operator==(const tQFWTimeAbsolute&, const tQFWTimeAbsolute&) = default;
};

class tHOXSysInfo {
  public:
    static tQFWTimeAbsolute getTime();
};

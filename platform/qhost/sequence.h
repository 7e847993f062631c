// Process-wide sequence stamps shared by every stand-in journal.
#pragma once
#include <cstdint>

namespace nQHOST {
uint64_t nextSequenceStamp();
}

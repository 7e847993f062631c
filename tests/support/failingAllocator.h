// Older name of the global allocation failure guard, kept for the tests that use it.
#pragma once
#include "support/globalAllocationFailure.h"

namespace nQVELRU_TEST {
using tGlobalAllocationFailure = tFailNthGlobalAllocation;
}  // namespace nQVELRU_TEST

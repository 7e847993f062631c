// Test controls of the counter-chip library stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qexp/iValue.h"

namespace nQKELPR100::testing {

// Every creation through the class from now on fails: with the code, or, with 0, by answering
// null without a code. std::nullopt makes creation work again.
void failCreations(std::optional<int32_t> code);
// The n-th initialize from now on (1 = the next) fails with the code.
void failNthInitialize(uint64_t n, int32_t code);

// What getAttribute assigns for the id: a copy of the value, or the code. An id without a
// script fails with -200197, assigning nothing.
void scriptAnswer(uint32_t id, const nQVAL100::iValue& value);
void scriptFailure(uint32_t id, int32_t code);

struct tQuery {
    uint64_t reflector;  // creation number, from 1
    uint32_t id;
    std::u16string qualifier;
};
// Product ids given to initialize, in order; queries in order; reflectors alive.
std::vector<uint32_t> initializedProductIds();
std::vector<tQuery> queries();
int64_t liveReflectors();

void reset();

}  // namespace nQKELPR100::testing

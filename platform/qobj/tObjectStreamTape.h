// The tape of a serialised object: each value written, with its kind, in order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nQOBJ100 {

enum class tStreamValueKind : uint8_t { kString, kI16, kU16, kI32, kU32, kU64 };

// Bytes of a value of the kind on the stream; 0 for a string, whose length is its own.
uint32_t streamWidth(tStreamValueKind kind);

struct tStreamValue {
    tStreamValueKind kind;
    uint64_t bits = 0;  // the value's bits, zero-extended from its width
    std::string text;   // strings only

    static tStreamValue string(std::string value) {
        return {tStreamValueKind::kString, 0, std::move(value)};
    }
    static tStreamValue i16(int16_t v) { return {tStreamValueKind::kI16, uint16_t(v), {}}; }
    static tStreamValue u16(uint16_t v) { return {tStreamValueKind::kU16, v, {}}; }
    static tStreamValue i32(int32_t v) { return {tStreamValueKind::kI32, uint32_t(v), {}}; }
    static tStreamValue u32(uint32_t v) { return {tStreamValueKind::kU32, v, {}}; }
    static tStreamValue u64(uint64_t v) { return {tStreamValueKind::kU64, v, {}}; }

    bool operator==(const tStreamValue& other) const {
        return kind == other.kind && bits == other.bits && text == other.text;
    }
};

using tTape = std::vector<tStreamValue>;

// One line per value, such as "U32 4294967295" or "String \"AIADC\"".
std::string printTape(const tTape& tape);

}  // namespace nQOBJ100

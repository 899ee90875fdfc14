// Sixteen bytes at a time: the scanning loops test a whole block of input
// for the bytes they look for, and turn the outcome into a bit mask (bit i
// for byte i) that ordinary integer operations then read.
//
// GCC and Clang vector types: SSE2 on x86-64, NEON on ARM, plain code
// elsewhere; the lane order is the memory order on every target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace weburl::detail::byte_block {

using Lanes = unsigned char __attribute__((vector_size(16)));
inline constexpr size_t size = 16;

inline Lanes load(const char* p) {
    Lanes lanes;
    std::memcpy(&lanes, p, size);
    return lanes;
}

// The first `n` (< 16) bytes at `p`, the other lanes holding `fill`.
inline Lanes load_partial(const char* p, size_t n, char fill) {
    char bytes[size];
    std::memset(bytes, fill, size);
    std::memcpy(bytes, p, n);
    return load(bytes);
}

inline Lanes splat(char c) { return Lanes{} + static_cast<unsigned char>(c); }

// Comparisons give 0xFF in the lanes where they hold, 0 elsewhere.
inline Lanes equal(Lanes lanes, char c) { return Lanes(lanes == splat(c)); }
inline Lanes below(Lanes lanes, unsigned char c) { return Lanes(lanes < Lanes{} + c); }
inline Lanes above(Lanes lanes, unsigned char c) { return Lanes(lanes > Lanes{} + c); }

inline bool any(Lanes set) {
    uint64_t halves[2];
    std::memcpy(halves, &set, size);
    return (halves[0] | halves[1]) != 0;
}

// Bit i set where lane i is set.
inline uint32_t mask(Lanes set) {
    // Each lane keeps its own bit of a byte; the eight lanes of a half then
    // add up to that half's mask without carries.
    const Lanes weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const Lanes bits = set & weights;
    uint64_t low, high;
    std::memcpy(&low, &bits, 8);
    std::memcpy(&high, reinterpret_cast<const char*>(&bits) + 8, 8);
    constexpr uint64_t add_bytes = 0x0101010101010101;
    return uint32_t((low * add_bytes) >> 56) | uint32_t((high * add_bytes) >> 56) << 8;
}

}  // namespace weburl::detail::byte_block

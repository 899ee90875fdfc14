// Sixteen bytes at a time: the scanning loops test a whole block of input
// for the bytes they look for, and turn the outcome into a bit mask (bit i
// for byte i) that ordinary integer operations then read.
//
// GCC and Clang vector types: SSE2 on x86-64, NEON on ARM, plain code
// elsewhere; the lane order is the memory order on every target.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace weburl::detail::byte_block {

using Lanes = unsigned char __attribute__((vector_size(16)));
inline constexpr size_t size = 16;

inline Lanes load(const char* p) {
    Lanes lanes;
    std::memcpy(&lanes, p, size);
    return lanes;
}

// The `n` (< 16) bytes at `p` in the first lanes, zeros in the others. The
// block is built in registers where the byte order allows: bytes copied to
// memory and read back at once as one block would wait for the copy.
inline Lanes load_short(const char* p, size_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t low = 0, high = 0;
        if (n >= 8) {
            std::memcpy(&low, p, 8);
            if (n > 8) {
                // The last eight bytes, moved down onto lanes 8 and up.
                std::memcpy(&high, p + n - 8, 8);
                high >>= 8 * (16 - n);
            }
        } else if (n >= 4) {
            // Two words that overlap where n < 8.
            uint32_t first, last;
            std::memcpy(&first, p, 4);
            std::memcpy(&last, p + n - 4, 4);
            low = first | uint64_t(last) << (8 * (n - 4));
        } else if (n > 0) {
            const auto byte = [p](size_t i) { return uint64_t(static_cast<unsigned char>(p[i])) << (8 * i); };
            low = byte(0) | byte(n / 2) | byte(n - 1);
        }
        using Words = uint64_t __attribute__((vector_size(16)));
        return Lanes(Words{low, high});
    } else {
        char bytes[size] = {};
        std::memcpy(bytes, p, n);
        return load(bytes);
    }
}

inline Lanes splat(char c) { return Lanes{} + static_cast<unsigned char>(c); }

// Comparisons give 0xFF in the lanes where they hold, 0 elsewhere.
inline Lanes equal(Lanes lanes, char c) { return Lanes(lanes == splat(c)); }
// Lanes below `c` or from 0x80 up, in one signed comparison.
inline Lanes below_or_non_ascii(Lanes lanes, signed char c) {
    using Signed = signed char __attribute__((vector_size(16)));
    return Lanes(Signed(lanes) < Signed{} + c);
}
// Lanes from `low` to `high`: below `low` the subtraction wraps round to
// large values.
inline Lanes between(Lanes lanes, char low, char high) {
    return Lanes(Lanes(lanes - splat(low)) <= splat(char(high - low)));
}

// Bit i set where lane i is 0xFF, on any target.
inline uint32_t portable_mask(Lanes set) {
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

// The same in one instruction where there is one.
inline uint32_t mask(Lanes set) {
#if defined(__SSE2__)
    return uint32_t(_mm_movemask_epi8(__m128i(set)));
#else
    return portable_mask(set);
#endif
}

// Up to sixteen bytes of a text, with the means to turn tests on them into
// masks of the text's bytes only.
struct Block {
    Lanes bytes;
    unsigned skip;    // lanes before the text's bytes
    uint32_t wanted;  // the text's bytes, after the skip

    uint32_t mask(Lanes set) const { return (byte_block::mask(set) >> skip) & wanted; }
};

// Reads texts that lie in one buffer in blocks, never outside the buffer: a
// block that would run past its end is read as the buffer's last sixteen
// bytes, and only a buffer shorter than a block is read piece by piece.
class Reader {
public:
    explicit Reader(std::string_view buffer) : begin_(buffer.data()), end_(buffer.data() + buffer.size()) {}

    // The block at `at`, of which the first `n` bytes (all when n >= 16)
    // are the text's.
    Block block(const char* at, size_t n) const {
        const uint32_t wanted = n >= size ? 0xFFFF : (uint32_t(1) << n) - 1;
        if (size_t(end_ - at) >= size) return {load(at), 0, wanted};
        if (size_t(end_ - begin_) >= size) return {load(end_ - size), unsigned(at - (end_ - size)), wanted};
        return {load_short(at, size_t(end_ - at)), 0, wanted};
    }

private:
    const char* begin_;
    const char* end_;
};

}  // namespace weburl::detail::byte_block

#include "update/update_chunk.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kavel::shell {
namespace {

// The six-bit value of each byte; the other entries say why a byte is no
// value. All of them have a bit above the low six set.
constexpr std::uint8_t kBlank = 0x40;  // tab, line feed, carriage return, space: skipped
constexpr std::uint8_t kEnd = 0x80;    // '=': the input ends here
constexpr std::uint8_t kBad = 0xC0;    // outside the alphabet: the chunk is invalid

constexpr std::array<std::uint8_t, 256> kBase64Values = [] {
    std::array<std::uint8_t, 256> values{};
    for (int c = 0; c < 256; ++c) {
        std::uint8_t value = kBad;
        if (c >= 'A' && c <= 'Z') value = static_cast<std::uint8_t>(c - 'A');
        if (c >= 'a' && c <= 'z') value = static_cast<std::uint8_t>(c - 'a' + 26);
        if (c >= '0' && c <= '9') value = static_cast<std::uint8_t>(c - '0' + 52);
        if (c == '+') value = 62;
        if (c == '/') value = 63;
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') value = kBlank;
        if (c == '=') value = kEnd;
        values[static_cast<std::size_t>(c)] = value;
    }
    return values;
}();

// kBase64Values moved to the place of a character in a group of four: 18,
// 12, 6 or 0 bits up; a byte that is no value sets bit 24 instead, so one
// test of the whole group finds it.
constexpr std::uint32_t kNoValue = 1u << 24;

template <int Shift>
constexpr std::array<std::uint32_t, 256> kGroupBits = [] {
    std::array<std::uint32_t, 256> bits{};
    for (std::size_t c = 0; c < 256; ++c)
        bits[c] = kBase64Values[c] > 63 ? kNoValue : std::uint32_t{kBase64Values[c]} << Shift;
    return bits;
}();

// Blocks of sixteen alphabet characters, twelve bytes each, while `out` has
// room for sixteen: the number of characters taken. A block with any other
// byte ends the step and is left to the steps after it.
using BlockStep = std::size_t (*)(const unsigned char* in, std::size_t size, std::uint8_t* out, std::size_t room);

std::size_t no_blocks(const unsigned char*, std::size_t, std::uint8_t*, std::size_t) { return 0; }

#if defined(__x86_64__)
// Each character's value comes from its high nibble (which range of the
// alphabet it may be in) and its low nibble (whether it is in it); the sixteen
// six-bit values are then packed with two multiply-adds and one shuffle.
__attribute__((target("sse4.1"))) std::size_t sse_blocks(const unsigned char* in, std::size_t size, std::uint8_t* out,
                                                         std::size_t room) {
    // A byte is in the alphabet when the bits of its low nibble's row and its
    // high nibble's column share none.
    const __m128i low_rows =
        _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m128i high_columns =
        _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    // What to add to a character of each high nibble ('/' apart) for its value.
    const __m128i shifts = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i pairs = _mm_set1_epi32(0x01400140);
    const __m128i quads = _mm_set1_epi32(0x00011000);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    std::size_t taken = 0;
    while (size - taken >= 16 && room >= 16) {
        __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + taken));
        __m128i high = _mm_and_si128(_mm_srli_epi32(text, 4), nibble);
        __m128i low = _mm_and_si128(text, nibble);
        if (!_mm_testz_si128(_mm_shuffle_epi8(low_rows, low), _mm_shuffle_epi8(high_columns, high))) break;
        __m128i shift = _mm_shuffle_epi8(shifts, _mm_add_epi8(_mm_cmpeq_epi8(text, slash), high));
        __m128i values = _mm_add_epi8(text, shift);
        __m128i packed = _mm_madd_epi16(_mm_maddubs_epi16(values, pairs), quads);
        // All sixteen characters are read before the twelve bytes (and four
        // spare ones) are written, so `out` may lie over `in`.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(packed, order));
        out += 12;
        room -= 12;
        taken += 16;
    }
    return taken;
}

// The same on thirty-two characters, twenty-four bytes, a step: each lane of
// sixteen as above, then the two lanes' twelve bytes put side by side.
__attribute__((target("avx2"))) std::size_t avx2_blocks(const unsigned char* in, std::size_t size, std::uint8_t* out,
                                                        std::size_t room) {
    const __m256i low_rows = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A));
    const __m256i high_columns = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10));
    const __m256i shifts =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i slash = _mm256_set1_epi8('/');
    const __m256i pairs = _mm256_set1_epi32(0x01400140);
    const __m256i quads = _mm256_set1_epi32(0x00011000);
    const __m256i order =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    std::size_t taken = 0;
    while (size - taken >= 32 && room >= 32) {
        __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + taken));
        __m256i high = _mm256_and_si256(_mm256_srli_epi32(text, 4), nibble);
        __m256i low = _mm256_and_si256(text, nibble);
        if (!_mm256_testz_si256(_mm256_shuffle_epi8(low_rows, low), _mm256_shuffle_epi8(high_columns, high))) break;
        __m256i shift = _mm256_shuffle_epi8(shifts, _mm256_add_epi8(_mm256_cmpeq_epi8(text, slash), high));
        __m256i values = _mm256_add_epi8(text, shift);
        __m256i packed = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pairs), quads);
        __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(packed, order), lanes);
        // As above: all read before the twenty-four bytes (and eight spare) are written.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
        out += 24;
        room -= 24;
        taken += 32;
    }
    return taken;
}
#endif

BlockStep block_step(DecodeSteps steps) {
#if defined(__x86_64__)
    if (steps == DecodeSteps::widest && __builtin_cpu_supports("avx2")) return avx2_blocks;
    if (steps != DecodeSteps::four && __builtin_cpu_supports("sse4.1")) return sse_blocks;
#endif
    (void)steps;
    return no_blocks;
}

}  // namespace

std::optional<std::size_t> decode_update_chunk_into(std::string_view data, std::span<std::uint8_t> out,
                                                    DecodeSteps steps) {
    static const BlockStep widest = block_step(DecodeSteps::widest);
    const BlockStep blocks = steps == DecodeSteps::widest ? widest : block_step(steps);
    const auto* in = reinterpret_cast<const unsigned char*>(data.data());
    const auto* end = in + data.size();
    std::uint8_t* next = out.data();
    std::uint32_t pending = 0;
    int pending_bits = 0;
    while (in < end) {
        // Whole groups of four alphabet characters while no bits are pending:
        // three bytes each. A blank, '=' or a stray byte in a group leaves the
        // group to the byte-by-byte step below.
        if (pending_bits == 0) {
            std::size_t taken = blocks(in, static_cast<std::size_t>(end - in), next,
                                       static_cast<std::size_t>(out.data() + out.size() - next));
            in += taken;
            next += taken / 4 * 3;
            while (end - in >= 4) {
                std::uint32_t group =
                    kGroupBits<18>[in[0]] | kGroupBits<12>[in[1]] | kGroupBits<6>[in[2]] | kGroupBits<0>[in[3]];
                if (group >= kNoValue) break;
                // All four read before any is written over, so `out` may be `data` itself.
                next[0] = static_cast<std::uint8_t>(group >> 16);
                next[1] = static_cast<std::uint8_t>(group >> 8);
                next[2] = static_cast<std::uint8_t>(group);
                next += 3;
                in += 4;
            }
            if (in == end) break;
        }
        std::uint8_t value = kBase64Values[*in++];
        if (value == kEnd) break;
        if (value == kBlank) continue;
        if (value == kBad) return std::nullopt;
        pending = (pending << 6) | value;
        pending_bits += 6;
        if (pending_bits >= 8) {
            pending_bits -= 8;
            *next++ = static_cast<std::uint8_t>(pending >> pending_bits);
            pending &= (1u << pending_bits) - 1;
        }
    }
    return static_cast<std::size_t>(next - out.data());
}

}  // namespace kavel::shell

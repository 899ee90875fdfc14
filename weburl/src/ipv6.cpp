/*
 * Turns the text of an IPv6 host into eight 16-bit pieces and writes such pieces back in their
 * shortest form. The parser fills pieces from the left and remembers where "::" stood; only at the
 * end does it move the later pieces to the right. The writer finds the zero run to compress before
 * it prints anything.
 */
#include "ipv6.h"

#include <utility>

#include "percent_encode.h"

namespace weburl::detail {

std::optional<Ipv6Address> parse_ipv6(std::string_view text) {
    Ipv6Address address{};
    int piece = 0;
    int compress = -1;
    size_t p = 0;
    const size_t n = text.size();
    // Past the end this gives '\0', which matches no colon, dot or digit, so lookahead needs no
    // bounds check.
    auto at = [&](size_t i) { return i < n ? text[i] : '\0'; };

    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        // "::" uses up one piece itself, which stays zero, and compress is the index of the piece
        // after it.
        compress = ++piece;
    }
    while (p < n) {
        if (piece == 8) return std::nullopt;
        if (text[p] == ':') {
            if (compress != -1) return std::nullopt;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && p < n && is_ascii_hex_digit(text[p])) {
            value = value * 16 + unsigned(hex_value(text[p]));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            // An IPv4 tail fills the last two pieces.
            if (length == 0) return std::nullopt;
            // The digits were read as hexadecimal, so go back and read them again as decimal.
            p -= size_t(length);
            if (piece > 6) return std::nullopt;
            int numbers_seen = 0;
            while (p < n) {
                if (numbers_seen > 0) {
                    if (text[p] == '.' && numbers_seen < 4) {
                        ++p;
                    } else {
                        return std::nullopt;
                    }
                }
                if (!is_ascii_digit(at(p))) return std::nullopt;
                int part = -1;
                while (p < n && is_ascii_digit(text[p])) {
                    int digit = text[p] - '0';
                    if (part == -1) {
                        part = digit;
                    } else if (part == 0) {
                        return std::nullopt;  // no leading zeros
                    } else {
                        part = part * 10 + digit;
                    }
                    if (part > 255) return std::nullopt;
                    ++p;
                }
                // Two numbers share a piece, high byte first: "1.2" gives 1, then 1 * 0x100 + 2 =
                // 0x102.
                address[size_t(piece)] = uint16_t(address[size_t(piece)] * 0x100 + part);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            ++p;
            // A single colon may not end the text; in "1::" the second colon is still left here.
            if (p >= n) return std::nullopt;
        } else if (p < n) {
            return std::nullopt;
        }
        address[size_t(piece)] = uint16_t(value);
        ++piece;
    }
    if (compress != -1) {
        int swaps = piece - compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            // Works from the last piece down, so no piece is overwritten before it moves. "1::2:3"
            // has compress 2 and swaps 2: piece 3 goes to 7, then piece 2 to 6, leaving zeros
            // between.
            std::swap(address[size_t(piece)], address[size_t(compress + swaps - 1)]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

void append_ipv6(std::string& out, const Ipv6Address& address) {
    // The first longest run of two or more zero pieces becomes "::".
    int compress = -1;
    // Starting at 1 leaves a lone zero piece uncompressed, and the strict comparison below keeps
    // the first of equal runs.
    int best = 1;
    for (int i = 0; i < 8;) {
        if (address[size_t(i)] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && address[size_t(j)] == 0) ++j;
        if (j - i > best) {
            best = j - i;
            compress = i;
        }
        i = j;
    }
    static constexpr char hex_lower[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        if (i == compress) {
            // After an earlier piece one colon is already written, so one more completes "::".
            out += i == 0 ? "::" : ":";
            i += best - 1;
            continue;
        }
        unsigned v = address[size_t(i)];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            unsigned digit = (v >> shift) & 0xF;
            // Skips leading zeros, but the last digit is written regardless, so a zero piece gives
            // "0".
            if (digit != 0 || started || shift == 0) {
                out += hex_lower[digit];
                started = true;
            }
        }
        if (i != 7) out += ':';
    }
}

}  // namespace weburl::detail

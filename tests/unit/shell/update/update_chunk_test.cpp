#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "update/update_chunk.h"

namespace kavel::shell {
namespace {

// Every way of stepping through the text; each is what the processor allows
// at most (a narrower one where it lacks the instructions).
constexpr DecodeSteps kEverySteps[] = {DecodeSteps::widest, DecodeSteps::sixteen, DecodeSteps::four};

const char* steps_name(DecodeSteps steps) {
    switch (steps) {
        case DecodeSteps::widest: return " (widest steps)";
        case DecodeSteps::sixteen: return " (sixteen a step)";
        case DecodeSteps::four: return " (four a step)";
    }
    return "";
}

// Into a separate buffer with only the room the bytes can need (the command
// decodes in place), so that the decoder's wide steps meet a tight end.
std::optional<std::vector<std::uint8_t>> decode_update_chunk(std::string_view data,
                                                             DecodeSteps steps = DecodeSteps::widest) {
    std::vector<std::uint8_t> bytes(data.size() / 4 * 3 + 3);
    auto length = decode_update_chunk_into(data, bytes, steps);
    if (!length) return std::nullopt;
    bytes.resize(*length);
    return bytes;
}

TEST(UpdateChunk, DecodesTheAlphabetSkipsBlanksStopsAtPadding) {
    struct Case {
        std::string data;
        std::optional<std::string> bytes;  // none: invalid
    };
    for (const Case& c : std::vector<Case>{
             {"QQ==", "A"},
             {"QQ", "A"},
             {"QQ==!!!", "A"},
             {"Q", ""},
             {"QUJD\nREVG", "ABCDEF"},
             {" Q U\tJ\rD ", "ABC"},
             {"", ""},
             {"+/+/", "\xfb\xff\xbf"},
             {"QU-J", std::nullopt},
             {"QU\x01J", std::nullopt},
             {"QU\xc3\xa9J", std::nullopt},
             {"=QU-J", ""},
             {"QUJDREVGR0g=", "ABCDEFGH"},
             {"QUJD REVG\r\nR0hJ", "ABCDEFGHI"},
             {"QU JDREVG", "ABCDEF"},
             {"QUJDRE=VG", "ABCD"},
             {"QUJDREVGR0hJ-0tM", std::nullopt},
             {"QUJDREVGR0hJSw\x80", std::nullopt},
         }) {
        auto decoded = decode_update_chunk(c.data);
        if (!c.bytes) {
            EXPECT_FALSE(decoded) << c.data;
            continue;
        }
        ASSERT_TRUE(decoded) << c.data;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *c.bytes) << c.data;
    }
}

// The decode rules one byte at a time, as the oracle for the decoder's
// group-wise path.
std::optional<std::string> decode_bytewise(std::string_view data) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t pending = 0;
    int bits = 0;
    for (char c : data) {
        if (c == '=') break;
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
        auto value = alphabet.find(c);
        if (value == std::string::npos) return std::nullopt;
        pending = pending << 6 | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(pending >> bits);
            pending &= (1u << bits) - 1;
        }
    }
    return out;
}

// Long chunks with blanks, padding and stray bytes anywhere, decoded into a
// buffer of their own and over their own text, as the chunk command does.
TEST(UpdateChunk, GroupsAndSingleBytesDecodeAlike) {
    // clang-format off
    const std::vector<std::string> pieces = {"QUJD", "REVG", "+/+/", "Q", "QU", "QUJ", " ", "\n", "\r\n", "\t",
                                             "=", "==", "-", "\x01", "\x80", "\xff", "QUJDREVGR0hJSktM"};
    // clang-format on
    std::mt19937 random(11);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (int round = 0; round < 5000; ++round) {
        std::string data;
        for (std::size_t n = pick(24); n > 0; --n) {
            std::size_t piece = pick(pieces.size());
            // Mostly alphabet, so that the stray bytes fall deep into the chunk too.
            data += pick(4) ? pieces[piece % 3] : pieces[piece];
        }
        auto expected = decode_bytewise(data);
        for (DecodeSteps steps : kEverySteps) {
            auto decoded = decode_update_chunk(data, steps);
            ASSERT_EQ(decoded.has_value(), expected.has_value()) << data << steps_name(steps);
            std::string own = data;
            auto* storage = reinterpret_cast<std::uint8_t*>(own.data());
            auto in_place = decode_update_chunk_into(own, {storage, own.size()}, steps);
            ASSERT_EQ(in_place.has_value(), expected.has_value()) << data << steps_name(steps);
            if (!expected) continue;
            EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *expected) << data << steps_name(steps);
            EXPECT_EQ(own.substr(0, *in_place), *expected) << data << steps_name(steps);
        }
    }
}

// Every byte at every place of a run of alphabet characters long enough for
// the steps that take many characters at once, decoded as the byte-by-byte
// reading decodes it.
TEST(UpdateChunk, EveryByteAnywhereInALongRunDecodesAlike) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string run = alphabet + alphabet.substr(0, 32);  // 96 characters: three steps of 32
    for (int byte = 0; byte < 256; ++byte) {
        for (std::size_t at = 0; at < 48; ++at) {
            std::string data = run;
            data[at] = static_cast<char>(byte);
            auto expected = decode_bytewise(data);
            for (DecodeSteps steps : kEverySteps) {
                SCOPED_TRACE(steps_name(steps));
                std::string own = data;
                auto* storage = reinterpret_cast<std::uint8_t*>(own.data());
                auto in_place = decode_update_chunk_into(own, {storage, own.size()}, steps);
                auto decoded = decode_update_chunk(data, steps);
                ASSERT_EQ(in_place.has_value(), expected.has_value()) << byte << " at " << at;
                ASSERT_EQ(decoded.has_value(), expected.has_value()) << byte << " at " << at;
                if (!expected) continue;
                EXPECT_EQ(own.substr(0, *in_place), *expected) << byte << " at " << at;
                EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *expected) << byte << " at " << at;
            }
        }
    }
}

}  // namespace
}  // namespace kavel::shell

// The page's update chunks: the installer's bytes in base64, decoded where
// the text lies (a chunk is about a megabyte), thirty-two or sixteen
// characters a step where the processor allows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kavel::shell {

// Standard base64 into `out`; blanks skipped, the first '=' ends the input,
// leftover bits dropped: the count of bytes decoded. None when a byte outside
// the alphabet comes before the '=' (`out` then holds some of the bytes).
// `out` needs room for data.size() * 3 / 4 bytes and may be data's own
// storage: the bytes never overtake the text.
//
// `steps` picks how many characters one step may take: the most the processor
// allows, or fewer, so that the tests check every way against the others.
enum class DecodeSteps { widest, sixteen, four };
std::optional<std::size_t> decode_update_chunk_into(std::string_view data, std::span<std::uint8_t> out,
                                                    DecodeSteps steps = DecodeSteps::widest);

}  // namespace kavel::shell

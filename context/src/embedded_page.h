// The placeholder page as a Brotli stream, generated at build time.
#pragma once

#include <cstdint>
#include <span>

namespace kavel::context::detail {

std::span<const std::uint8_t> compressed_index_page();

}  // namespace kavel::context::detail

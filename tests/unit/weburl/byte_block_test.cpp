// The blocks on which the fast scans rest: the masks, bit i for byte i, from
// the one-instruction mask of this machine and from the portable one that
// other targets use, which would otherwise never run here; and the blocks
// built from fewer than sixteen bytes.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "byte_block.h"

namespace {

using namespace weburl::detail::byte_block;

TEST(ByteBlock, MasksHoldOneBitPerMatchingByte) {
    for (const std::string bytes : {"................", "x...............", "...............x", "x.x.x.x.x.x.x.x.",
                                    ".x.x.x.x.x.x.x.x", "xxxxxxxxxxxxxxxx", "..x....xx.....x."}) {
        uint32_t expected = 0;
        for (size_t i = 0; i < size; ++i) expected |= uint32_t(bytes[i] == 'x') << i;
        const Lanes matches = equal(load(bytes.data()), 'x');
        EXPECT_EQ(mask(matches), expected) << bytes;
        EXPECT_EQ(portable_mask(matches), expected) << bytes;
    }
}

TEST(ByteBlock, ShortBlocksHoldTheirBytesThenZeros) {
    const std::string bytes = "abcdefghijklmnop";
    for (size_t n = 0; n < size; ++n) {
        const Lanes lanes = load_short(bytes.data(), n);
        for (size_t i = 0; i < size; ++i) EXPECT_EQ(lanes[i], i < n ? bytes[i] : 0) << n << " bytes, lane " << i;
    }
}

}  // namespace

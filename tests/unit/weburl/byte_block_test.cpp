// The block masks on which the fast scans rest: bit i for byte i, from the
// one-instruction mask of this machine and from the portable one that other
// targets use, which would otherwise never run here.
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

}  // namespace

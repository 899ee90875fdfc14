/*
 * Pins how received and total byte counts become a whole percentage, with -1 when the total is
 * zero.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "update/update_progress.h"

namespace kavel::shell {
namespace {

TEST(UpdateChunk, PercentRoundsHalfUpAndStopsAtHundred) {
    EXPECT_EQ(update_percent(0, 0), -1);
    EXPECT_EQ(update_percent(5000, 0), -1);
    EXPECT_EQ(update_percent(333, 1000), 33);
    EXPECT_EQ(update_percent(335, 1000), 34);
    EXPECT_EQ(update_percent(995, 1000), 100);
    EXPECT_EQ(update_percent(1200, 1000), 100);
    EXPECT_EQ(update_percent(1048576, 4194304), 25);
    // Multiplying this count by 100 would overflow 64 bits; the result must still be 100.
    EXPECT_EQ(update_percent(UINT64_MAX, 1), 100);
}

}  // namespace
}  // namespace kavel::shell

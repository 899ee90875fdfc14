#include <context/window_icon.h>

#include <gtest/gtest.h>

namespace {

struct Pixel {
    int r, g, b, a;
};

Pixel at(const veneer::Icon& icon, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = icon.rgba.data() + (std::size_t{y} * icon.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(WindowIcon, IsA32By32TileWithTransparentCutCorners) {
    const veneer::Icon icon = kavel::context::app_window_icon();
    ASSERT_EQ(icon.width, 32u);
    ASSERT_EQ(icon.height, 32u);
    ASSERT_EQ(icon.rgba.size(), 4096u);

    for (auto [x, y] : {std::pair{0u, 0u}, {31u, 0u}, {0u, 31u}, {31u, 31u}, {1u, 0u}, {0u, 1u}})
        EXPECT_EQ(at(icon, x, y).a, 0) << x << "," << y;
    // Only the corners are cut: the middle of every edge is fully covered.
    for (auto [x, y] : {std::pair{16u, 0u}, {0u, 16u}, {31u, 16u}, {16u, 31u}, {16u, 16u}})
        EXPECT_EQ(at(icon, x, y).a, 255) << x << "," << y;

    const Pixel tile = at(icon, 2, 16);  // dark blue between edge and ring
    EXPECT_GT(tile.b, tile.r + 40);
    EXPECT_LT(tile.r + tile.g + tile.b, 300);
    const Pixel ring = at(icon, 4, 16);  // inside the white ring, clear of the badge
    EXPECT_GT(ring.r + ring.g + ring.b, 600);
    const Pixel badge = at(icon, 25, 26);  // the location badge at the lower right
    EXPECT_GT(badge.g, badge.r + 60);
    EXPECT_GT(badge.g, badge.b + 60);
}

TEST(WindowIcon, PixelsAreStaticNotRedrawn) {
    EXPECT_EQ(kavel::context::app_window_icon().rgba.data(), kavel::context::app_window_icon().rgba.data());
}

}  // namespace

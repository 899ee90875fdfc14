#include <context/window_icon.h>

#include <array>
#include <cstdint>
#include <optional>

namespace kavel::context {

namespace {

constexpr std::uint32_t kSize = 32;
constexpr int kSamples = 4;  // per axis, for smooth edges

struct Rgb {
    int r, g, b;
};

constexpr Rgb kNavy{0x17, 0x2B, 0x5E};
constexpr Rgb kWhite{0xF5, 0xF7, 0xFA};
constexpr Rgb kNeedleNorth{0xE8, 0x4A, 0x3C};
constexpr Rgb kNeedleSouth{0xD5, 0xDC, 0xE6};
constexpr Rgb kGreen{0x2E, 0xB8, 0x5C};

constexpr double kCentre = 16.0;

constexpr double abs(double v) { return v < 0 ? -v : v; }
constexpr double max(double a, double b) { return a < b ? b : a; }

constexpr bool in_circle(double x, double y, double cx, double cy, double radius) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// The square with its corners cut in arcs of radius 7.
constexpr bool in_tile(double x, double y) {
    constexpr double radius = 7.0;
    double dx = max(max(radius - x, x - (kSize - radius)), 0.0);
    double dy = max(max(radius - y, y - (kSize - radius)), 0.0);
    return x >= 0 && y >= 0 && x <= kSize && y <= kSize && dx * dx + dy * dy <= radius * radius;
}

// A location pin: a round head with a point below it, grown by `grow` for
// the outline that sets it off from the ring.
constexpr bool in_pin(double x, double y, double grow) {
    constexpr double cx = 25.0, cy = 23.0, radius = 4.5, tip = 30.5;
    if (in_circle(x, y, cx, cy, radius + grow)) return true;
    if (y < cy || y > tip + grow) return false;
    return abs(x - cx) <= (radius + grow) * (tip + grow - y) / (tip + grow - cy);
}

// The needle points north-east (40 degrees clockwise from up): a slim
// diamond, red towards north, pale towards south.
constexpr std::optional<Rgb> needle(double x, double y) {
    constexpr double cos_a = 0.766044, sin_a = 0.642788;
    double dx = x - kCentre, dy = y - kCentre;
    double along = dx * sin_a - dy * cos_a;  // towards the needle's north
    double across = dx * cos_a + dy * sin_a;
    if (abs(along) / 8.5 + abs(across) / 2.6 > 1.0) return std::nullopt;
    return along > 0 ? kNeedleNorth : kNeedleSouth;
}

// The colour at one point, or none where the tile is cut away.
constexpr std::optional<Rgb> paint(double x, double y) {
    if (!in_tile(x, y)) return std::nullopt;
    if (in_circle(x, y, 25.0, 23.0, 1.7)) return kWhite;
    if (in_pin(x, y, 0.0)) return kGreen;
    if (in_pin(x, y, 1.0)) return kNavy;
    if (in_circle(x, y, kCentre, kCentre, 1.3)) return kNavy;
    if (auto colour = needle(x, y)) return colour;
    if (in_circle(x, y, kCentre, kCentre, 12.5) && !in_circle(x, y, kCentre, kCentre, 10.5)) return kWhite;
    return kNavy;
}

using Pixels = std::array<std::uint8_t, std::size_t{kSize} * kSize * 4>;

constexpr Pixels draw() {
    Pixels pixels{};
    for (std::uint32_t row = 0; row < kSize; ++row) {
        for (std::uint32_t column = 0; column < kSize; ++column) {
            int covered = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    auto colour = paint(column + (sx + 0.5) / kSamples, row + (sy + 0.5) / kSamples);
                    if (!colour) continue;
                    ++covered;
                    r += colour->r;
                    g += colour->g;
                    b += colour->b;
                }
            }
            std::size_t at = (std::size_t{row} * kSize + column) * 4;
            if (covered == 0) continue;  // transparent black
            constexpr int all = kSamples * kSamples;
            pixels[at] = static_cast<std::uint8_t>((r + covered / 2) / covered);
            pixels[at + 1] = static_cast<std::uint8_t>((g + covered / 2) / covered);
            pixels[at + 2] = static_cast<std::uint8_t>((b + covered / 2) / covered);
            pixels[at + 3] = static_cast<std::uint8_t>((covered * 255 + all / 2) / all);
        }
    }
    return pixels;
}

// Drawn by the compiler; the program only points at it.
constexpr Pixels kPixels = draw();

}  // namespace

veneer::Icon app_window_icon() { return {.width = kSize, .height = kSize, .rgba = kPixels}; }

}  // namespace kavel::context

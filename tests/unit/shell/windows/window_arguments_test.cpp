/*
 * Checks how the window commands turn loosely given arguments into usable ones: sizes are bounded,
 * operation names matched exactly, labels filtered, titles given a default and a page script put
 * together. The functions are called directly, without opening a window.
 */
#include <gtest/gtest.h>

#include "windows/open_window_command.h"
#include "windows/window_ctl_command.h"

namespace kavel::shell {
namespace {

// Compares doubles exactly, which works because values such as 1000.5 have an exact binary form.
void expect_size(veneer::LogicalSize size, double width, double height) {
    EXPECT_EQ(size.width, width);
    EXPECT_EQ(size.height, height);
}

TEST(WindowSize, ControlAndNewWindowsHaveTheirOwnBounds) {
    expect_size(bounded_size(std::nullopt, std::nullopt, kWindowCtlBounds), 1280, 800);
    // Each side is bounded on its own: 100 rises to the least width 320 while 5000 falls to the
    // greatest height 4320. Only a missing side gets the default; 0 and -1 are raised to the
    // minimum.
    expect_size(bounded_size(100, 5000, kWindowCtlBounds), 320, 4320);
    expect_size(bounded_size(7680, 240, kWindowCtlBounds), 7680, 240);
    expect_size(bounded_size(1000.5, -1, kWindowCtlBounds), 1000.5, 240);
    expect_size(bounded_size(0, 1e9, kWindowCtlBounds), 320, 4320);

    expect_size(bounded_size(std::nullopt, std::nullopt, kOpenWindowBounds), 1280, 800);
    // New windows have a higher minimum, 480 by 360, so 300 becomes 480 here but would stay above
    // the control minimum of 320.
    expect_size(bounded_size(300, 5000, kOpenWindowBounds), 480, 4320);
    expect_size(bounded_size(1000.5, 359.5, kOpenWindowBounds), 1000.5, 360);
}

TEST(WindowOp, ExactNamesOnly) {
    EXPECT_EQ(parse_window_op("size"), WindowOp::Size);
    EXPECT_EQ(parse_window_op("close"), WindowOp::Close);
    EXPECT_EQ(parse_window_op("front"), WindowOp::Front);
    EXPECT_EQ(parse_window_op("framed"), WindowOp::Framed);
    EXPECT_EQ(parse_window_op("frameless"), WindowOp::Frameless);
    EXPECT_EQ(parse_window_op("maximize"), WindowOp::Maximize);
    EXPECT_EQ(parse_window_op("fullscreen"), WindowOp::Fullscreen);
    for (const char* other : {"Size", " size", "size ", "minimize", "hide", ""}) EXPECT_FALSE(parse_window_op(other));
}

TEST(WindowLabel, KeepsAsciiLettersDigitsDashesUnderscoresUpTo48) {
    EXPECT_EQ(sanitize_window_label(std::string("My Window #2!")), "MyWindow2");
    EXPECT_EQ(sanitize_window_label(std::string("kavel-battle-\u06F1_x/y")), "kavel-battle-_xy");
    EXPECT_EQ(sanitize_window_label(std::string("\u0641\u0627 !?")), "kavel-game");
    EXPECT_EQ(sanitize_window_label(std::string("")), "kavel-game");
    EXPECT_EQ(sanitize_window_label(std::nullopt), "kavel-game");
    EXPECT_EQ(sanitize_window_label(std::string(60, 'a')), std::string(48, 'a'));
    // Characters are dropped before the length is counted: the two spaces take no room, "b" is the
    // 48th character and "c" is cut.
    EXPECT_EQ(sanitize_window_label(std::string(47, 'a') + "  bc"), std::string(47, 'a') + "b");
}

TEST(WindowTitle, GivenTitleUnchangedElseTheProductWord) {
    EXPECT_EQ(default_window_title(std::nullopt), "کاول");
    // Only a missing title gets the default; a blank one is kept.
    EXPECT_EQ(default_window_title(std::string("")), "");
    EXPECT_EQ(default_window_title(std::string("  Battle  ")), "  Battle  ");
}

TEST(SecondaryWindowScript, PanelAddressQuotedThenThePageScript) {
    // The quotes in the address must come out escaped, or they would end the script's string
    // literal early.
    EXPECT_EQ(secondary_window_script("https://app.kavel.localhost:8443/app/x?a=\"1\"", "BODY"),
              "window.__KV_PANEL_URL=\"https://app.kavel.localhost:8443/app/x?a=\\\"1\\\"\";\nBODY");
}

}  // namespace
}  // namespace kavel::shell

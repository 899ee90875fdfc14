#include <context/app_context.h>

#include <string>

#include <gtest/gtest.h>

namespace {

using kavel::context::embedded_assets;
using kavel::context::EmbeddedAsset;
using kavel::context::EmbeddedAssets;

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(EmbeddedAssets, PlaceholderPageDecompressesToAnEmptyBody) {
    const EmbeddedAssets assets = embedded_assets();
    ASSERT_EQ(assets.entries().size(), 1u);
    EXPECT_EQ(assets.entries()[0].path, "/index.html");

    auto page = assets.get("/index.html");
    ASSERT_TRUE(page.has_value());
    const std::string html = text(*page);
    EXPECT_EQ(html.size(), 472u);
    EXPECT_LT(assets.entries()[0].stored.size(), html.size());
    EXPECT_TRUE(html.starts_with("<!doctype html>\n<!--\n")) << html;
    EXPECT_TRUE(html.ends_with("-->\n<html><body></body></html>\n")) << html;
    for (const char* absent : {"<head", "<title", "<script", "\r"})
        EXPECT_EQ(html.find(absent), std::string::npos) << absent;
}

TEST(EmbeddedAssets, OnlyTheExactPathYieldsThePage) {
    const EmbeddedAssets assets = embedded_assets();
    for (const char* path : {"", "/", "index.html", "/index.html/", "/INDEX.html", "/index.htm", "//index.html",
                             "/index.html?x=1", "/assets/index.html"})
        EXPECT_FALSE(assets.get(path).has_value()) << path;
}

TEST(EmbeddedAssets, DamagedStreamYieldsNothingRatherThanPartOfThePage) {
    const auto stored = embedded_assets().entries()[0].stored;
    const EmbeddedAsset cut[] = {{"/index.html", stored.first(stored.size() - 8)}};
    EXPECT_FALSE(EmbeddedAssets(cut).get("/index.html").has_value());

    std::vector<std::uint8_t> trailing(stored.begin(), stored.end());
    trailing.push_back(0);
    const EmbeddedAsset longer[] = {{"/index.html", trailing}};
    EXPECT_FALSE(EmbeddedAssets(longer).get("/index.html").has_value());
}

}  // namespace

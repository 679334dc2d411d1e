/*
 * Checks the generated asset table: lookup of the root in its different forms, decompression of
 * every built file, and refusal of unknown paths and corrupt data.
 */
#include "shell/assets/asset_table.h"

#include <gtest/gtest.h>

namespace kuvari::shell {
namespace {

TEST(EmbeddedAssets, IndexAndRootAnswerTheEntryPage) {
  auto table = embedded_assets();
  const EmbeddedAsset* root = find_asset(table, "/");
  ASSERT_NE(root, nullptr);
  // Pointer equality shows that "/", "/index.html" and a query all resolve to the same entry.
  EXPECT_EQ(root, find_asset(table, "/index.html"));
  EXPECT_EQ(root, find_asset(table, "/?x=1"));
  EXPECT_EQ(root->mime, "text/html");
  auto html = decompress_asset(*root);
  ASSERT_TRUE(html);
  EXPECT_NE(html->find("<div id=\"root\">"), std::string::npos);
}

// Only files under /assets/ are counted, and each of them must also decompress.
TEST(EmbeddedAssets, OneBundleOneStyleSheetNineFonts) {
  int scripts = 0, styles = 0, fonts = 0;
  for (const auto& asset : embedded_assets()) {
    if (!asset.path.starts_with("/assets/")) continue;
    scripts += asset.path.ends_with(".js");
    styles += asset.path.ends_with(".css");
    fonts += asset.path.ends_with(".woff2");
    EXPECT_TRUE(decompress_asset(asset)) << asset.path;
  }
  EXPECT_EQ(scripts, 1);
  EXPECT_EQ(styles, 1);
  EXPECT_EQ(fonts, 9);
  EXPECT_NE(find_asset(embedded_assets(), "/site.webmanifest"), nullptr);
}

TEST(EmbeddedAssets, UnknownPathsAreMissing) {
  EXPECT_EQ(find_asset(embedded_assets(), "/nope.js"), nullptr);
  // Lookup is exact string equality with no normalisation, so a path with ".." never matches.
  EXPECT_EQ(find_asset(embedded_assets(), "/assets/../index.html"), nullptr);
}

TEST(EmbeddedAssets, CorruptDataIsAnError) {
  const unsigned char junk[] = {0xff, 0x00, 0x13};
  // Three arbitrary bytes must fail rather than yield an empty or partial file.
  EXPECT_FALSE(decompress_asset(EmbeddedAsset{"/x", "text/plain", junk, sizeof junk}));
}

}  // namespace
}  // namespace kuvari::shell

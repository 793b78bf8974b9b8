// SPDX-License-Identifier: MIT
#include "font/font.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <set>

namespace dalmoret {
namespace {

TEST(GlyphFont, BlocksBlanksAndBarHaveTheirFixedPatterns) {
  const auto& font = glyphFont();
  const struct {
    int code;
    Glyph rows;
  } cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {32, {0, 0, 0, 0, 0, 0, 0, 0}},
      {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {220, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {223, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {221, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
      {222, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
      {179, {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(font[static_cast<std::size_t>(entry.code)], entry.rows) << "code " << entry.code;
  }
}

TEST(GlyphFont, PrintableCharactersAreDistinctAndVisible) {
  const auto& font = glyphFont();
  std::set<Glyph> seen;
  for (int code = 33; code < 127; ++code) {
    const Glyph& glyph = font[static_cast<std::size_t>(code)];
    EXPECT_NE(glyph, Glyph{}) << "code " << code;
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code;
  }
  for (int code : {160, 161, 162, 163, 237, 254}) {  // á í ó ú φ ■
    EXPECT_TRUE(seen.insert(font[static_cast<std::size_t>(code)]).second) << "code " << code;
  }
}

TEST(GlyphFont, CapitalAHasAPeakACrossbarAndTwoLegs) {
  const Glyph& a = glyphFont()['A'];
  EXPECT_EQ(a[7], 0);  // the bottom row is the gap to the next text row
  int widest = 0;
  for (std::size_t row = 2; row < 6; ++row) widest = std::max(widest, std::popcount(a[row]));
  EXPECT_LT(std::popcount(a[0]), widest);  // narrow at the top, crossbar below
  for (std::size_t row : {5, 6}) {
    // Two runs of set pixels: each leg begins where a set bit follows a clear one.
    const unsigned bits = a[row];
    EXPECT_EQ(std::popcount((bits & ~(bits >> 1)) & 0xFFu), 2) << "row " << row;
  }
}

}  // namespace
}  // namespace dalmoret

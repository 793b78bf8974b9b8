// SPDX-License-Identifier: MIT
#include "runtime/printable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dalmoret {
namespace {

using namespace std::string_literals;

TEST(PrintableText, EscapesWhatATerminalWouldActOn) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases{
      {"", ""},
      {"keys.txt 220 {Enter}", "keys.txt 220 {Enter}"},
      {"año ñandú €", "año ñandú €"},
      // A terminal title and a clipboard write, as a hostile script holds them.
      {"\x1b]0;PWNED\x07", "\\x1b]0;PWNED\\x07"},
      {"\x1b]52;c;SGVsbG8=\x1b\\", "\\x1b]52;c;SGVsbG8=\\x1b\\x5c"},
      {"a\0b\tc\nd\re\x7f"s, "a\\x00b\\x09c\\x0ad\\x0de\\x7f"},
      {"C:\\dir", "C:\\x5cdir"},
      // C1 controls in UTF-8: U+009B is a CSI to some terminals.
      {"\xc2\x9b"
       "31m \xc2\x85",
       "\\xc2\\x9b31m \\xc2\\x85"},
      // Broken UTF-8: a lone continuation, a bad lead, an overlong form, a
      // surrogate, a sequence cut short at the end and in the middle.
      {"\x80", "\\x80"},
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"ab\xc3", "ab\\xc3"},
      {"\xe2\x82z", "\\xe2\\x82z"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(printableText(test.text), test.shown) << test.shown;
  }
}

TEST(PrintableText, ShowsWhatWouldFoolTheEyeByItsCodePoint) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      // A right-to-left override makes "230 12 5.0" look like "230 12 0.5".
      {"230 12 \u202e5.0", "230 12 \\u{202e}5.0"},
      {"\u202a\u202b\u202c\u202d", "\\u{202a}\\u{202b}\\u{202c}\\u{202d}"},
      {"\u2066a\u2067b\u2068c\u2069", "\\u{2066}a\\u{2067}b\\u{2068}c\\u{2069}"},
      // Zero-width characters and the byte-order mark hide inside a number.
      {"2\u200b3\u200c0\u200d\u2060\ufeff", "2\\u{200b}3\\u{200c}0\\u{200d}\\u{2060}\\u{feff}"},
      // Spaces that look like blanks but are no separators.
      {"230\u00a012", "230\\u{a0}12"},
      {"1\u2009000\u202f5\u3000\u2028", "1\\u{2009}000\\u{202f}5\\u{3000}\\u{2028}"},
      // Unassigned code points, in the first plane and beyond it.
      {"\u0378 \U000e0080 \U0010ffff", "\\u{378} \\u{e0080} \\u{10ffff}"},
      // Letters of every script stay, the last and first of a range too.
      {"ÿ Ω я א 中 😀 \u0377", "ÿ Ω я א 中 😀 \u0377"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(printableText(test.text), test.shown) << test.shown;
  }
}

}  // namespace
}  // namespace dalmoret

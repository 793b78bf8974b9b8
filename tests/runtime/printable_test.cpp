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
       "31m \xc2\x85 \xc2\xa0",
       "\\xc2\\x9b31m \\xc2\\x85 \xc2\xa0"},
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

}  // namespace
}  // namespace dalmoret

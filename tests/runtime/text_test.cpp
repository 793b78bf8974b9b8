// SPDX-License-Identifier: MIT
#include "runtime/text.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "runtime/run_error.hpp"
#include "support/run_error_of.hpp"

namespace dalmoret {
namespace {

using support::runErrorOf;

using namespace std::string_literals;

TEST(TextOperations, CutRepeatAndBuildTexts) {
  const Text text = "Tension";
  EXPECT_EQ(leftPart(text, 3), "Ten");
  EXPECT_EQ(leftPart(text, 0), "");
  EXPECT_EQ(leftPart(text, 50), "Tension");
  EXPECT_EQ(middlePart(text, 2, 3), "ens");
  // Positions count from 1, so position 5 of the seven letters is the "i". A length of 10 is cut
  // to the three characters that remain instead of failing.
  EXPECT_EQ(middlePart(text, 5, 10), "ion");
  EXPECT_EQ(middlePart(text, 7, 1), "n");
  // Position 8 is one past the last letter and still legal: it gives an empty text, whereas
  // position 0 raises an error.
  EXPECT_EQ(middlePart(text, 8, 1), "");
  EXPECT_EQ(middlePart(text, 1, 0), "");
  // Just the first character of the second argument is repeated.
  EXPECT_EQ(repeatText(3, "ab"), "aaa");
  EXPECT_EQ(repeatText(0, "a"), "");
  EXPECT_EQ(characterFromCode(0), "\0"s);
  EXPECT_EQ(characterFromCode(254), "\xFE");
  // Code 0 is an ordinary character inside a text.
  EXPECT_EQ(textLength("a\0b"s), 3);
  // The s suffix keeps code 0 in the literal. Without it the text would be built from a C string
  // and end before that code.
  EXPECT_EQ(middlePart("a\0b"s, 2, 2), "\0b"s);
}

TEST(TextOperations, IllegalArgumentsRaiseFive) {
  // The values sit just outside what is allowed: counts of -1, start 0 where positions begin at 1,
  // and codes on either side of 0 to 255. An empty text has no first character to repeat.
  const std::function<void()> calls[] = {
      [] { leftPart("abc", -1); },      [] { middlePart("abc", 0, 1); },
      [] { middlePart("abc", 1, -1); }, [] { repeatText(-1, "a"); },
      [] { repeatText(2, ""); },        [] { characterFromCode(-1); },
      [] { characterFromCode(256); },
  };
  for (std::size_t index = 0; index < std::size(calls); ++index) {
    EXPECT_EQ(runErrorOf(calls[index]), 5) << "call " << index;
  }
}

TEST(TextOperations, ComparisonIsByUnsignedCodeThenLength) {
  // Each text is less than the next one.
  const Text ascending[] = {""s, "\0x"s, " "s, "0"s, "00"s, "1"s, "a"s, "\x80"s, "\xFF"s};
  // Comparing every pair in both orders also checks antisymmetry. The entry 0x80 must come after
  // "a", which fails if characters are compared as signed, since it would then be -128. "00"
  // before "1" shows that length decides only between equal prefixes.
  for (std::size_t i = 0; i < std::size(ascending); ++i) {
    for (std::size_t j = 0; j < std::size(ascending); ++j) {
      const int expected = i < j ? -1 : (i > j ? 1 : 0);
      const int result = compareText(ascending[i], ascending[j]);
      // Reduces the result to -1, 0 or 1, because only its sign is expected to matter.
      EXPECT_EQ((result > 0) - (result < 0), expected) << i << " vs " << j;
    }
  }
  EXPECT_EQ(compareText("ab\0"s, "ab\0"s), 0);
  EXPECT_LT(compareText("ab"s, "ab\0"s), 0);
}

TEST(CodePage437, EveryCodeHasItsOwnCharacterAndComesBack) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t character = unicodeOfCode(static_cast<unsigned char>(code));
    // The insertion fails on a repeated character, so passing all 256 codes proves that no two
    // share one.
    EXPECT_TRUE(seen.insert(character).second) << "code " << code;
    EXPECT_EQ(codeOfUnicode(character), code);
    const Text single = characterFromCode(code);
    EXPECT_EQ(fromUtf8(toUtf8(single)), single) << "code " << code;
  }
}

TEST(CodePage437, KnownCharacters) {
  const struct {
    int code;
    char32_t character;
  } cases[] = {
      {0, 0x0000},   {1, 0x263A},   {7, 0x2022},   {13, 0x266A},  {31, 0x25BC},  {32, U' '},
      {65, U'A'},    {126, U'~'},   {127, 0x2302}, {128, 0x00C7}, {160, 0x00E1}, {161, 0x00ED},
      {162, 0x00F3}, {163, 0x00FA}, {164, 0x00F1}, {179, 0x2502}, {196, 0x2500}, {219, 0x2588},
      {224, 0x03B1}, {237, 0x03C6}, {254, 0x25A0}, {255, 0x00A0},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(unicodeOfCode(static_cast<unsigned char>(entry.code)), entry.character)
        << "code " << entry.code;
  }
  EXPECT_EQ(codeOfUnicode(0x20AC), -1);  // euro sign
  // Code 13 is reached from two characters, the note U+266A and the carriage return, but
  // unicodeOfCode gives back only the note.
  EXPECT_EQ(codeOfUnicode(U'\r'), 13);   // control characters keep their codes
}

TEST(CodePage437, FromUtf8TurnsLiteralsIntoCodes) {
  EXPECT_EQ(fromUtf8("Tensión primario:"), "Tensi\xA2n primario:");
  EXPECT_EQ(fromUtf8("Sección φ ■ ─ í á ú"), "Secci\xA2n \xED \xFE \xC4 \xA1 \xA0 \xA3");
  EXPECT_EQ(toUtf8("Tensi\xA2n \xFE"), "Tensión ■");
  EXPECT_EQ(fromUtf8("a\0b"s), "a\0b"s);
}

TEST(CodePage437, FromUtf8ReplacesWhatItCannotRead) {
  // A well-formed character that the code page lacks becomes one question mark, however many bytes
  // it takes. Malformed input gives one for each unreadable byte, so the surrogate gives three.
  // The C3 literal is split before "A" because A is a hex digit and would be read as part of the
  // escape.
  const struct {
    std::string utf8;
    Text expected;
  } cases[] = {
      {"5 €", "5 ?"},                 // no such character in the code page
      {"x\xF0\x9F\x98\x80y", "x?y"},  // four-byte character, none either
      {"\xC3"
       "A",
       "?A"},                        // lead byte without its continuation
      {"\x80\xBF", "??"},            // stray continuation bytes
      {"\xC0\x80", "??"},            // overlong form of code 0
      {"\xED\xA0\x80", "???"},       // surrogate
      {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
      {"ab\xE2\x94", "ab??"},        // cut off at the end
      {"\xFF\xFE", "??"},            // never valid
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(fromUtf8(entry.utf8), entry.expected) << entry.utf8;
  }
}

}  // namespace
}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#pragma once

// Texts of the program: code page 437 characters, 8 bits each, with an
// explicit length (code 0 is an ordinary character). std::string compares by
// unsigned code, as the program's text comparison requires.

#include <string>
#include <string_view>

namespace dalmoret {

using Text = std::string;

// Number of characters of a text.
int textLength(const Text& text);

// The first `count` characters; all of the text when it is shorter. A
// negative count raises run-time error 5.
Text leftPart(const Text& text, int count);

// `count` characters from position `start` (counted from 1), fewer when the
// text ends first, empty when start lies past the end. start < 1 or count < 0
// raises 5.
Text middlePart(const Text& text, int start, int count);

// `count` copies of the first character of `pattern`. count < 0 or an empty
// pattern raises 5.
Text repeatText(int count, const Text& pattern);

// The one-character text of a code from 0 to 255; anything else raises 5.
Text characterFromCode(int code);

// Negative, zero or positive as a is less than, equal to or greater than b,
// comparing by unsigned code, the shorter text being the lesser on a tie.
int compareText(const Text& a, const Text& b);

// Code page 437 <-> Unicode. fromUtf8 turns the program's own UTF-8 string
// literals (and typed UTF-8 letters) into code page 437; a character the code
// page lacks becomes '?'. toUtf8 is the reverse, for terminals and files.
Text fromUtf8(std::string_view utf8);
std::string toUtf8(const Text& text);
char32_t unicodeOfCode(unsigned char code);
enum class Utf8Status {
  complete,   // a well-formed character
  malformed,  // not a character: a bad lead or continuation byte, an overlong
              // form, a surrogate or beyond U+10FFFF
  truncated,  // the bytes end inside a character that may yet be well formed
};

struct Utf8Decoded {
  char32_t character;  // when complete
  std::size_t length;  // bytes it takes when complete; when malformed, the
                       // bytes to skip (at least 1); when truncated, all
  Utf8Status status;
};

// Decodes the UTF-8 character at the start of `bytes`, which is not empty.
Utf8Decoded decodeUtf8(std::string_view bytes);

// Appends the UTF-8 form of a Unicode character.
void appendUtf8(std::string& out, char32_t character);
// The code page 437 code of a Unicode character, or -1 when it has none.
int codeOfUnicode(char32_t character);

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#include "runtime/printable.hpp"

#include <algorithm>

#include "runtime/hidden_characters.hpp"
#include "runtime/text.hpp"

namespace dalmoret {

namespace {

void appendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  for (const char byte : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative without this cast, and its
    // shifted value would index before the table.
    const auto code = static_cast<unsigned char>(byte);
    out += "\\x";
    out += kHexDigits[code >> 4];
    out += kHexDigits[code & 0xf];
  }
}

bool isHidden(char32_t character) {
  // The search stops at the first range starting past the character, so only the range before it
  // can hold the character; the table must be sorted by start, without overlaps.
  const auto after =
      std::upper_bound(kHiddenCharacters.begin(), kHiddenCharacters.end(), character,
                       [](char32_t code, const CodeRange& range) { return code < range.first; });
  return after != kHiddenCharacters.begin() && character <= (after - 1)->last;
}

void appendCodePoint(std::string& out, char32_t character) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kHexDigits[character & 0xfU];
    character >>= 4U;
  } while (character != 0);
  out += "\\u{";
  while (count > 0) out += digits[--count];
  out += '}';
}

}  // namespace

std::string printableText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto code = static_cast<unsigned char>(text[at]);
    if (code >= 0x20 && code < 0x7f && code != '\\') {
      shown += text[at++];
      continue;
    }
    if (code < 0x80) {
      appendEscaped(shown, text.substr(at, 1));
      ++at;
      continue;
    }
    const Utf8Decoded decoded = decodeUtf8(text.substr(at));
    // A cut-off sequence is as broken as a bad one: each byte is shown.
    const std::size_t length = decoded.status == Utf8Status::complete ? decoded.length : 1;
    // A C1 control is escaped by its bytes, not its code point: U+0085 becomes \xc2\x85.
    const bool control = decoded.character >= 0x80 && decoded.character <= 0x9f;
    if (decoded.status == Utf8Status::complete && !control) {
      if (isHidden(decoded.character)) {
        appendCodePoint(shown, decoded.character);
      } else {
        shown += text.substr(at, length);
      }
    } else {
      appendEscaped(shown, text.substr(at, length));
    }
    // After a broken sequence this moves one byte, so the next is decoded afresh: e2 41 gives
    // \xe2, then A.
    at += length;
  }
  return shown;
}

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#include "runtime/text.hpp"

#include <array>
#include <cstddef>

#include "runtime/run_error.hpp"

namespace dalmoret {
namespace {

// The Unicode character each code page 437 code shows. Codes 1-31 and 127
// are the graphic symbols the screen draws for them, not control characters.
constexpr std::array<char32_t, 256> kUnicodeOfCode{
    // 0x00
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    // 0x10
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    // 0x20
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  //
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    // 0x30
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  //
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    // 0x40
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  //
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    // 0x50
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  //
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    // 0x60
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  //
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    // 0x70
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  //
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    // 0x80
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    // 0x90
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    // 0xA0
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    // 0xB0
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    // 0xC0
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    // 0xD0
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    // 0xE0
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    // 0xF0
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

}  // namespace

// The lead byte fixes the length and the smallest value that length may carry, then each
// continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC. The first byte is read without
// a size check, so the caller must make sure there is one.
Utf8Decoded decodeUtf8(std::string_view bytes) {
  const auto byteAt = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
  const unsigned char lead = byteAt(0);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    return {lead, 1, Utf8Status::complete};
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // C0 and C1 are left out of this range because they could only begin overlong forms of ASCII.
    length = 2;
    value = lead & 0x1Fu;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    // The lead E0 alone does not rule out an overlong form: E0 80 80 decodes to 0, which the
    // comparison with `smallest` after the loop rejects.
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    smallest = 0x10000;
  } else {
    // A stray continuation byte (80-BF), C0, C1 or F5-FF: length 1 lets a caller step over it.
    return {0, 1, Utf8Status::malformed};
  }
  for (std::size_t index = 1; index < length; ++index) {
    // Tested before the byte is read, so the view is never overrun. E2 82 on its own is truncated
    // with length 2.
    if (index == bytes.size()) return {0, index, Utf8Status::truncated};
    const unsigned char next = byteAt(index);
    // The length stops short of the offending byte, which may itself begin a character: E2 41 is
    // malformed with length 1, leaving the 41 to be decoded next.
    if ((next & 0xC0u) != 0x80u) return {0, index, Utf8Status::malformed};
    value = (value << 6) | (next & 0x3Fu);
  }
  // These can be judged only on the whole value: ED A0 80 gives the surrogate 0xD800, and F4 90 80
  // 80 gives 0x110000, just past the last character.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return {0, length, Utf8Status::malformed};
  }
  return {value, length, Utf8Status::complete};
}

// The reverse of decodeUtf8, choosing the shortest form by range: U+00F1 becomes C3 B1. The value
// is not checked, so surrogates and numbers beyond U+10FFFF are for the caller to keep out.
void appendUtf8(std::string& out, char32_t character) {
  const auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (character < 0x80) {
    put(character);
  } else if (character < 0x800) {
    put(0xC0 | (character >> 6));
    put(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    put(0xE0 | (character >> 12));
    put(0x80 | ((character >> 6) & 0x3F));
    put(0x80 | (character & 0x3F));
  } else {
    put(0xF0 | (character >> 18));
    put(0x80 | ((character >> 12) & 0x3F));
    put(0x80 | ((character >> 6) & 0x3F));
    put(0x80 | (character & 0x3F));
  }
}

int textLength(const Text& text) { return static_cast<int>(text.size()); }

Text leftPart(const Text& text, int count) {
  // Must come before the cast, which would turn -1 into a huge size and return the whole text.
  if (count < 0) raiseError(ErrorNumber::illegalCall);
  return text.substr(0, static_cast<std::size_t>(count));
}

Text middlePart(const Text& text, int start, int count) {
  if (start < 1 || count < 0) raiseError(ErrorNumber::illegalCall);
  const auto first = static_cast<std::size_t>(start - 1);
  // substr throws std::out_of_range for a start beyond the size, so such starts are answered here.
  // With a text of 3 characters, start 4 gives first = 3 and an empty result.
  if (first >= text.size()) return Text{};
  return text.substr(first, static_cast<std::size_t>(count));
}

Text repeatText(int count, const Text& pattern) {
  // The pattern is checked even for a count of 0, so repeatText(0, "") raises too; front() below
  // needs a character to read.
  if (count < 0 || pattern.empty()) raiseError(ErrorNumber::illegalCall);
  return Text(static_cast<std::size_t>(count), pattern.front());
}

Text characterFromCode(int code) {
  if (code < 0 || code > 255) raiseError(ErrorNumber::illegalCall);
  return Text(1, static_cast<char>(static_cast<unsigned char>(code)));
}

int compareText(const Text& a, const Text& b) {
  const std::size_t shorter = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t index = 0; index < shorter; ++index) {
    // Compared as plain char, codes from 128 up could be negative and sort before ASCII; unsigned,
    // 0xA4 comes after 'z' (0x7A).
    const auto left = static_cast<unsigned char>(a[index]);
    const auto right = static_cast<unsigned char>(b[index]);
    if (left != right) return left < right ? -1 : 1;
  }
  // One text is a prefix of the other here, or they are equal, so length decides: "AB" comes
  // before "ABC".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// An unsigned char cannot exceed 255, so the index always falls within the 256 entries.
char32_t unicodeOfCode(unsigned char code) { return kUnicodeOfCode[code]; }

// Besides the graphic symbols, the ASCII control characters map to their own
// codes, so typed Enter, Backspace or Escape keep their key codes.
int codeOfUnicode(char32_t character) {
  // Answered before the table is searched, since the table has symbols at the control codes:
  // U+001B gives 27, and so does U+2190, through the search.
  if (character < 0x80) return static_cast<int>(character);
  for (int code = 0; code < 256; ++code) {
    if (kUnicodeOfCode[static_cast<std::size_t>(code)] == character) return code;
  }
  return -1;
}

Text fromUtf8(std::string_view utf8) {
  Text text;
  // Enough for any input, since each character pushed uses up at least one byte.
  text.reserve(utf8.size());
  std::size_t position = 0;
  while (position < utf8.size()) {
    const Utf8Decoded decoded = decodeUtf8(utf8.substr(position));
    if (decoded.status != Utf8Status::complete) {
      text.push_back('?');
      ++position;
      continue;
    }
    const int code = codeOfUnicode(decoded.character);
    text.push_back(code < 0 ? '?' : static_cast<char>(static_cast<unsigned char>(code)));
    position += decoded.length;
  }
  return text;
}

// Not an exact inverse of fromUtf8 for control codes: a line feed read there is stored as 10, but
// written here as the symbol U+25D9. Line breaks for a terminal or file therefore have to be added
// after the conversion.
std::string toUtf8(const Text& text) {
  std::string utf8;
  // Only a starting size: codes from 128 up, and the symbols of 1-31 and 127, take two or three
  // bytes each.
  utf8.reserve(text.size());
  for (const char character : text) {
    appendUtf8(utf8, unicodeOfCode(static_cast<unsigned char>(character)));
  }
  return utf8;
}

}  // namespace dalmoret

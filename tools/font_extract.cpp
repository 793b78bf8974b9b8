// SPDX-License-Identifier: MIT
// Build-time generator: finds the 256 x 8-byte character table of an
// IBM-compatible graphics BIOS image and writes it as a C++ header.
//
//   font_extract <bios-image> <header-to-write>
//
// The table is recognised by its structure alone, at every byte offset of the
// file. Exactly one match is required; otherwise nothing is written and the
// tool fails, which stops the build.

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kGlyphCount = 256;
constexpr std::size_t kGlyphBytes = 8;
constexpr std::size_t kTableBytes = kGlyphCount * kGlyphBytes;

using Rows = std::array<unsigned char, kGlyphBytes>;

struct GlyphCheck {
  std::size_t code;
  Rows rows;
};

// Glyphs whose bit patterns are fixed in every such font: the two blanks, the
// full and half blocks, and the single vertical line of the box drawing set.
constexpr std::array<GlyphCheck, 8> kChecks{{
    {0, {0, 0, 0, 0, 0, 0, 0, 0}},
    {32, {0, 0, 0, 0, 0, 0, 0, 0}},
    {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {220, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    {223, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
    {221, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
    {222, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
    {179, {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},
}};

bool tableAt(const std::vector<unsigned char>& image, std::size_t offset) {
  for (const GlyphCheck& check : kChecks) {
    const std::size_t start = offset + check.code * kGlyphBytes;
    for (std::size_t row = 0; row < kGlyphBytes; ++row) {
      if (image[start + row] != check.rows[row]) return false;
    }
  }
  return true;
}

std::string baseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string headerText(const std::vector<unsigned char>& image, std::size_t offset,
                       const std::string& sourceName) {
  std::ostringstream out;
  out << "// Generated at build time by font_extract from " << sourceName << ",\n"
      << "// offset " << offset << ". Do not edit.\n"
      << "#pragma once\n\n"
      << "#include \"font/font.hpp\"\n\n"
      << "namespace dalmoret {\n\n"
      << "inline constexpr std::array<Glyph, 256> kGeneratedGlyphs{{\n";
  char byteText[8];
  for (std::size_t code = 0; code < kGlyphCount; ++code) {
    out << "    {";
    for (std::size_t row = 0; row < kGlyphBytes; ++row) {
      std::snprintf(byteText, sizeof byteText, "0x%02X", image[offset + code * kGlyphBytes + row]);
      out << (row == 0 ? "" : ", ") << byteText;
    }
    out << "},  // " << code << "\n";
  }
  out << "}};\n\n}  // namespace dalmoret\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: font_extract <bios-image> <header-to-write>\n";
    return 2;
  }
  const std::string sourcePath = argv[1];
  const std::string headerPath = argv[2];

  std::ifstream source(sourcePath, std::ios::binary);
  if (!source) {
    std::cerr << "font_extract: cannot read " << sourcePath << "\n";
    return 1;
  }
  const std::vector<unsigned char> image{std::istreambuf_iterator<char>(source),
                                         std::istreambuf_iterator<char>()};

  std::vector<std::size_t> matches;
  for (std::size_t offset = 0; offset + kTableBytes <= image.size(); ++offset) {
    if (tableAt(image, offset)) matches.push_back(offset);
  }
  if (matches.size() != 1) {
    std::cerr << "font_extract: " << sourcePath << ": expected exactly one 8x8 character table"
              << " (blank 0 and 32, blocks 219-223, bar 179), found " << matches.size()
              << ". Name another graphics BIOS image with -DDALMORET_FONT_SOURCE=<file>.\n";
    return 1;
  }

  const std::string text = headerText(image, matches.front(), baseName(sourcePath));
  std::ofstream header(headerPath, std::ios::binary | std::ios::trunc);
  header << text;
  header.close();
  if (!header) {
    std::cerr << "font_extract: cannot write " << headerPath << "\n";
    std::remove(headerPath.c_str());
    return 1;
  }
  return 0;
}

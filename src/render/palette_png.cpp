// SPDX-License-Identifier: MIT
#include "render/palette_png.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace dalmoret {
namespace {

// Encodes palette images as PNG and bytes as base64, both into strings in memory. palettePng
// checks the image, has its indexes packed into rows, builds the colour and row-pointer tables and
// passes them to writePng, which drives libpng; libpng hands the encoded bytes back through
// appendToString. The row pointers refer into the packed buffer, so it must stay alive and
// unresized until writePng returns.
constexpr int kQuickCompressionLevel = 2;

// libpng may deliver the file in many pieces; the io pointer is the string that writePng
// registered.
extern "C" void appendToString(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// A null flush function would select libpng's default, which treats the io pointer as a FILE; here
// it is a string.
extern "C" void flushNothing(png_structp) {}

// libpng reports a failure (only memory can run out here) by jumping back
// to the setjmp; nothing is printed, the caller gets no bytes.
extern "C" void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
extern "C" void onPngWarning(png_structp, png_const_charp) {}

// PNG palettes have no 3-bit depth, so 5 to 16 colours take 4 bits.
int bitDepthFor(std::size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  return 4;
}

// The rows packed at `bitDepth`, leftmost pixel in the high bits. A row
// like the one above it (most rows of a scaled screen) is copied.
std::vector<png_byte> packedRows(const IndexedImage& image, int bitDepth) {
  const std::size_t width = static_cast<std::size_t>(image.widthPx);
  // Rounded up to whole bytes: 10 pixels at 2 bits are 20 bits, (20 + 7) / 8 = 3 bytes.
  const std::size_t rowBytes = (width * static_cast<std::size_t>(bitDepth) + 7) / 8;
  std::vector<png_byte> packed(rowBytes * static_cast<std::size_t>(image.heightPx), 0);
  const std::size_t perByte = static_cast<std::size_t>(8 / bitDepth);
  for (std::size_t y = 0; y < static_cast<std::size_t>(image.heightPx); ++y) {
    const std::uint8_t* row = &image.indexes[y * width];
    png_byte* out = &packed[y * rowBytes];
    // The first row has none above it to compare with; for later rows the one above is already
    // packed.
    if (y > 0 && std::memcmp(row, row - width, width) == 0) {
      std::memcpy(out, out - rowBytes, rowBytes);
      continue;
    }
    std::size_t x = 0;
    for (std::size_t byte = 0; byte < rowBytes; ++byte) {
      unsigned value = 0;
      for (std::size_t slot = 0; slot < perByte; ++slot, ++x) {
        // Slots past the width add zeros, which keeps the last pixels in the high bits. At 2 bits,
        // indexes 1, 2, 3, 0 give 0x6C. An index must fit in bitDepth bits, or it would alter the
        // pixel to its left.
        value = (value << bitDepth) | (x < width ? row[x] : 0u);
      }
      out[byte] = static_cast<png_byte>(value);
    }
  }
  return packed;
}

// Every automatic object lives before the setjmp, so the jump back on a
// libpng error skips no destructor.
bool writePng(const IndexedImage& image, int bitDepth, PngCompression compression,
              std::vector<png_color>& colours, std::vector<png_bytep>& rows, std::string& out) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 when first called and 1 after onPngError jumps, so the cleanup below serves
  // both a missing info struct and a later failure.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendToString, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.widthPx),
               static_cast<png_uint_32>(image.heightPx), bitDepth, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  if (compression == PngCompression::quick) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, kQuickCompressionLevel);
  }
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string palettePng(const IndexedImage& image, PngCompression compression) {
  // The sizes are known to be positive before the casts, which would turn a negative into a huge
  // number. The count check keeps packedRows inside the indexes.
  if (image.widthPx <= 0 || image.heightPx <= 0 || image.palette.empty() ||
      image.palette.size() > 16 ||
      image.indexes.size() !=
          static_cast<std::size_t>(image.widthPx) * static_cast<std::size_t>(image.heightPx)) {
    return {};
  }
  const int bitDepth = bitDepthFor(image.palette.size());
  std::vector<png_byte> packed = packedRows(image, bitDepth);
  std::vector<png_color> colours;
  colours.reserve(image.palette.size());
  for (const Rgb colour : image.palette) colours.push_back({colour.red, colour.green, colour.blue});
  const std::size_t rowBytes = packed.size() / static_cast<std::size_t>(image.heightPx);
  std::vector<png_bytep> rows;
  rows.reserve(static_cast<std::size_t>(image.heightPx));
  for (int y = 0; y < image.heightPx; ++y) {
    rows.push_back(&packed[static_cast<std::size_t>(y) * rowBytes]);
  }
  std::string out;
  // A failure midway can leave part of a file in the string, so an empty one is returned instead.
  if (!writePng(image, bitDepth, compression, colours, rows, out)) return {};
  return out;
}

void appendBase64(std::string& out, std::string_view bytes) {
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  std::size_t index = 0;
  // Adding to the index avoids size() - 3, which would wrap around for fewer than three bytes.
  // "Man" is the group 0x4D616E, split into 19, 22, 5, 46: "TWFu".
  for (; index + 3 <= bytes.size(); index += 3) {
    const unsigned group = (static_cast<unsigned char>(bytes[index]) << 16) |
                           (static_cast<unsigned char>(bytes[index + 1]) << 8) |
                           static_cast<unsigned char>(bytes[index + 2]);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += kDigits[(group >> 6) & 63];
    out += kDigits[group & 63];
  }
  const std::size_t left = bytes.size() - index;
  if (left == 0) return;
  // The missing bytes count as zero bits and "=" fills the unused digits: "M" gives "TQ==", "Ma"
  // gives "TWE=".
  unsigned group = static_cast<unsigned char>(bytes[index]) << 16;
  if (left == 2) group |= static_cast<unsigned char>(bytes[index + 1]) << 8;
  out += kDigits[(group >> 18) & 63];
  out += kDigits[(group >> 12) & 63];
  out += left == 2 ? kDigits[(group >> 6) & 63] : '=';
  out += '=';
}

}  // namespace dalmoret

/*
 * Draws a screen as an RGB image and moves such images to and from PNG files through libpng's
 * simplified API. writeScreenPng joins the two halves: renderScreen builds the pixels from either
 * the graphics or the text side of the view, and writeRgbPng stores them. readRgbPng brings a file
 * back into the same form, and libpng failures in both directions surface as PngError.
 */
#include "platform/headless/png_file.hpp"

#include <png.h>

#include <cstdio>

#include "font/font.hpp"

namespace dalmoret {
namespace {

constexpr int kGlyphSizePx = 8;
constexpr Rgb kTextForeground{170, 170, 170};
constexpr Rgb kTextBackground{0, 0, 0};
// Far beyond any screen; keeps a corrupt file from asking for gigabytes.
constexpr png_uint_32 kMaxReadPixels = 16u * 1024u * 1024u;

RgbImage renderGraphics(const ScreenView& view) {
  RgbImage image{kScreenWidthPx, kScreenHeightPx, {}};
  image.pixels.reserve(static_cast<std::size_t>(kScreenWidthPx * kScreenHeightPx));
  for (int index = 0; index < kScreenWidthPx * kScreenHeightPx; ++index) {
    // Colour numbers are 0-3; the mask keeps a stray value from reading
    // past the four colours.
    image.pixels.push_back(view.colours[view.pixels[index] & 3u]);
  }
  return image;
}

RgbImage renderText(const ScreenView& view) {
  const int columns = view.textColumns == kMaxTextColumns ? kMaxTextColumns : 40;
  RgbImage image{columns * kGlyphSizePx, kTextRows * kGlyphSizePx, {}};
  // Starts as all background, so the loops below paint only the lit pixels.
  image.pixels.assign(static_cast<std::size_t>(image.widthPx * image.heightPx), kTextBackground);
  const auto& font = glyphFont();
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // A row of cells is kMaxTextColumns long in memory even when only 40 columns are drawn.
      const Glyph& glyph = font[view.cells[row * kMaxTextColumns + column]];
      for (int glyphRow = 0; glyphRow < kGlyphSizePx; ++glyphRow) {
        const int y = row * kGlyphSizePx + glyphRow;
        for (int bit = 0; bit < kGlyphSizePx; ++bit) {
          // Bit 7 is the leftmost pixel: at bit 2 the mask is 0x20.
          if ((glyph[static_cast<std::size_t>(glyphRow)] & (0x80u >> bit)) == 0) continue;
          const int x = column * kGlyphSizePx + bit;
          image.pixels[static_cast<std::size_t>(y * image.widthPx + x)] = kTextForeground;
        }
      }
    }
  }
  return image;
}

std::string failureText(const char* what, const std::string& path, const png_image& image) {
  std::string reason = image.message[0] != '\0' ? image.message : "unknown error";
  return std::string(what) + " " + path + ": " + reason;
}

}  // namespace

RgbImage renderScreen(const ScreenView& view) {
  return view.graphics ? renderGraphics(view) : renderText(view);
}

void writeRgbPng(const RgbImage& image, const std::string& path) {
  // libpng reads and fills the pixel vectors as raw bytes, three to a pixel, so padding in Rgb
  // would shift the colours; readRgbPng relies on this too.
  static_assert(sizeof(Rgb) == 3, "Rgb must be three packed bytes");
  // libpng gets no buffer length here and reads as many pixels as width and height promise, so a
  // short vector would be read past its end.
  if (image.widthPx <= 0 || image.heightPx <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.widthPx * image.heightPx)) {
    throw PngError("cannot write " + path + ": the image has no pixels or a wrong size");
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.widthPx);
  png.height = static_cast<png_uint_32>(image.heightPx);
  png.format = PNG_FORMAT_RGB;
  // On failure libpng removes the file it had begun.
  const int written =
      png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr);
  const std::string failure = failureText("cannot write", path, png);
  png_image_free(&png);
  if (written == 0) throw PngError(failure);
}

void writeScreenPng(const ScreenView& view, const std::string& path) {
  writeRgbPng(renderScreen(view), path);
}

RgbImage readRgbPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    const std::string failure = failureText("cannot read", path, png);
    png_image_free(&png);
    throw PngError(failure);
  }
  // Dividing avoids a product that could overflow, and the zero tests come first to protect the
  // division. With height 4096 the largest width accepted is 4096.
  if (png.width == 0 || png.height == 0 || png.width > kMaxReadPixels / png.height) {
    png_image_free(&png);
    throw PngError("cannot read " + path + ": the image is too large");
  }
  // Replaces the file's own format, so libpng converts whatever it holds to RGB; transparent
  // pixels are blended onto black.
  png.format = PNG_FORMAT_RGB;
  RgbImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  image.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
  const png_color black{0, 0, 0};
  if (png_image_finish_read(&png, &black, image.pixels.data(), 0, nullptr) == 0) {
    const std::string failure = failureText("cannot read", path, png);
    png_image_free(&png);
    throw PngError(failure);
  }
  png_image_free(&png);
  return image;
}

}  // namespace dalmoret

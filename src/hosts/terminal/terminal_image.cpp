#include "hosts/terminal/terminal_image.hpp"

#include <chafa.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "font/font.hpp"

namespace dalmoret {
namespace {

constexpr int kGlyphPx = 8;
constexpr int kSixelBandPx = 6;
constexpr std::uint8_t kTextGrey = 170;

// Owners of libchafa's reference-counted objects.
struct ConfigUnref {
  void operator()(ChafaCanvasConfig* config) const { chafa_canvas_config_unref(config); }
};
struct CanvasUnref {
  void operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }
};
struct TermInfoUnref {
  void operator()(ChafaTermInfo* info) const { chafa_term_info_unref(info); }
};

// The sequences libchafa writes, with one change: kitty images get the id
// asked for, so a new image replaces the one before with that id instead of
// piling up in the terminal, and a quiet flag, so the terminal sends no
// answer into the keyboard input.
std::unique_ptr<ChafaTermInfo, TermInfoUnref> termInfo(int kittyId) {
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  const std::string begin =
      "\033_Ga=T,i=" + std::to_string(kittyId) + ",q=2,f=%1,s=%2,v=%3,c=%4,r=%5,m=1\033\\";
  chafa_term_info_set_seq(fallback, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1, begin.c_str(),
                          nullptr);
  return std::unique_ptr<ChafaTermInfo, TermInfoUnref>(fallback);
}

std::string cursorAt(const ImagePlacement& placement) {
  return "\x1b[" + std::to_string(placement.top + 1) + ";" + std::to_string(placement.left + 1) +
         "H";
}

ChafaPixelMode pixelModeOf(ImageProtocol protocol) {
  switch (protocol) {
    case ImageProtocol::kKitty:
      return CHAFA_PIXEL_MODE_KITTY;
    case ImageProtocol::kSixel:
      return CHAFA_PIXEL_MODE_SIXELS;
    case ImageProtocol::kIterm:
      return CHAFA_PIXEL_MODE_ITERM2;
  }
  return CHAFA_PIXEL_MODE_SYMBOLS;
}

// For each pixel of the screen area, the screen pixel it shows.
std::vector<int> sourceIndexes(int shown_px, int source_px) {
  std::vector<int> indexes(static_cast<std::size_t>(std::max(0, shown_px)));
  for (int index = 0; index < shown_px; ++index) {
    indexes[static_cast<std::size_t>(index)] = static_cast<int>(
        (static_cast<std::int64_t>(2 * index + 1) * source_px) / (2 * std::int64_t{shown_px}));
  }
  return indexes;
}

Rgb sourcePixel(const ScreenView& view, int x, int y) {
  if (view.graphics) return view.colours[view.pixels[y * kScreenWidthPx + x] & 3];
  const std::uint8_t code = view.cells[(y / kGlyphPx) * kMaxTextColumns + x / kGlyphPx];
  const std::uint8_t row = glyphFont()[code][static_cast<std::size_t>(y % kGlyphPx)];
  const bool on = ((row >> (kGlyphPx - 1 - x % kGlyphPx)) & 1) != 0;
  return on ? Rgb{kTextGrey, kTextGrey, kTextGrey} : Rgb{0, 0, 0};
}

}  // namespace

ImagePlacement placeImage(TerminalSize size, CellSizePx cell, ImageProtocol protocol,
                          int largestWidth_px, int largestHeight_px) {
  if (cell.width_px <= 0 || cell.height_px <= 0) return {};
  const int usableRows = protocol == ImageProtocol::kSixel ? size.rows - 1 : size.rows;
  if (size.columns <= 0 || usableRows <= 0) return {};
  const std::int64_t available_w = std::int64_t{size.columns} * cell.width_px;
  std::int64_t available_h = std::int64_t{usableRows} * cell.height_px;
  // A sixel image is drawn in bands of six pixel rows; a last band cut short
  // is left out.
  if (protocol == ImageProtocol::kSixel) available_h -= available_h % kSixelBandPx;
  std::int64_t width = std::min({available_w, available_h * 4 / 3, std::int64_t{largestWidth_px},
                                 std::int64_t{largestHeight_px} * 4 / 3});
  if (width < kSmallestImageWidthPx) return {};
  const std::int64_t height = width * 3 / 4;
  ImagePlacement placement;
  placement.columns = static_cast<int>((width + cell.width_px - 1) / cell.width_px);
  placement.rows = static_cast<int>((height + cell.height_px - 1) / cell.height_px);
  placement.left = (size.columns - placement.columns) / 2;
  placement.top = (usableRows - placement.rows) / 2;
  placement.width_px = placement.columns * cell.width_px;
  placement.height_px = placement.rows * cell.height_px;
  placement.screenWidth_px = static_cast<int>(width);
  placement.screenHeight_px = static_cast<int>(height);
  // A sixel image is as high as its whole bands; libchafa would squeeze a
  // taller one into them.
  if (protocol == ImageProtocol::kSixel) placement.height_px -= placement.height_px % kSixelBandPx;
  placement.screenLeft_px = (placement.width_px - placement.screenWidth_px) / 2;
  placement.screenTop_px = (placement.height_px - placement.screenHeight_px) / 2;
  return placement;
}

std::vector<std::uint8_t> imagePixels(const ScreenView& view, const ImagePlacement& placement) {
  const std::size_t width = static_cast<std::size_t>(placement.width_px);
  std::vector<std::uint8_t> rgba(width * static_cast<std::size_t>(placement.height_px) * 4, 0);
  for (std::size_t index = 3; index < rgba.size(); index += 4) rgba[index] = 255;
  const int sourceWidth =
      view.graphics ? kScreenWidthPx : std::clamp(view.textColumns, 1, kMaxTextColumns) * kGlyphPx;
  const std::vector<int> columns = sourceIndexes(placement.screenWidth_px, sourceWidth);
  const std::vector<int> rows = sourceIndexes(placement.screenHeight_px, kScreenHeightPx);
  for (int y = 0; y < placement.screenHeight_px; ++y) {
    std::uint8_t* out = &rgba[(static_cast<std::size_t>(placement.screenTop_px + y) * width +
                               static_cast<std::size_t>(placement.screenLeft_px)) *
                              4];
    for (int x = 0; x < placement.screenWidth_px; ++x, out += 4) {
      const Rgb colour = sourcePixel(view, columns[static_cast<std::size_t>(x)],
                                     rows[static_cast<std::size_t>(y)]);
      out[0] = colour.red;
      out[1] = colour.green;
      out[2] = colour.blue;
    }
  }
  return rgba;
}

std::string encodedImage(const std::uint8_t* rgba, const ImagePlacement& placement,
                         ImageProtocol protocol, int kittyId) {
  const std::unique_ptr<ChafaCanvasConfig, ConfigUnref> config(chafa_canvas_config_new());
  chafa_canvas_config_set_pixel_mode(config.get(), pixelModeOf(protocol));
  // The canvas gets the image's own size, so libchafa does not resample it;
  // sixel images are not bound to whole cells.
  const bool sixel = protocol == ImageProtocol::kSixel;
  chafa_canvas_config_set_geometry(config.get(), placement.columns, sixel ? 1 : placement.rows);
  chafa_canvas_config_set_cell_geometry(
      config.get(), placement.width_px / placement.columns,
      sixel ? placement.height_px : placement.height_px / placement.rows);
  chafa_canvas_config_set_dither_mode(config.get(), CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config.get(), FALSE);
  const std::unique_ptr<ChafaCanvas, CanvasUnref> canvas(chafa_canvas_new(config.get()));
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba,
                               placement.width_px, placement.height_px, placement.width_px * 4);
  GString* printed = chafa_canvas_print(canvas.get(), termInfo(kittyId).get());
  std::string out = cursorAt(placement);
  out.append(printed->str, printed->len);
  g_string_free(printed, TRUE);
  return out;
}

std::string imageUpdate(const ScreenView& view, const ImagePlacement& placement,
                        ImageProtocol protocol, int kittyId) {
  return encodedImage(imagePixels(view, placement).data(), placement, protocol, kittyId);
}

std::string changedRowsUpdate(const std::vector<std::uint8_t>& shown,
                              const std::vector<std::uint8_t>& next,
                              const ImagePlacement& placement, ImageProtocol protocol) {
  if (placement.rows <= 0 || shown.size() != next.size()) return {};
  const std::size_t rowBytes = static_cast<std::size_t>(placement.width_px) * 4 *
                               static_cast<std::size_t>(placement.height_px / placement.rows);
  if (rowBytes == 0 || next.size() < rowBytes * static_cast<std::size_t>(placement.rows)) return {};
  const auto rowChanged = [&](int row) {
    const std::size_t from = static_cast<std::size_t>(row) * rowBytes;
    return !std::equal(next.begin() + static_cast<std::ptrdiff_t>(from),
                       next.begin() + static_cast<std::ptrdiff_t>(from + rowBytes),
                       shown.begin() + static_cast<std::ptrdiff_t>(from));
  };
  int first = 0;
  while (first < placement.rows && !rowChanged(first)) ++first;
  if (first == placement.rows) return {};
  int last = placement.rows - 1;
  while (!rowChanged(last)) --last;
  ImagePlacement band = placement;
  band.top = placement.top + first;
  band.rows = last - first + 1;
  band.height_px = band.rows * (placement.height_px / placement.rows);
  return encodedImage(next.data() + static_cast<std::size_t>(first) * rowBytes, band, protocol, 1);
}

std::string kittyPlacementsRemoval() { return "\x1b_Ga=d,d=a,q=2\x1b\\"; }

std::string kittyImagePlacement(int kittyId, const ImagePlacement& placement) {
  return kittyPlacementsRemoval() + cursorAt(placement) + "\x1b_Ga=p,i=" + std::to_string(kittyId) +
         ",q=2,c=" + std::to_string(placement.columns) + ",r=" + std::to_string(placement.rows) +
         "\x1b\\";
}

std::string imageRemoval(ImageProtocol protocol) {
  if (protocol == ImageProtocol::kKitty) return "\x1b_Ga=d,d=A,q=2\x1b\\";
  return {};
}

}  // namespace dalmoret

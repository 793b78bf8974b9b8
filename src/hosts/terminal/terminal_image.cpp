/*
 * Turns the program's screen into escape sequences that show it as a picture through kitty, sixel
 * or iTerm2 graphics. placeImage fits a 4:3 picture into the window, imagePixels samples the
 * screen into an RGBA buffer for that placement, and encodedImage has libchafa encode the buffer
 * and puts a cursor move in front. A caller sends the whole picture with imageUpdate, or compares
 * two buffers with changedRowsUpdate and sends the band that differs. The functions return strings
 * and write nothing, so the caller keeps the buffers, image ids and placement between calls.
 */
#include "hosts/terminal/terminal_image.hpp"

#include <chafa.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "font/font.hpp"

namespace dalmoret {
namespace {

constexpr int kSixelBandPx = 6;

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
  // The fallback info is a new object, so the changed sequence stays out of libchafa's shared
  // database, and the caller must release it. libchafa fills %1 to %5 with the bits per pixel, the
  // size in pixels and the size in cells; m=1 says that the pixel data follows in further chunks.
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  const std::string begin =
      "\033_Ga=T,i=" + std::to_string(kittyId) + ",q=2,f=%1,s=%2,v=%3,c=%4,r=%5,m=1\033\\";
  chafa_term_info_set_seq(fallback, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1, begin.c_str(),
                          nullptr);
  return std::unique_ptr<ChafaTermInfo, TermInfoUnref>(fallback);
}

// Placements count cells from 0, the terminal from 1: top 0 and left 8 give row 1, column 9.
std::string cursorAt(const ImagePlacement& placement) {
  return "\x1b[" + std::to_string(placement.top + 1) + ";" + std::to_string(placement.left + 1) +
         "H";
}

ChafaPixelMode pixelModeOf(ImageProtocol protocol) {
  switch (protocol) {
    case ImageProtocol::kitty:
      return CHAFA_PIXEL_MODE_KITTY;
    case ImageProtocol::sixel:
      return CHAFA_PIXEL_MODE_SIXELS;
    case ImageProtocol::iterm:
      return CHAFA_PIXEL_MODE_ITERM2;
  }
  return CHAFA_PIXEL_MODE_SYMBOLS;
}

// For each pixel of the screen area, the screen pixel it shows.
std::vector<int> sourceIndexes(int shownPx, int sourcePx) {
  std::vector<int> indexes(static_cast<std::size_t>(std::max(0, shownPx)));
  for (int index = 0; index < shownPx; ++index) {
    // Samples at the middle of each shown pixel, which keeps the result below sourcePx. With 640
    // shown for 320 source pixels, index 2 gives 5 * 320 / 1280 = 1 and index 639 gives 1279 * 320
    // / 1280 = 319. The 64-bit product cannot overflow at large sizes.
    indexes[static_cast<std::size_t>(index)] = static_cast<int>(
        (static_cast<std::int64_t>(2 * index + 1) * sourcePx) / (2 * std::int64_t{shownPx}));
  }
  return indexes;
}

Rgb sourcePixel(const ScreenView& view, int x, int y) {
  // The mask keeps the index within the first four colours, whatever the pixel byte holds.
  if (view.graphics) return view.colours[view.pixels[y * kScreenWidthPx + x] & 3];
  // Rows of cells lie kMaxTextColumns apart even when the screen shows fewer columns.
  const std::uint8_t code = view.cells[(y / kCellPx) * kMaxTextColumns + x / kCellPx];
  const std::uint8_t row = glyphFont()[code][static_cast<std::size_t>(y % kCellPx)];
  // The highest bit of a glyph row is its leftmost pixel.
  const bool on = ((row >> (kCellPx - 1 - x % kCellPx)) & 1) != 0;
  return on ? kTextGrey : kMarginBlack;
}

}  // namespace

// The tighter of width and height decides the size. For kitty, 80x24 cells of 10x20 pixels offer
// 800x480, so the width is min(800, 480 * 4 / 3) = 640 unless the given limits are lower; that
// takes 64 columns and 24 rows, at left 8 and top 0.
ImagePlacement placeImage(TerminalSize size, CellSizePx cell, ImageProtocol protocol,
                          int largestWidthPx, int largestHeightPx) {
  if (cell.widthPx <= 0 || cell.heightPx <= 0) return {};
  // Many terminals scroll when a sixel image reaches the last row, so that row stays free.
  const int usableRows = protocol == ImageProtocol::sixel ? size.rows - 1 : size.rows;
  if (size.columns <= 0 || usableRows <= 0) return {};
  const std::int64_t available_w = std::int64_t{size.columns} * cell.widthPx;
  std::int64_t available_h = std::int64_t{usableRows} * cell.heightPx;
  // A sixel image is drawn in bands of six pixel rows; a last band cut short
  // is left out.
  if (protocol == ImageProtocol::sixel) available_h -= available_h % kSixelBandPx;
  std::int64_t width = std::min({available_w, available_h * 4 / 3, std::int64_t{largestWidthPx},
                                 std::int64_t{largestHeightPx} * 4 / 3});
  if (width < kSmallestImageWidthPx) return {};
  const std::int64_t height = width * 3 / 4;
  ImagePlacement placement;
  // Rounded up to whole cells, so the image can be wider than the screen area within it.
  placement.columns = static_cast<int>((width + cell.widthPx - 1) / cell.widthPx);
  placement.rows = static_cast<int>((height + cell.heightPx - 1) / cell.heightPx);
  placement.left = (size.columns - placement.columns) / 2;
  placement.top = (usableRows - placement.rows) / 2;
  placement.widthPx = placement.columns * cell.widthPx;
  placement.heightPx = placement.rows * cell.heightPx;
  placement.screenWidthPx = static_cast<int>(width);
  placement.screenHeightPx = static_cast<int>(height);
  // A sixel image is as high as its whole bands; libchafa would squeeze a
  // taller one into them.
  if (protocol == ImageProtocol::sixel) placement.heightPx -= placement.heightPx % kSixelBandPx;
  placement.screenLeftPx = (placement.widthPx - placement.screenWidthPx) / 2;
  placement.screenTopPx = (placement.heightPx - placement.screenHeightPx) / 2;
  return placement;
}

std::vector<std::uint8_t> imagePixels(const ScreenView& view, const ImagePlacement& placement) {
  const std::size_t width = static_cast<std::size_t>(placement.widthPx);
  std::vector<std::uint8_t> rgba(width * static_cast<std::size_t>(placement.heightPx) * 4, 0);
  // Alpha is set everywhere first, which makes the margins opaque black; the loop below writes
  // only the three colour bytes.
  for (std::size_t index = 3; index < rgba.size(); index += 4) rgba[index] = 255;
  // Text of any column count is stretched over the full width. The clamp keeps the sampled columns
  // inside one row of cells, and a count of 0 is read as 1.
  const int sourceWidth =
      view.graphics ? kScreenWidthPx : std::clamp(view.textColumns, 1, kMaxTextColumns) * kCellPx;
  const std::vector<int> columns = sourceIndexes(placement.screenWidthPx, sourceWidth);
  const std::vector<int> rows = sourceIndexes(placement.screenHeightPx, kScreenHeightPx);
  for (int y = 0; y < placement.screenHeightPx; ++y) {
    std::uint8_t* out = &rgba[(static_cast<std::size_t>(placement.screenTopPx + y) * width +
                               static_cast<std::size_t>(placement.screenLeftPx)) *
                              4];
    for (int x = 0; x < placement.screenWidthPx; ++x, out += 4) {
      const Rgb colour = sourcePixel(view, columns[static_cast<std::size_t>(x)],
                                     rows[static_cast<std::size_t>(y)]);
      out[0] = colour.red;
      out[1] = colour.green;
      out[2] = colour.blue;
    }
  }
  return rgba;
}

// `rgba` must hold widthPx * heightPx * 4 bytes, and the placement must not be empty, because its
// columns and rows are divisors here. The id matters only for kitty.
std::string encodedImage(const std::uint8_t* rgba, const ImagePlacement& placement,
                         ImageProtocol protocol, int kittyId) {
  const std::unique_ptr<ChafaCanvasConfig, ConfigUnref> config(chafa_canvas_config_new());
  chafa_canvas_config_set_pixel_mode(config.get(), pixelModeOf(protocol));
  // The canvas gets the image's own size, so libchafa does not resample it;
  // sixel images are not bound to whole cells.
  const bool sixel = protocol == ImageProtocol::sixel;
  // Sixel gets a canvas one cell high, with that cell as tall as the whole image, so the height
  // need not be a multiple of the terminal's cell height.
  chafa_canvas_config_set_geometry(config.get(), placement.columns, sixel ? 1 : placement.rows);
  chafa_canvas_config_set_cell_geometry(
      config.get(), placement.widthPx / placement.columns,
      sixel ? placement.heightPx : placement.heightPx / placement.rows);
  chafa_canvas_config_set_dither_mode(config.get(), CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config.get(), FALSE);
  const std::unique_ptr<ChafaCanvas, CanvasUnref> canvas(chafa_canvas_new(config.get()));
  chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba,
                               placement.widthPx, placement.heightPx, placement.widthPx * 4);
  GString* printed = chafa_canvas_print(canvas.get(), termInfo(kittyId).get());
  // The image is drawn from the cursor's position, so the move has to come first.
  std::string out = cursorAt(placement);
  out.append(printed->str, printed->len);
  g_string_free(printed, TRUE);
  return out;
}

std::string imageUpdate(const ScreenView& view, const ImagePlacement& placement,
                        ImageProtocol protocol, int kittyId) {
  return encodedImage(imagePixels(view, placement).data(), placement, protocol, kittyId);
}

// Sends one band from the first to the last changed cell row, including unchanged rows between
// them. If rows 5 and 9 differ, the band starts at top + 5 and is 5 rows high. The result is empty
// when nothing changed and also when the buffers differ in size.
std::string changedRowsUpdate(const std::vector<std::uint8_t>& shown,
                              const std::vector<std::uint8_t>& next,
                              const ImagePlacement& placement, ImageProtocol protocol) {
  if (placement.rows <= 0 || shown.size() != next.size()) return {};
  const std::size_t rowBytes = static_cast<std::size_t>(placement.widthPx) * 4 *
                               static_cast<std::size_t>(placement.heightPx / placement.rows);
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
  // Needs no lower bound: row `first` is known to differ and stops the loop.
  int last = placement.rows - 1;
  while (!rowChanged(last)) --last;
  // The screen area fields keep the full image's values; encodedImage does not read them.
  ImagePlacement band = placement;
  band.top = placement.top + first;
  band.rows = last - first + 1;
  band.heightPx = band.rows * (placement.heightPx / placement.rows);
  return encodedImage(next.data() + static_cast<std::size_t>(first) * rowBytes, band, protocol, 1);
}

// The small d=a removes the placements but lets the terminal keep the image data, so
// kittyImagePlacement can show an image again.
std::string kittyPlacementsRemoval() { return "\x1b_Ga=d,d=a,q=2\x1b\\"; }

// Sends no pixels: the image must have been sent under this id before and not been freed by
// imageRemoval since. Older placements go first, so none stays visible beside the new one.
std::string kittyImagePlacement(int kittyId, const ImagePlacement& placement) {
  return kittyPlacementsRemoval() + cursorAt(placement) + "\x1b_Ga=p,i=" + std::to_string(kittyId) +
         ",q=2,c=" + std::to_string(placement.columns) + ",r=" + std::to_string(placement.rows) +
         "\x1b\\";
}

std::string imageRemoval(ImageProtocol protocol) {
  // The capital d=A also frees the image data, so a later picture has to be sent in full.
  if (protocol == ImageProtocol::kitty) return "\x1b_Ga=d,d=A,q=2\x1b\\";
  return {};
}

}  // namespace dalmoret

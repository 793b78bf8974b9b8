// SPDX-License-Identifier: MIT
#include "render/terminal_image.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "render/screen_pixels.hpp"

namespace dalmoret {
namespace {

// For each pixel of the screen area, the screen pixel it shows: the one
// under the image pixel's centre.
std::vector<int> sourceIndexes(int shownPx, int sourcePx) {
  std::vector<int> indexes(static_cast<std::size_t>(std::max(0, shownPx)));
  for (int index = 0; index < shownPx; ++index) {
    // Doubling both sides keeps the half pixel of the centre in whole numbers. With 320 source
    // pixels shown on 640, indexes 0 and 1 give 320/1280 and 960/1280, both 0, and index 2 gives
    // 1600/1280, which is 1. The result stays below sourcePx.
    indexes[static_cast<std::size_t>(index)] = static_cast<int>(
        (static_cast<std::int64_t>(2 * index + 1) * sourcePx) / (2 * std::int64_t{shownPx}));
  }
  return indexes;
}

// Finds the colour or appends it, so equal colours share one entry. The byte index is enough
// because indexedImage asks for five colours at most.
std::uint8_t paletteEntry(std::vector<Rgb>& palette, Rgb colour) {
  const auto found = std::find(palette.begin(), palette.end(), colour);
  if (found != palette.end()) return static_cast<std::uint8_t>(found - palette.begin());
  palette.push_back(colour);
  return static_cast<std::uint8_t>(palette.size() - 1);
}

}  // namespace

// Works from the usable cells to the largest 4:3 area, then back to the whole cells that cover it.
// For sixel on 80x24 cells of 10x20 pixels: 23 usable rows give 460 pixels, cut to 456 for bands
// of six; the width is 608, covered by 61 columns and 23 rows, starting at column 9.
ImagePlacement placeImage(TerminalSize size, CellSizePx cell, const ImageProtocol& protocol,
                          int largestWidthPx, int largestHeightPx) {
  if (cell.widthPx <= 0 || cell.heightPx <= 0) return {};
  const int usableRows = protocol.usesLastRow ? size.rows : size.rows - 1;
  if (size.columns <= 0 || usableRows <= 0) return {};
  const std::int64_t availableWidth = std::int64_t{size.columns} * cell.widthPx;
  std::int64_t availableHeight = std::int64_t{usableRows} * cell.heightPx;
  availableHeight -= availableHeight % protocol.bandHeightPx;
  // The smallest of four limits wins; both height limits are first turned into the width that a
  // 4:3 area of that height has.
  const std::int64_t width =
      std::min({availableWidth, availableHeight * 4 / 3, std::int64_t{largestWidthPx},
                std::int64_t{largestHeightPx} * 4 / 3});
  if (width < kSmallestImageWidthPx) return {};
  const std::int64_t height = width * 3 / 4;
  ImagePlacement placement;
  // Rounds up, so a cell that is only partly covered still belongs to the image; its remaining
  // pixels become margin.
  placement.columns = static_cast<int>((width + cell.widthPx - 1) / cell.widthPx);
  placement.rows = static_cast<int>((height + cell.heightPx - 1) / cell.heightPx);
  placement.left = (size.columns - placement.columns) / 2;
  placement.top = (usableRows - placement.rows) / 2;
  placement.widthPx = placement.columns * cell.widthPx;
  placement.heightPx = placement.rows * cell.heightPx;
  placement.screenWidthPx = static_cast<int>(width);
  placement.screenHeightPx = static_cast<int>(height);
  // The image is as high as its whole bands, so its last band does not reach
  // into the row below.
  placement.heightPx -= placement.heightPx % protocol.bandHeightPx;
  placement.screenLeftPx = (placement.widthPx - placement.screenWidthPx) / 2;
  placement.screenTopPx = (placement.heightPx - placement.screenHeightPx) / 2;
  return placement;
}

// Fills the image with the margin colour, then writes only the screen area over it, so the margins
// need no drawing of their own.
IndexedImage indexedImage(const ScreenView& view, const ImagePlacement& placement) {
  const PaletteImage screen = paletteScreen(view);
  IndexedImage image;
  image.widthPx = placement.widthPx;
  image.heightPx = placement.heightPx;
  std::array<std::uint8_t, 4> entryOf{};
  for (std::size_t number = 0; number < entryOf.size(); ++number) {
    // Screen colour numbers are mapped to palette entries because two numbers may hold the same
    // colour, and the margin may match one of them too.
    entryOf[number] = paletteEntry(image.palette, screen.colours[number]);
  }
  const std::uint8_t margin = paletteEntry(image.palette, kMarginBlack);
  const std::size_t width = static_cast<std::size_t>(image.widthPx);
  image.indexes.assign(width * static_cast<std::size_t>(image.heightPx), margin);
  const std::vector<int> columns = sourceIndexes(placement.screenWidthPx, screen.widthPx);
  const std::vector<int> rows = sourceIndexes(placement.screenHeightPx, screen.heightPx);
  for (int y = 0; y < placement.screenHeightPx; ++y) {
    std::uint8_t* out = &image.indexes[static_cast<std::size_t>(placement.screenTopPx + y) * width +
                                       static_cast<std::size_t>(placement.screenLeftPx)];
    // Image rows that show the same screen row are copies of the first.
    if (y > 0 && rows[static_cast<std::size_t>(y)] == rows[static_cast<std::size_t>(y - 1)]) {
      // Copying from the image row directly above works because that row is already finished,
      // whether it was scaled or itself a copy.
      std::memcpy(out, out - width, static_cast<std::size_t>(placement.screenWidthPx));
      continue;
    }
    const std::uint8_t* source =
        &screen.indexes[static_cast<std::size_t>(rows[static_cast<std::size_t>(y)]) *
                        static_cast<std::size_t>(screen.widthPx)];
    for (int x = 0; x < placement.screenWidthPx; ++x) {
      out[x] = entryOf[source[columns[static_cast<std::size_t>(x)]] & 3u];
    }
  }
  return image;
}

// Copies row by row without clipping, so the rectangle must lie inside the image. The whole
// palette goes along, which keeps the copied indexes valid even if the part uses few of the
// colours.
IndexedImage imagePart(const IndexedImage& image, int leftPx, int topPx, int widthPx,
                       int heightPx) {
  IndexedImage part;
  part.widthPx = widthPx;
  part.heightPx = heightPx;
  part.palette = image.palette;
  part.indexes.resize(static_cast<std::size_t>(widthPx) * static_cast<std::size_t>(heightPx));
  for (int y = 0; y < heightPx; ++y) {
    std::memcpy(&part.indexes[static_cast<std::size_t>(y) * static_cast<std::size_t>(widthPx)],
                &image.indexes[static_cast<std::size_t>(topPx + y) *
                                   static_cast<std::size_t>(image.widthPx) +
                               static_cast<std::size_t>(leftPx)],
                static_cast<std::size_t>(widthPx));
  }
  return part;
}

// Finds the bounds of the changed pixels first and divides them by the cell size at the end. With
// cells of 10x20, changes in pixel rows 45 to 70 and columns 18 to 33 give cell rows 2 to 3 and
// columns 1 to 3.
CellArea changedCells(const IndexedImage& shown, const IndexedImage& next,
                      const ImagePlacement& placement, CellSizePx cell) {
  if (placement.rows <= 0 || placement.columns <= 0 || cell.widthPx <= 0 || cell.heightPx <= 0) {
    return {};
  }
  const CellArea everything{0, placement.rows - 1, 0, placement.columns - 1};
  // A colour that changed changes every pixel of it.
  if (shown.widthPx != next.widthPx || shown.heightPx != next.heightPx ||
      shown.indexes.size() != next.indexes.size() || shown.palette != next.palette) {
    return everything;
  }
  const std::size_t width = static_cast<std::size_t>(next.widthPx);
  int top = -1;
  int bottom = -1;
  // Starting at opposite extremes lets the first differing row set both bounds through min and
  // max.
  std::size_t left = width;
  std::size_t right = 0;
  for (int y = 0; y < next.heightPx; ++y) {
    const std::uint8_t* before = &shown.indexes[static_cast<std::size_t>(y) * width];
    const std::uint8_t* after = &next.indexes[static_cast<std::size_t>(y) * width];
    if (std::memcmp(before, after, width) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    // Neither scan needs a bounds check: memcmp has just shown that this row holds at least one
    // difference, where both stop.
    std::size_t first = 0;
    while (before[first] == after[first]) ++first;
    std::size_t last = width - 1;
    while (before[last] == after[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top < 0) return {};
  const int cellWidth = cell.widthPx;
  return {top / cell.heightPx, std::min(bottom / cell.heightPx, placement.rows - 1),
          static_cast<int>(left) / cellWidth,
          std::min(static_cast<int>(right) / cellWidth, placement.columns - 1)};
}

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#pragma once

// The screen as one image, for terminals that show pixels (the kitty
// graphics protocol, sixel, the iTerm2 inline images): where the image goes
// and the screen scaled to it, as palette indexes. The encoders of each
// protocol take it from here. Pure: no terminal is needed.

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "render/palette_png.hpp"
#include "render/terminal_cells.hpp"

namespace dalmoret {

// How a terminal shows images by one protocol: a constant record for each,
// chosen once for a run.
struct ImageProtocol {
  const char* name;
  // Output at the cursor that paints `image` into the `columns` x `rows`
  // cells from there; null where the terminal keeps images apart from the
  // text by an id and places them again (kitty), which ImageOutput sends
  // itself.
  std::string (*paint)(const IndexedImage& image, int columns, int rows);
  // Output that takes every image off the screen; null where the images
  // painted the cells, which a clear of the screen removes.
  std::string (*removeAll)();
  // Whether the image may cover the terminal's last row: a painted one there
  // would scroll as the cursor moves past.
  bool usesLastRow;
  // The image is drawn in bands of this many pixel rows, a last band cut
  // short left out.
  int bandHeightPx;
  // Whether the largest image the terminal says it takes bounds the image.
  bool boundedByTerminal;
};

// The kitty graphics protocol, sixel, and the iTerm2 inline images.
extern const ImageProtocol kKittyImages;
extern const ImageProtocol kSixelImages;
extern const ImageProtocol kItermImages;

// Where the image goes: the cells it covers from column `left`, row `top`
// (from 0), its size in pixels (whole cells; a sixel image as high as its
// whole bands of six rows), and inside it the area of the screen, the
// largest 4:3 area of the terminal, centred.
struct ImagePlacement {
  int left = 0;
  int top = 0;
  int columns = 0;
  int rows = 0;
  int widthPx = 0;
  int heightPx = 0;
  int screenLeftPx = 0;
  int screenTopPx = 0;
  int screenWidthPx = 0;
  int screenHeightPx = 0;
  bool operator==(const ImagePlacement&) const = default;
};

// The largest image that is kept to, whatever the terminal's size: larger
// images cost more to send than they show.
constexpr int kLargestImageWidthPx = 1920;
constexpr int kLargestImageHeightPx = 1440;
// Below this the image is not worth showing; the terminal gets the notice.
constexpr int kSmallestImageWidthPx = 160;
constexpr int kSixelBandPx = 6;

// The placement for a terminal of `size` cells of `cell` pixels, the image
// no larger than `largestWidthPx` x `largestHeightPx`. A painted image stays
// off the terminal's last row, where the terminal would scroll it as the
// cursor moves past; a sixel image keeps the screen within whole bands of
// six pixel rows. Empty (columns 0) when the image would be too small.
ImagePlacement placeImage(TerminalSize size, CellSizePx cell, const ImageProtocol& protocol,
                          int largestWidthPx, int largestHeightPx);

// The screen scaled to the placement's image, each image pixel the nearest
// screen pixel, so no colour is mixed and a whole-number scale gives every
// screen pixel the same block: the graphics screen, or the text screen in
// light grey on black. Outside the screen area the image is black. The
// palette holds each colour once.
IndexedImage indexedImage(const ScreenView& view, const ImagePlacement& placement);

// The part of `image` from `leftPx`, `topPx`, `widthPx` x `heightPx`, same
// palette.
IndexedImage imagePart(const IndexedImage& image, int leftPx, int topPx, int widthPx, int heightPx);

// A rectangle of cells of the image (from 0): rows `firstRow` to `lastRow`,
// columns `firstColumn` to `lastColumn`; empty when lastRow < firstRow.
struct CellArea {
  int firstRow = 0;
  int lastRow = -1;
  int firstColumn = 0;
  int lastColumn = -1;
  bool empty() const { return lastRow < firstRow; }
  int rows() const { return lastRow - firstRow + 1; }
  int columns() const { return lastColumn - firstColumn + 1; }
  bool operator==(const CellArea&) const = default;
};

// The cells (of `cell` pixels) where `next` differs from `shown`, both made
// for `placement`: the smallest rectangle that holds every change; empty
// when nothing changed, every cell when the two cannot be compared.
CellArea changedCells(const IndexedImage& shown, const IndexedImage& next,
                      const ImagePlacement& placement, CellSizePx cell);

}  // namespace dalmoret

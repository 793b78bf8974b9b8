#pragma once

// The screen as one image, for terminals that show pixels (the kitty
// graphics protocol, sixel, the iTerm2 inline images). The image protocols
// themselves are libchafa's; this file decides the size and place of the
// image and scales the screen to it. Pure: no terminal is needed.

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "hosts/terminal/terminal_cells.hpp"

namespace dalmoret {

enum class ImageProtocol { kitty, sixel, iterm };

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

// The placement for a terminal of `size` cells of `cell` pixels, the image
// no larger than `largestWidthPx` x `largestHeightPx`. Sixel images stay
// off the terminal's last row, where the terminal would scroll them, and keep
// the screen within whole bands of six pixel rows. Empty (columns 0) when the
// image would be too small.
ImagePlacement placeImage(TerminalSize size, CellSizePx cell, ImageProtocol protocol,
                          int largestWidthPx, int largestHeightPx);

// The screen scaled to the placement's image, nearest pixel, as RGBA rows:
// the graphics screen, or the text screen at 8x8 pixels a character in light
// grey on black. Outside the screen area the image is black.
std::vector<std::uint8_t> imagePixels(const ScreenView& view, const ImagePlacement& placement);

// Output that shows the image at its place, over whatever it covers. A
// kitty image is kept in the terminal under `kittyId` (1 or more) and
// replaces the one kept under that id before; other kitty images stay shown.
std::string imageUpdate(const ScreenView& view, const ImagePlacement& placement,
                        ImageProtocol protocol, int kittyId = 1);

// Output that shows `next` (pixels as imagePixels gives them) where it
// differs from `shown`: the whole rows of cells that changed, as one image
// over them; nothing when none did. For protocols whose images cover whole
// cells and paint into them (iTerm2), so a small change is not the whole
// image sent again.
std::string changedRowsUpdate(const std::vector<std::uint8_t>& shown,
                              const std::vector<std::uint8_t>& next,
                              const ImagePlacement& placement, ImageProtocol protocol);

// The same from pixels that imagePixels gave for `placement`.
std::string encodedImage(const std::uint8_t* rgba, const ImagePlacement& placement,
                         ImageProtocol protocol, int kittyId);

// Kitty: takes every image off the screen, keeping them in the terminal.
std::string kittyPlacementsRemoval();
// Kitty: shows the image kept under `kittyId` at its place, alone.
std::string kittyImagePlacement(int kittyId, const ImagePlacement& placement);

// Output that removes the images shown (the kitty protocol keeps them apart
// from the text; the other protocols paint into the cells).
std::string imageRemoval(ImageProtocol protocol);

}  // namespace dalmoret

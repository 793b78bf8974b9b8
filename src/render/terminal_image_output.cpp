// SPDX-License-Identifier: MIT
#include "render/terminal_image_output.hpp"

#include <algorithm>
#include <utility>

#include "render/palette_png.hpp"
#include "render/terminal_iterm.hpp"
#include "render/terminal_kitty.hpp"
#include "render/terminal_sixel.hpp"

namespace dalmoret {
namespace {

// Turns screen views into the terminal output that shows them as images, sending as little as the
// protocol allows. show drops a view whose fingerprint is already on screen, scales the others and
// hands them on: painted protocols get the changed cells repainted, while kitty keeps a base image
// with overlays stored by id. The object remembers what it last sent, so its output must reach the
// terminal in order, and forget must be called when the terminal no longer shows it.
constexpr int kBaseId = 1;
constexpr int kFirstOverlayId = 2;

std::string cursorAt(int row, int column) {
  std::string out = "\x1b[";
  appendNumber(out, row + 1);
  out += ';';
  appendNumber(out, column + 1);
  out += 'H';
  return out;
}

std::string paintSixel(const IndexedImage& image, int /*columns*/, int /*rows*/) {
  return sixelImage(image);
}

std::string paintIterm(const IndexedImage& image, int columns, int rows) {
  return itermImage(palettePng(image, PngCompression::quick), columns, rows);
}

}  // namespace

// The null paint function is what makes show take the kitty path; the two painted protocols have
// no removal command instead.
const ImageProtocol kKittyImages{"kitty", nullptr, kittyRemoveEverything, true, 1, false};
const ImageProtocol kSixelImages{"sixel", paintSixel, nullptr, false, kSixelBandPx, true};
const ImageProtocol kItermImages{"iterm", paintIterm, nullptr, false, 1, false};

// Each value is xored in and the key then multiplied, so the order of the values counts as well.
// Equal keys are taken as the same screen by show and showKitty.
std::uint64_t screenFingerprint(const ScreenView& screen) {
  std::uint64_t key = 1469598103934665603ULL;
  const auto mix = [&key](std::uint64_t value) { key = (key ^ value) * 1099511628211ULL; };
  mix(screen.graphics ? 1 : 0);
  for (const Rgb colour : screen.colours) {
    mix((std::uint64_t{colour.red} << 16) | (std::uint64_t{colour.green} << 8) | colour.blue);
  }
  mix(static_cast<std::uint64_t>(screen.textColumns));
  // The cells count on the graphics screen too: a character layout shows
  // text cells as characters.
  for (int index = 0; index < kMaxTextColumns * kTextRows; ++index) mix(screen.cells[index]);
  // On the text screen the pixels are left out, so a change in them alone does not cause a new
  // image.
  if (screen.graphics) {
    for (int index = 0; index < kScreenWidthPx * kScreenHeightPx; ++index) {
      mix(screen.pixels[index]);
    }
  }
  return key;
}

ImageOutput::ImageOutput(const ImageProtocol& protocolUsed, bool passThroughTmux)
    : protocol(&protocolUsed), throughTmux(passThroughTmux) {}

// The stored keys and placement can stay, since they are read only while valid is set. The next
// show then sends the whole image.
void ImageOutput::forget() {
  valid = false;
  shown = {};
  base = {};
  overlays = {};
  overlayShown = -1;
}

std::string ImageOutput::removal() const {
  return protocol->removeAll != nullptr ? wrapped(protocol->removeAll()) : std::string{};
}

std::string ImageOutput::wrapped(const std::string& commands) const {
  return throughTmux ? tmuxPassthrough(commands) : commands;
}

std::string ImageOutput::show(const ScreenView& view, const ImagePlacement& placement,
                              CellSizePx cell) {
  if (placement.rows <= 0 || cell.widthPx <= 0 || cell.heightPx <= 0) return {};
  if (valid && !(placement == shownPlacement)) forget();
  const std::uint64_t key = screenFingerprint(view);
  // Comparing keys before scaling spares an unchanged screen the cost of building its image.
  if (valid && key == shownKey) return {};
  IndexedImage next = indexedImage(view, placement);
  std::string out = protocol->paint == nullptr ? showKitty(key, std::move(next), placement, cell)
                                               : showPainted(std::move(next), placement, cell);
  // Set only after the call above, because both paths read valid to learn whether an earlier image
  // can be built on.
  valid = true;
  shownPlacement = placement;
  shownKey = key;
  return out;
}

std::string ImageOutput::showPainted(IndexedImage next, const ImagePlacement& placement,
                                     CellSizePx cell) {
  CellArea cells{0, placement.rows - 1, 0, placement.columns - 1};
  if (valid) cells = changedCells(shown, next, placement, cell);
  std::string out;
  if (!cells.empty()) {
    const int topPx = cells.firstRow * cell.heightPx;
    const int leftPx = cells.firstColumn * cell.widthPx;
    const int widthPx = cells.columns() * cell.widthPx;
    // Whole bands; the rows below the change that this takes in are painted
    // as they are.
    const int band = protocol->bandHeightPx;
    const int changedHeightPx =
        std::min((cells.lastRow + 1) * cell.heightPx, next.heightPx) - topPx;
    // Rounds the height up to whole bands, within the image. One changed row of 20 pixels in bands
    // of six becomes 24, if the image goes on that far.
    const int heightPx =
        std::min(next.heightPx - topPx, (changedHeightPx + band - 1) / band * band);
    const bool whole = widthPx == next.widthPx && heightPx == next.heightPx;
    const IndexedImage part = whole ? next : imagePart(next, leftPx, topPx, widthPx, heightPx);
    out = cursorAt(placement.top + cells.firstRow, placement.left + cells.firstColumn);
    out += protocol->paint(part, cells.columns(), cells.rows());
  }
  shown = std::move(next);
  return out;
}

// Differences are taken against the base, not the last picture, because an overlay lies on the
// base alone. The outcomes, cheapest first: uncover the base, place a stored overlay again, send a
// new overlay, or send a new base.
std::string ImageOutput::showKitty(std::uint64_t key, IndexedImage next,
                                   const ImagePlacement& placement, CellSizePx cell) {
  std::string out;
  const auto hideOverlay = [&] {
    if (overlayShown >= 0) {
      out += kittyPlacementRemoval(overlays[static_cast<std::size_t>(overlayShown)].id);
    }
    overlayShown = -1;
  };
  const CellArea everything{0, placement.rows - 1, 0, placement.columns - 1};
  const CellArea cells = valid ? changedCells(base, next, placement, cell) : everything;
  // The keys can differ while no pixel does, as the fingerprint also counts text cells; the base
  // is then still the right picture.
  if (valid && (key == baseKey || cells.empty())) {
    hideOverlay();
    shown = std::move(next);
    return wrapped(out);
  }
  // A screen that alternates between two pictures, such as a blink, finds its overlay here and
  // needs only a placement, not the image data again.
  for (std::size_t slot = 0; valid && slot < overlays.size(); ++slot) {
    const Overlay& overlay = overlays[slot];
    if (!overlay.valid || overlay.key != key) continue;
    if (overlayShown == static_cast<int>(slot)) return {};
    hideOverlay();
    out += cursorAt(placement.top + overlay.cells.firstRow,
                    placement.left + overlay.cells.firstColumn);
    out += kittyPlacement(overlay.id, overlay.cells.columns(), overlay.cells.rows(), 1);
    overlayShown = static_cast<int>(slot);
    shown = std::move(next);
    return wrapped(out);
  }
  const std::string whole = palettePng(next, PngCompression::quick);
  std::string part;
  const bool partial = valid && !(cells == everything);
  if (partial) {
    part =
        palettePng(imagePart(next, cells.firstColumn * cell.widthPx, cells.firstRow * cell.heightPx,
                             cells.columns() * cell.widthPx, cells.rows() * cell.heightPx),
                   PngCompression::quick);
  }
  // A part that encodes no smaller than the whole image saves nothing, so the whole becomes the
  // new base.
  if (!partial || part.empty() || part.size() >= whole.size()) {
    out += kittyRemoveEverything();
    out += cursorAt(placement.top, placement.left);
    out += kittyImage(whole, kBaseId, placement.columns, placement.rows, 0);
    // Stored overlays hold differences from the old base and would show a wrong picture on the new
    // one.
    overlays = {};
    overlayShown = -1;
    base = next;
    baseKey = key;
    shown = std::move(next);
    return wrapped(out);
  }
  // The overlay slot not on show takes the new cells.
  const std::size_t slot = overlayShown == 0 ? 1 : 0;
  hideOverlay();
  Overlay& overlay = overlays[slot];
  overlay = {true, key, kFirstOverlayId + static_cast<int>(slot), cells};
  out += cursorAt(placement.top + cells.firstRow, placement.left + cells.firstColumn);
  out += kittyImage(part, overlay.id, cells.columns(), cells.rows(), 1);
  overlayShown = static_cast<int>(slot);
  shown = std::move(next);
  return wrapped(out);
}

}  // namespace dalmoret

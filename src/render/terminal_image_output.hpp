// SPDX-License-Identifier: MIT
#pragma once

// What the terminal holds of the images sent to it, and the output that
// brings it to the next screen, sending as little as the protocol allows:
// nothing for a screen on show; kitty shows an image it keeps again by its
// id, and a change of a few cells as a small image placed over the one
// below, when that is smaller than the whole image; sixel and iTerm2 images
// paint into the cells, so a change is sent as the rectangle of cells it
// touches.
// Pure: no terminal is needed.

#include <array>
#include <cstdint>
#include <string>

#include "host/host.hpp"
#include "render/terminal_image.hpp"

namespace dalmoret {

// A fingerprint of everything the screen shows, so that a screen shown
// before (the blinking key prompt switches between two) is known again.
std::uint64_t screenFingerprint(const ScreenView& screen);

class ImageOutput {
 public:
  // Kitty commands are wrapped for tmux's passthrough when `throughTmux`.
  ImageOutput(const ImageProtocol& protocol, bool throughTmux);

  // Output that shows `view` at `placement`, in cells of `cell` pixels.
  // After forget() or at another placement, the whole image.
  std::string show(const ScreenView& view, const ImagePlacement& placement, CellSizePx cell);

  // The terminal no longer shows what was sent (its screen was cleared).
  void forget();

  // Output that takes the images off the screen: kitty keeps them apart
  // from the text; the other protocols painted the cells, which a clear
  // of the screen removes.
  std::string removal() const;

 private:
  // A kitty image of a few cells, placed over the whole image.
  struct Overlay {
    bool valid = false;
    std::uint64_t key = 0;
    int id = 0;
    CellArea cells;
  };

  std::string showKitty(std::uint64_t key, IndexedImage next, const ImagePlacement& placement,
                        CellSizePx cell);
  std::string showPainted(IndexedImage next, const ImagePlacement& placement, CellSizePx cell);
  std::string wrapped(const std::string& commands) const;

  const ImageProtocol* protocol;
  bool throughTmux;
  bool valid = false;  // the terminal shows `shown` at `placement`
  ImagePlacement shownPlacement;
  std::uint64_t shownKey = 0;
  IndexedImage shown;
  // Kitty: the whole image kept under id 1, and up to two overlays over it.
  std::uint64_t baseKey = 0;
  IndexedImage base;
  std::array<Overlay, 2> overlays;
  int overlayShown = -1;
};

}  // namespace dalmoret

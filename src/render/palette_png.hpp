// SPDX-License-Identifier: MIT
#pragma once

// Palette PNGs of a picture of few colours, in memory: the screen shots the
// headless host writes to files and the images the terminal sends. Also
// base64, the form the kitty and iTerm2 images carry them in.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.hpp"

namespace dalmoret {

// A picture of at most sixteen colours: each pixel the number of its entry
// in `palette`.
struct IndexedImage {
  int widthPx = 0;
  int heightPx = 0;
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> indexes;  // row by row
  bool operator==(const IndexedImage&) const = default;
};

// How the rows are compressed. `standard` takes libpng's own choice of
// filter and zlib's default level: for shots, written once and kept.
// `quick` leaves the rows unfiltered at level 2: for the terminal's images,
// made for every screen shown, whose runs and repeated rows a low level
// finds as well (a whole screen at 1000x750 in some 12 kB and under 2 ms;
// higher levels cost more time than they save bytes).
enum class PngCompression { standard, quick };

// The image as a PNG file's bytes: its palette in the order given, at 1, 2
// or 4 bits a pixel as the palette's size needs. Empty when the image has
// no pixels, no palette or more than sixteen colours, or when memory runs out.
std::string palettePng(const IndexedImage& image, PngCompression compression);

// Appends `bytes` in base64 with padding, no line breaks.
void appendBase64(std::string& out, std::string_view bytes);

}  // namespace dalmoret

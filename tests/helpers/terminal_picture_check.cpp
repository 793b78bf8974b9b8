// SPDX-License-Identifier: MIT
// Checks for the terminal tests written as scripts: what a terminal showed
// against the headless host's PNG of the same screen.
//
//   terminal_picture_check blocks GOLDEN.png SHOWN.ppm WIDTH HEIGHT [SKIP_ROW]
//       every pixel of a WIDTHxHEIGHT block of GOLDEN that holds at most two
//       colours must show in its colour in SHOWN (same size as GOLDEN), but
//       those of text row SKIP_ROW (from 1: the blinking key prompt)
//   terminal_picture_check solid GOLDEN.png
//       prints "ROW COLUMN" (from 1) of every 8x8 text cell of one colour
//   terminal_picture_check screenshot GOLDEN.png SHOT.xwd [SKIP_ROW]
//       the screen, found in a window dump as the area that is not black,
//       must show every pixel of GOLDEN at its centre, but text row SKIP_ROW

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hosts/headless/png_file.hpp"
#include "support/terminal_picture_compare.hpp"

namespace {

using dalmoret::Rgb;
using dalmoret::RgbImage;
namespace picture = dalmoret::terminal_picture;

// A refused Result becomes an exception here, so an unreadable PNG ends in main's catch with
// status 2, while status 1 is left for pictures that differ.
RgbImage readPng(const std::string& path) {
  dalmoret::Result<RgbImage> image = dalmoret::readRgbPng(path);
  if (!image.ok()) throw std::runtime_error(image.refusal());
  return std::move(image).value();
}

std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A binary PPM (P6, maxval 255) as written by the scripts.
RgbImage readPpm(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  // The extractions skip any whitespace between the header fields, but a header with a # comment
  // line fails here, since the next field must be a number.
  if (!(file >> magic >> width >> height >> maxval) || magic != "P6" || maxval != 255) {
    throw std::runtime_error(path + " is not a binary PPM");
  }
  // Extracting maxval leaves the single whitespace byte that ends the header in the stream. If it
  // were not dropped, every colour byte would be read one place late.
  file.get();
  RgbImage image{width, height, {}};
  std::vector<char> bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    throw std::runtime_error(path + " is cut short");
  }
  for (std::size_t index = 0; index < bytes.size(); index += 3) {
    // Plain char may be signed, so a byte of 0xFF can be held as -1; the cast turns it back into
    // 255.
    image.pixels.push_back({static_cast<std::uint8_t>(bytes[index]),
                            static_cast<std::uint8_t>(bytes[index + 1]),
                            static_cast<std::uint8_t>(bytes[index + 2])});
  }
  return image;
}

// An X window dump (as xwd writes it) in a true-colour visual.
RgbImage readXwd(const std::string& path) {
  const std::vector<unsigned char> data = readFile(path);
  // Header fields are read most significant byte first on every machine, so bytes 0 0 0 100 give
  // 100. The offset counts bytes, not fields. The pixel data has its own order, given by
  // byteOrder.
  const auto card32 = [&](std::size_t offset) {
    if (offset + 4 > data.size()) throw std::runtime_error(path + " is cut short");
    return (std::uint32_t{data[offset]} << 24) | (std::uint32_t{data[offset + 1]} << 16) |
           (std::uint32_t{data[offset + 2]} << 8) | std::uint32_t{data[offset + 3]};
  };
  const std::uint32_t headerSize = card32(0);
  const int width = static_cast<int>(card32(16));
  const int height = static_cast<int>(card32(20));
  const std::uint32_t byteOrder = card32(28);
  const std::uint32_t bitsPerPixel = card32(44);
  const std::uint32_t bytesPerLine = card32(48);
  const std::uint32_t redMask = card32(56);
  const std::uint32_t greenMask = card32(60);
  const std::uint32_t blueMask = card32(64);
  const std::uint32_t colourCount = card32(76);
  if (bitsPerPixel != 32 && bitsPerPixel != 24) {
    throw std::runtime_error(path + ": " + std::to_string(bitsPerPixel) + " bits a pixel");
  }
  // The pixels follow the header and a colour table of 12 bytes an entry. With a 100-byte header
  // and 256 entries they start at 100 + 3072 = 3172.
  const std::size_t pixelsStart = headerSize + colourCount * 12;
  // Moves the mask and the value down until the mask's lowest set bit is bit 0, then scales the
  // field to 0..255. Mask 0xFF00 on 0x123456 gives 0x34; a five-bit mask holding 16 gives 16 * 255
  // / 31 = 131. An empty mask yields 0, and the divisor 1 avoids dividing by zero.
  const auto channel = [](std::uint32_t value, std::uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    return static_cast<std::uint8_t>(((value >> shift) & mask) * 255 / (mask == 0 ? 1 : mask));
  };
  RgbImage image{width, height, {}};
  const std::size_t bytesPerPixel = bitsPerPixel / 8;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows are stepped by bytesPerLine because they may be padded: three pixels of 24 bits fill
      // 9 bytes, yet the row may take 12.
      const std::size_t offset = pixelsStart + static_cast<std::size_t>(y) * bytesPerLine +
                                 static_cast<std::size_t>(x) * bytesPerPixel;
      if (offset + bytesPerPixel > data.size()) throw std::runtime_error(path + " is cut short");
      std::uint32_t value = 0;
      for (std::size_t byte = 0; byte < bytesPerPixel; ++byte) {
        // Byte order 0 means least significant byte first, so the bytes are taken from the last to
        // the first: 56 34 12 00 (hex) becomes 0x00123456. Any other order is read forwards.
        const std::size_t from = byteOrder == 0 ? offset + bytesPerPixel - 1 - byte : offset + byte;
        value = (value << 8) | data[from];
      }
      image.pixels.push_back(
          {channel(value, redMask), channel(value, greenMask), channel(value, blueMask)});
    }
  }
  return image;
}

// Pixels lie row after row, so (2, 1) in an image 10 wide is index 12. The caller must keep x and
// y inside the image.
Rgb pixelOf(const RgbImage& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y * image.widthPx + x)];
}

int checkBlocks(const RgbImage& golden, const RgbImage& shown, int blockWidth, int blockHeight,
                int skippedRow) {
  // Equal sizes are required first because the loops below use the golden's coordinates to index
  // both images.
  if (shown.widthPx != golden.widthPx || shown.heightPx != golden.heightPx) {
    std::cout << "the shown picture is " << shown.widthPx << "x" << shown.heightPx << ", not "
              << golden.widthPx << "x" << golden.heightPx << "\n";
    return 1;
  }
  int checked = 0, wrong = 0;
  // Only whole blocks are visited: with a height of 200 and blocks of 16, rows 192 to 199 are left
  // out. Both block sizes must be positive for the loops to advance.
  for (int top = 0; top + blockHeight <= golden.heightPx; top += blockHeight) {
    for (int left = 0; left + blockWidth <= golden.widthPx; left += blockWidth) {
      std::set<std::uint32_t> colours;
      for (int y = top; y < top + blockHeight; ++y) {
        for (int x = left; x < left + blockWidth; ++x) {
          const Rgb pixel = pixelOf(golden, x, y);
          colours.insert((std::uint32_t{pixel.red} << 16) | (std::uint32_t{pixel.green} << 8) |
                         pixel.blue);
        }
      }
      // A block belongs to the text row of its top edge, so top 16 is row 3. Rows count from 1,
      // which lets a skippedRow of 0 skip nothing.
      if (colours.size() > 2 || top / 8 + 1 == skippedRow) continue;
      for (int y = top; y < top + blockHeight; ++y) {
        for (int x = left; x < left + blockWidth; ++x) {
          ++checked;
          const Rgb want = pixelOf(golden, x, y);
          // Only the shown colour is mapped to a standard one before the exact comparison, so the
          // golden must already hold such colours.
          const Rgb got = picture::nearestStandardColour(pixelOf(shown, x, y));
          if (got == want) continue;
          // Every wrong pixel is counted, but only the first five are printed.
          if (wrong++ < 5) {
            std::cout << "pixel " << x << "," << y << " shows " << int{got.red} << ","
                      << int{got.green} << "," << int{got.blue} << ", not " << int{want.red} << ","
                      << int{want.green} << "," << int{want.blue} << "\n";
          }
        }
      }
    }
  }
  std::cout << checked << " pixels in blocks of at most two colours checked, " << wrong
            << " wrong\n";
  // Having checked nothing counts as failure, so a golden without a suitable block cannot pass.
  return checked > 0 && wrong == 0 ? 0 : 1;
}

int listSolidCells(const RgbImage& golden) {
  for (int row = 0; row * 8 < golden.heightPx; ++row) {
    for (int column = 0; column * 8 < golden.widthPx; ++column) {
      const Rgb first = pixelOf(golden, column * 8, row * 8);
      bool solid = true;
      // Testing solid in both loop conditions stops the scan of a cell at its first differing
      // pixel.
      for (int y = 0; y < 8 && solid; ++y) {
        for (int x = 0; x < 8 && solid; ++x)
          solid = pixelOf(golden, column * 8 + x, row * 8 + y) == first;
      }
      // The cell whose corner is at pixel 16,8 prints as "2 3", row first.
      if (solid) std::cout << row + 1 << " " << column + 1 << "\n";
    }
  }
  return 0;
}

int checkScreenshot(const RgbImage& golden, const RgbImage& shot, int skippedRow) {
  const picture::Area area = picture::areaNotBlack(shot);
  // The golden and the shot may differ in size, unlike in checkBlocks, because the area found
  // above tells the comparison where the screen lies and how large it is.
  const picture::Comparison result = picture::compareAtCentres(golden, shot, area, skippedRow);
  std::cout << "screen found at " << area.left << "," << area.top << ", " << area.width << "x"
            << area.height << " pixels; " << result.checked << " pixels checked, " << result.wrong
            << " wrong\n";
  if (!result.firstWrong.empty()) std::cout << "first: " << result.firstWrong << "\n";
  return result.wrong == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    // A missing row argument becomes 0, which matches no text row. A number that std::stoi cannot
    // parse throws and is reported by the catch below.
    if ((arguments.size() == 5 || arguments.size() == 6) && arguments[0] == "blocks") {
      return checkBlocks(readPng(arguments[1]), readPpm(arguments[2]), std::stoi(arguments[3]),
                         std::stoi(arguments[4]),
                         arguments.size() == 6 ? std::stoi(arguments[5]) : 0);
    }
    if (arguments.size() == 2 && arguments[0] == "solid") {
      return listSolidCells(readPng(arguments[1]));
    }
    if ((arguments.size() == 3 || arguments.size() == 4) && arguments[0] == "screenshot") {
      return checkScreenshot(readPng(arguments[1]), readXwd(arguments[2]),
                             arguments.size() == 4 ? std::stoi(arguments[3]) : 0);
    }
  } catch (const std::exception& error) {
    std::cerr << "terminal_picture_check: " << error.what() << "\n";
    return 2;
  }
  // Reached when the first argument names no mode or the number of arguments does not suit it.
  std::cerr << "usage: terminal_picture_check blocks GOLDEN.png SHOWN.ppm WIDTH HEIGHT [ROW]\n"
               "       terminal_picture_check solid GOLDEN.png\n"
               "       terminal_picture_check screenshot GOLDEN.png SHOT.xwd [ROW]\n";
  return 2;
}

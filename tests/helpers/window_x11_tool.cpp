// SPDX-License-Identifier: MIT
// Helper of the window test under Xvfb.
//
//   window_x11_tool compare SHOT.xwd GOLDEN.png [GOLDEN.png ...] [--actual OUT.png]
//     Reads a window dump written by xwd and checks it against the headless
//     host's PNGs of the screen: the picture must fill the largest centred 4:3
//     rectangle of the window, black elsewhere, and the colour at the centre
//     of every logical pixel must be that of one of the goldens. Exit status
//     0 when one golden matches, 1 when none does (the dump is then written
//     to OUT.png), 2 when a file cannot be read.
//
//   window_x11_tool same PICTURE.png GOLDEN.png [GOLDEN.png ...]
//     Exit status 0 when the picture, decoded, has the pixels of one of the
//     goldens; 1 when of none; 2 when a file cannot be read.
//
//   window_x11_tool close WINDOW-ID
//     Asks the window to close as a window manager does (WM_DELETE_WINDOW).

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "hosts/headless/png_file.hpp"

namespace {

using dalmoret::Rgb;
using dalmoret::RgbImage;

struct DumpError {
  std::string message;
};

RgbImage readPng(const std::string& path) {
  dalmoret::Result<RgbImage> image = dalmoret::readRgbPng(path);
  if (!image.ok()) throw DumpError{image.refusal()};
  return std::move(image).value();
}

std::uint32_t bigEndian32(const std::vector<unsigned char>& bytes, std::size_t offset) {
  if (offset + 4 > bytes.size()) throw DumpError{"the file ends inside its header"};
  return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
         (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

// The 8-bit value of the channel `mask` selects.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  const std::uint32_t maximum = mask >> shift;
  const std::uint32_t value = (pixel & mask) >> shift;
  return static_cast<std::uint8_t>((value * 255u + maximum / 2) / maximum);
}

// A dump of a TrueColor window in ZPixmap format, 24 or 32 bits a pixel.
RgbImage readXwd(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw DumpError{"cannot open " + path};
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
  auto field = [&](int index) { return bigEndian32(bytes, static_cast<std::size_t>(index) * 4); };
  const std::uint32_t headerSize = field(0);
  if (field(1) != 7) throw DumpError{path + " is not an X window dump of version 7"};
  if (field(2) != 2) throw DumpError{path + " is not in ZPixmap format"};
  const std::uint32_t width = field(4);
  const std::uint32_t height = field(5);
  const bool mostSignificantFirst = field(7) != 0;
  const std::uint32_t bitsPerPixel = field(11);
  const std::uint32_t bytesPerLine = field(12);
  const std::uint32_t visualClass = field(13);
  const std::uint32_t masks[3] = {field(14), field(15), field(16)};
  const std::uint32_t colourCount = field(19);
  constexpr std::uint32_t kTrueColor = 4;
  constexpr std::uint32_t kDirectColor = 5;
  if (visualClass != kTrueColor && visualClass != kDirectColor) {
    throw DumpError{path + ": only TrueColor dumps are read"};
  }
  if (bitsPerPixel != 24 && bitsPerPixel != 32) {
    throw DumpError{path + ": only 24 or 32 bits a pixel are read"};
  }
  const std::size_t dataStart = std::size_t{headerSize} + std::size_t{colourCount} * 12;
  if (width == 0 || height == 0 || width > 16384 || height > 16384 ||
      bytesPerLine < width * bitsPerPixel / 8 ||
      dataStart + std::size_t{bytesPerLine} * height > bytes.size()) {
    throw DumpError{path + ": the sizes in the header do not fit the file"};
  }
  const std::uint32_t bytesPerPixel = bitsPerPixel / 8;
  RgbImage image{static_cast<int>(width), static_cast<int>(height), {}};
  image.pixels.reserve(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = dataStart + std::size_t{y} * bytesPerLine + x * bytesPerPixel;
      std::uint32_t pixel = 0;
      for (std::uint32_t index = 0; index < bytesPerPixel; ++index) {
        const std::uint32_t byte = bytes[at + index];
        pixel |=
            mostSignificantFirst ? byte << (8 * (bytesPerPixel - 1 - index)) : byte << (8 * index);
      }
      image.pixels.push_back(
          {channel(pixel, masks[0]), channel(pixel, masks[1]), channel(pixel, masks[2])});
    }
  }
  return image;
}

struct Area {
  int x;
  int y;
  int width;
  int height;
};

// The largest 4:3 rectangle in whole pixels, centred.
Area pictureArea(int width, int height) {
  if (width * 3 > height * 4) {
    const int fitted = static_cast<int>(std::lround(height * 4.0 / 3.0));
    return {(width - fitted) / 2, 0, fitted, height};
  }
  const int fitted = static_cast<int>(std::lround(width * 3.0 / 4.0));
  return {0, (height - fitted) / 2, width, fitted};
}

// Filtering may round a colour by a step or two; the screen's colours lie at
// least 85 apart in some channel.
constexpr int kTolerance = 8;

bool near(Rgb a, Rgb b) {
  return std::abs(a.red - b.red) <= kTolerance && std::abs(a.green - b.green) <= kTolerance &&
         std::abs(a.blue - b.blue) <= kTolerance;
}

const Rgb& pixelAt(const RgbImage& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y * image.widthPx + x)];
}

// Logical pixels of `golden` whose centre shows another colour in `shot`.
int countMismatches(const RgbImage& shot, const RgbImage& golden, const Area& area) {
  int mismatches = 0;
  for (int y = 0; y < golden.heightPx; ++y) {
    for (int x = 0; x < golden.widthPx; ++x) {
      const int shotX = area.x + static_cast<int>((x + 0.5) * area.width / golden.widthPx);
      const int shotY = area.y + static_cast<int>((y + 0.5) * area.height / golden.heightPx);
      if (!near(pixelAt(shot, shotX, shotY), pixelAt(golden, x, y))) {
        if (mismatches < 5) {
          const Rgb seen = pixelAt(shot, shotX, shotY);
          const Rgb wanted = pixelAt(golden, x, y);
          std::cerr << "  pixel " << x << "," << y << ": " << int{seen.red} << " "
                    << int{seen.green} << " " << int{seen.blue} << " instead of " << int{wanted.red}
                    << " " << int{wanted.green} << " " << int{wanted.blue} << "\n";
        }
        ++mismatches;
      }
    }
  }
  return mismatches;
}

// Window pixels outside the picture
// that are not black.
int countLitBarPixels(const RgbImage& shot, const Area& area) {
  int lit = 0;
  for (int y = 0; y < shot.heightPx; ++y) {
    for (int x = 0; x < shot.widthPx; ++x) {
      const bool inside =
          x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
      const Rgb& pixel = pixelAt(shot, x, y);
      if (!inside && (pixel.red != 0 || pixel.green != 0 || pixel.blue != 0)) ++lit;
    }
  }
  return lit;
}

int compare(const std::vector<std::string>& arguments) {
  std::string actualPath;
  std::vector<std::string> goldens;
  for (std::size_t index = 2; index < arguments.size(); ++index) {
    if (arguments[index] == "--actual" && index + 1 < arguments.size()) {
      actualPath = arguments[++index];
    } else {
      goldens.push_back(arguments[index]);
    }
  }
  if (goldens.empty()) {
    std::cerr << "compare needs a dump and at least one golden PNG\n";
    return 2;
  }
  try {
    const RgbImage shot = readXwd(arguments[1]);
    const Area area = pictureArea(shot.widthPx, shot.heightPx);
    std::cout << "window " << shot.widthPx << "x" << shot.heightPx << ", picture " << area.width
              << "x" << area.height << " at " << area.x << "," << area.y << "\n";
    const int litBars = countLitBarPixels(shot, area);
    bool matched = false;
    for (const std::string& golden : goldens) {
      const int mismatches = countMismatches(shot, readPng(golden), area);
      std::cout << golden << ": " << mismatches << " logical pixels differ\n";
      matched = matched || mismatches == 0;
    }
    if (litBars > 0) std::cout << litBars << " pixels of the black bars are lit\n";
    if (matched && litBars == 0) return 0;
    if (!actualPath.empty()) {
      const dalmoret::Result<dalmoret::Done> written = dalmoret::writeRgbPng(shot, actualPath);
      if (!written.ok()) std::cerr << written.refusal() << "\n";
    }
    return 1;
  } catch (const DumpError& error) {
    std::cerr << error.message << "\n";
    return 2;
  }
}

int close(const std::string& windowId) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::cerr << "cannot open the display\n";
    return 2;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(std::stoul(windowId, nullptr, 0));
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0 ? 0 : 1;
}

}  // namespace

int same(const std::vector<std::string>& arguments) {
  try {
    const RgbImage picture = readPng(arguments[1]);
    for (std::size_t index = 2; index < arguments.size(); ++index) {
      const RgbImage golden = readPng(arguments[index]);
      if (golden.widthPx == picture.widthPx && golden.heightPx == picture.heightPx &&
          golden.pixels == picture.pixels) {
        std::cout << "the pixels of " << arguments[index] << "\n";
        return 0;
      }
    }
  } catch (const DumpError& error) {
    std::cerr << error.message << "\n";
    return 2;
  }
  std::cout << "the pixels of no golden\n";
  return 1;
}

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() >= 2 && arguments[0] == "compare") return compare(arguments);
  if (arguments.size() >= 3 && arguments[0] == "same") return same(arguments);
  if (arguments.size() == 2 && arguments[0] == "close") return close(arguments[1]);
  std::cerr << "usage: window_x11_tool compare SHOT.xwd GOLDEN.png... [--actual OUT.png]\n"
               "       window_x11_tool same PICTURE.png GOLDEN.png...\n"
               "       window_x11_tool close WINDOW-ID\n";
  return 2;
}

// SPDX-License-Identifier: MIT
#pragma once

// Reads what the program sent to a terminal that shows images, as that
// terminal would show it: the kitty images (PNG payload, kept by id, placed,
// layered by z-index, removed), the iTerm2 inline images and the sixel
// images, each at the cursor that the cursor moves before it set. The
// result is the terminal's text area in pixels, black where nothing is.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "hosts/headless/png_file.hpp"

namespace dalmoret::support {

// Turns a terminal byte stream into the picture it leaves behind. feed splits the stream at escape
// characters, keeps the cursor position and passes image payloads to kitty, iterm or sixel. The
// last two paint straight into one pixel layer, while kitty images are kept by id with a list of
// placements, and shown puts them over that layer without changing any state. PNG payloads go
// through base64Decode and decodePng; an image that does not fill its stated cells is counted in
// sizeMismatches and still shown.
inline std::string base64Decode(const std::string& text) {
  std::string bytes;
  unsigned buffer = 0;
  int bits = 0;
  for (const char character : text) {
    int value = -1;
    if (character >= 'A' && character <= 'Z') value = character - 'A';
    if (character >= 'a' && character <= 'z') value = character - 'a' + 26;
    if (character >= '0' && character <= '9') value = character - '0' + 52;
    if (character == '+') value = 62;
    if (character == '/') value = 63;
    // Padding, line breaks and other characters outside the alphabet are skipped and add no bits.
    if (value < 0) continue;
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    // bits counts the bits not yet written out. For "TWE=", T and W give 12 bits, so 77 (M) goes
    // out and 4 stay; E makes 10, so 97 (a) goes out and the last 2 are dropped. Older bits still
    // in buffer are masked off.
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return bytes;
}

// The image of PNG `bytes`; an empty one when they are broken or cut short,
// which the decoder counts as an image of the wrong size.
inline RgbImage decodePng(const std::string& bytes) {
  // The process id keeps test processes that run side by side from sharing a file.
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("dalmoret-stream-" + std::to_string(getpid()) + ".png");
  // The unnamed stream is closed at the end of this statement, so the bytes are in the file before
  // it is read.
  std::ofstream(path, std::ios::binary) << bytes;
  Result<RgbImage> image = readRgbPng(path.string());
  std::filesystem::remove(path);
  return image.ok() ? std::move(image).value() : RgbImage{};
}

// Cursor and placements count cells from 0, while the layers are in pixels, so cell sizes convert
// between them. The order of the stream matters: an image lands where the cursor stood when its
// sequence was read.
class ImageStreamDecoder {
 public:
  ImageStreamDecoder(int cellWidthPx, int cellHeightPx, int columns, int rows)
      : cellWidth(cellWidthPx), cellHeight(cellHeightPx) {
    canvas = {columns * cellWidthPx, rows * cellHeightPx, {}};
    canvas.pixels.assign(static_cast<std::size_t>(canvas.widthPx * canvas.heightPx), Rgb{});
  }

  // Takes more of the stream; sequences are not cut between calls.
  void feed(const std::string& stream) {
    std::size_t at = 0;
    // A lone escape as the last character ends the loop, since the next character decides the
    // kind.
    while ((at = stream.find('\x1b', at)) != std::string::npos && at + 1 < stream.size()) {
      const char kind = stream[at + 1];
      if (kind == '[') {
        // Parameters run up to the first character from @ to ~, which names the command.
        std::size_t end = at + 2;
        while (end < stream.size() && !(stream[end] >= '@' && stream[end] <= '~')) ++end;
        const std::string parameters = stream.substr(at + 2, end - at - 2);
        if (end < stream.size() && stream[end] == 'H') {
          // The terminal counts from 1: "5;10" becomes row 4, column 9.
          cursorRow = std::atoi(parameters.c_str()) - 1;
          const std::size_t separator = parameters.find(';');
          cursorColumn = separator == std::string::npos
                             ? 0
                             : std::atoi(parameters.c_str() + separator + 1) - 1;
        } else if (end < stream.size() && stream[end] == 'J') {
          std::fill(canvas.pixels.begin(), canvas.pixels.end(), Rgb{});
          // canvas stays black throughout, so this copy is a blank layer.
          painted = canvas;
        }
        // Without a final character this lies past the end of the stream; find then returns npos
        // and the loop stops.
        at = end + 1;
      } else if (kind == '_' || kind == 'P') {
        const std::size_t end = stream.find("\x1b\\", at);
        // A sequence without its terminator is dropped with everything after it in this call.
        if (end == std::string::npos) return;
        const std::string body = stream.substr(at + 2, end - at - 2);
        if (kind == '_' && body.starts_with("G")) kitty(body.substr(1));
        if (kind == 'P' && body.find('q') != std::string::npos) sixel(body);
        at = end + 2;
      } else if (kind == ']') {
        const std::size_t end = stream.find('\a', at);
        if (end == std::string::npos) return;
        iterm(stream.substr(at + 2, end - at - 2));
        at = end + 1;
      } else {
        at += 2;
      }
    }
  }

  // What the terminal shows: painted cells with the kitty images over them.
  RgbImage shown() const {
    RgbImage image = painted.widthPx > 0 ? painted : canvas;
    std::vector<const Placement*> order;
    for (const Placement& placement : placements) order.push_back(&placement);
    // The stable sort keeps placements of equal z in the order they were made, so the later one
    // covers the earlier.
    std::stable_sort(order.begin(), order.end(),
                     [](const Placement* a, const Placement* b) { return a->z < b->z; });
    for (const Placement* placement : order) {
      // A placement may name an id that has no image, either never sent or cleared since; it shows
      // nothing.
      const auto found = images.find(placement->id);
      if (found != images.end()) paint(image, found->second, placement->row, placement->column);
    }
    return image;
  }

  // Counts images sent with a=T, once each however many chunks they take; placing a kept image
  // again with a=p does not count.
  int kittyTransmissions = 0;
  // Images whose pixels are not exactly the cells they were shown over.
  int sizeMismatches = 0;

 private:
  struct Placement {
    int id;
    int row;
    int column;
    int z;
  };

  // The comma put in front lets the first key match like the others and keeps a key from matching
  // the end of a longer one. It also shifts the found position by one, so it is the key's own
  // index in control: for "a=T,i=7" and key i that is 4, and the number starts at 4 + 1 + 1 = 6.
  static int keyValue(const std::string& control, const std::string& key, int otherwise) {
    const std::size_t at = ("," + control).find("," + key + "=");
    if (at == std::string::npos) return otherwise;
    return std::atoi(control.c_str() + at + key.size() + 1);
  }
  void paint(RgbImage& target, const RgbImage& image, int row, int column) const {
    for (int y = 0; y < image.heightPx; ++y) {
      const int ty = row * cellHeight + y;
      // Parts outside the target are clipped pixel by pixel, so an image may hang over an edge.
      if (ty < 0 || ty >= target.heightPx) continue;
      for (int x = 0; x < image.widthPx; ++x) {
        const int tx = column * cellWidth + x;
        if (tx < 0 || tx >= target.widthPx) continue;
        target.pixels[static_cast<std::size_t>(ty * target.widthPx + tx)] =
            image.pixels[static_cast<std::size_t>(y * image.widthPx + x)];
      }
    }
  }

  void kitty(const std::string& body) {
    const std::size_t separator = body.find(';');
    const std::string control = body.substr(0, separator);
    const std::string payload = separator == std::string::npos ? "" : body.substr(separator + 1);
    // Until the last chunk arrives, each kitty body is taken as more data and just its m key is
    // read; m=1 announces another chunk, 0 or no m ends the image.
    if (transmitting) {
      data += payload;
      if (keyValue(control, "m", 0) == 0) finishTransmission();
      return;
    }
    const std::size_t actionAt = ("," + control).find(",a=");
    const char action = actionAt == std::string::npos ? 't' : control[actionAt + 2];
    const int id = keyValue(control, "i", 0);
    if (action == 'T') {
      transmitting = true;
      // Position and z are fixed by the first chunk, so cursor moves between chunks do not shift
      // the image.
      pending = {id, cursorRow, cursorColumn, keyValue(control, "z", 0)};
      pendingColumns = keyValue(control, "c", 0);
      pendingRows = keyValue(control, "r", 0);
      data = payload;
      ++kittyTransmissions;
      if (keyValue(control, "m", 0) == 0) finishTransmission();
    } else if (action == 'p') {
      placements.push_back({id, cursorRow, cursorColumn, keyValue(control, "z", 0)});
    } else if (action == 'd') {
      const std::size_t whatAt = ("," + control).find(",d=");
      const char what = whatAt == std::string::npos ? 'a' : control[whatAt + 2];
      if (what == 'a' || what == 'A') placements.clear();
      if (what == 'A') images.clear();
      // Both letters remove the placements of that id and keep its pixels, so a later a=p can show
      // it again.
      if (what == 'i' || what == 'I') {
        std::erase_if(placements, [id](const Placement& placement) { return placement.id == id; });
      }
    }
  }

  void finishTransmission() {
    transmitting = false;
    // Sending an id again replaces its image, so its old placements go and just the new one
    // remains.
    std::erase_if(placements,
                  [&](const Placement& placement) { return placement.id == pending.id; });
    images[pending.id] = decodePng(base64Decode(data));
    const RgbImage& image = images[pending.id];
    // With cells of 8 by 16 pixels, c=10 and r=2 require an image of 80 by 32.
    if (image.widthPx != pendingColumns * cellWidth || image.heightPx != pendingRows * cellHeight) {
      ++sizeMismatches;
    }
    placements.push_back(pending);
  }

  void iterm(const std::string& body) {
    const std::size_t colon = body.find(':');
    if (!body.starts_with("1337;File=") || colon == std::string::npos) return;
    // A zero width marks a layer not painted yet; it starts black, and later images add to it.
    if (painted.widthPx == 0) painted = canvas;
    const RgbImage image = decodePng(base64Decode(body.substr(colon + 1)));
    const std::string control = body.substr(0, colon);
    const auto cells = [&](const std::string& key) {
      // The match includes the semicolon and the equals sign, hence the 2 added to reach the
      // number. A missing key gives 0 cells.
      const std::size_t keyAt = control.find(";" + key + "=");
      return keyAt == std::string::npos ? 0 : std::atoi(control.c_str() + keyAt + key.size() + 2);
    };
    if (image.widthPx != cells("width") * cellWidth ||
        image.heightPx != cells("height") * cellHeight) {
      ++sizeMismatches;
    }
    paint(painted, image, cursorRow, cursorColumn);
  }

  void sixel(const std::string& body) {
    if (painted.widthPx == 0) painted = canvas;
    std::vector<Rgb> palette(256);
    std::size_t at = body.find('q') + 1;
    const std::size_t end = body.size();
    int x = 0, band = 0;
    Rgb colour{};
    // These two readers advance the shared position at. Without a digit number gives 0, so an
    // empty parameter still holds its place in the list.
    const auto number = [&]() {
      int value = 0;
      while (at < end && body[at] >= '0' && body[at] <= '9') value = value * 10 + body[at++] - '0';
      return value;
    };
    const auto numbers = [&]() {
      std::vector<int> values{number()};
      while (at < end && body[at] == ';') {
        ++at;
        values.push_back(number());
      }
      return values;
    };
    while (at < end) {
      const char command = body[at++];
      if (command == '"') {
        // The raster attributes are read just to step over them; the size comes from the painted
        // pixels.
        numbers();
      } else if (command == '#') {
        const std::vector<int> values = numbers();
        const std::size_t index = static_cast<std::size_t>(values[0]) % palette.size();
        // Five values with a 2 in second place define a colour in RGB percent; a single value
        // selects an entry defined before.
        if (values.size() == 5 && values[1] == 2) {
          const auto level = [](int percent) {
            // Adding 50 rounds to the nearest level: 50 percent gives 12800 / 100 = 128, and 100
            // percent gives 255.
            return static_cast<std::uint8_t>((percent * 255 + 50) / 100);
          };
          palette[index] = {level(values[2]), level(values[3]), level(values[4])};
        }
        colour = palette[index];
      } else if (command == '$') {
        // Back to the left edge in the same band, so that another colour can be laid over it.
        x = 0;
      } else if (command == '-') {
        x = 0;
        ++band;
      } else if (command == '!' || (command >= '?' && command <= '~')) {
        int count = 1;
        char bits = command;
        if (command == '!') {
          // A repeat such as "!3~" draws the character after the number in three columns.
          count = number();
          bits = body[at++];
        }
        for (int repeat = 0; repeat < count; ++repeat, ++x) {
          for (int bit = 0; bit < 6; ++bit) {
            // The character minus ? holds six pixels, lowest bit on top: ? paints none, A (2) just
            // the second, ~ (63) all six. Unset bits leave the earlier colour.
            if (((bits - '?') >> bit & 1) == 0) continue;
            const int tx = cursorColumn * cellWidth + x;
            // A band is six pixels high: in cell row 1 with cells 16 high, bit 3 of band 2 is at y
            // = 16 + 12 + 3 = 31.
            const int ty = cursorRow * cellHeight + band * 6 + bit;
            if (tx < 0 || ty < 0 || tx >= painted.widthPx || ty >= painted.heightPx) continue;
            painted.pixels[static_cast<std::size_t>(ty * painted.widthPx + tx)] = colour;
          }
        }
      }
    }
  }

  int cellWidth;
  int cellHeight;
  int cursorRow = 0;
  int cursorColumn = 0;
  RgbImage canvas;
  RgbImage painted;  // what sixel and iTerm2 painted into the cells
  std::map<int, RgbImage> images;
  std::vector<Placement> placements;
  // True from the first chunk of a kitty image to its last; the pending fields and data belong to
  // that image and outlive a feed call, so chunks may come in separate calls.
  bool transmitting = false;
  Placement pending{};
  int pendingColumns = 0;
  int pendingRows = 0;
  std::string data;
};

}  // namespace dalmoret::support

// SPDX-License-Identifier: MIT
#include "render/terminal_kitty.hpp"

#include <algorithm>

#include "render/palette_png.hpp"
#include "render/terminal_cells.hpp"

namespace dalmoret {
namespace {

// Builds terminal commands as text and holds no state: the builders return finished escape
// strings, and tmuxPassthrough takes such a string and wraps what tmux would otherwise keep. An id
// ties the commands together, so kittyImage has to send an image under an id before a placement or
// removal of that id has something to act on.
constexpr std::size_t kChunkBytes = 4096;
constexpr std::string_view kStart = "\x1b_G";
constexpr std::string_view kEnd = "\x1b\\";

void appendKey(std::string& out, std::string_view key, int value) {
  out += ',';
  out += key;
  out += '=';
  appendNumber(out, value);
}

}  // namespace

std::string kittyImage(std::string_view png, int id, int columns, int rows, int zIndex) {
  std::string payload;
  appendBase64(payload, png);
  std::string out;
  out.reserve(payload.size() + payload.size() / kChunkBytes * 16 + 80);
  std::size_t at = 0;
  // The loop tests at its end, so an empty payload still gives one complete command. 10000 base64
  // bytes go out as 4096, 4096 and 1808, the first two with m=1.
  do {
    const std::size_t size = std::min(kChunkBytes, payload.size() - at);
    const bool last = at + size >= payload.size();
    out += kStart;
    // The keys describe the whole image, so they go in the first chunk alone; later chunks carry
    // only m.
    if (at == 0) {
      out += "a=T,f=100,q=2,C=1";
      appendKey(out, "i", id);
      appendKey(out, "c", columns);
      appendKey(out, "r", rows);
      appendKey(out, "z", zIndex);
      out += ',';
    }
    out += last ? "m=0;" : "m=1;";
    out.append(payload, at, size);
    out += kEnd;
    at += size;
  } while (at < payload.size());
  return out;
}

std::string kittyPlacement(int id, int columns, int rows, int zIndex) {
  std::string out(kStart);
  out += "a=p,q=2,C=1";
  appendKey(out, "i", id);
  appendKey(out, "c", columns);
  appendKey(out, "r", rows);
  appendKey(out, "z", zIndex);
  out += kEnd;
  return out;
}

std::string kittyPlacementRemoval(int id) {
  std::string out(kStart);
  out += "a=d,d=i,q=2";
  appendKey(out, "i", id);
  out += kEnd;
  return out;
}

std::string kittyRemoveEverything() { return "\x1b_Ga=d,d=A,q=2\x1b\\"; }

std::string tmuxPassthrough(std::string_view commands) {
  std::string out;
  std::size_t at = 0;
  while (at < commands.size()) {
    const std::size_t start = commands.find('\x1b', at);
    if (start == std::string_view::npos) {
      out.append(commands.substr(at));
      break;
    }
    out.append(commands.substr(at, start - at));
    // An escape string runs to its terminator; any other sequence is left as
    // it is, for tmux itself (a cursor move).
    const bool escapeString =
        start + 1 < commands.size() && (commands[start + 1] == '_' || commands[start + 1] == 'P');
    // Only the escape byte is copied here; the next round copies the rest of the sequence as plain
    // text.
    if (!escapeString) {
      out += '\x1b';
      at = start + 1;
      continue;
    }
    std::size_t end = commands.find(kEnd, start + 2);
    // A string without a terminator is wrapped up to the end of the input.
    end = end == std::string_view::npos ? commands.size() : end + kEnd.size();
    out += "\x1bPtmux;";
    for (const char byte : commands.substr(start, end - start)) {
      if (byte == '\x1b') out += '\x1b';  // tmux asks for every escape twice
      out += byte;
    }
    out += kEnd;
    at = end;
  }
  return out;
}

}  // namespace dalmoret

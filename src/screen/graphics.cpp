// SPDX-License-Identifier: MIT
#include "screen/graphics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "runtime/number.hpp"
#include "runtime/run_error.hpp"

namespace dalmoret {

namespace {

constexpr int kLeftEdge = 0;
constexpr int kRightEdge = kScreenWidthPx - 1;
constexpr int kTopEdge = 0;
constexpr int kBottomEdge = kScreenHeightPx - 1;

// The vertical shrink of circles: 213/256 of the horizontal radius.
constexpr int kCircleShrinkNumerator = 213;

// Spans one flood fill may keep for examination. Every filled run keeps at
// most three (the row beyond it, and the two ends that reach past the row it
// was found from), and a row holds at most 160 runs, since filled runs are
// parted by pixels of the fill colour. So a fill of the whole screen never
// needs more than this; the list grows only as far as a fill needs.
constexpr std::size_t kFillWorkListCapacity = 2 + 3 * (kScreenWidthPx / 2) * kScreenHeightPx;

bool isOnScreen(int x, int y) {
  return x >= kLeftEdge && x <= kRightEdge && y >= kTopEdge && y <= kBottomEdge;
}

std::uint8_t& pixelAt(int x, int y) {
  return screenState().pixels[static_cast<std::size_t>(y * kScreenWidthPx + x)];
}

// Sets the pixels x from `left` to `right` of row y; the run must be on screen.
void setRun(int left, int right, int y, int colour) {
  auto row = screenState().pixels.begin() + y * kScreenWidthPx;
  std::fill(row + left, row + right + 1, static_cast<std::uint8_t>(colour));
}

void setPixelIfOnScreen(int x, int y, int colour) {
  if (isOnScreen(x, y)) pixelAt(x, y) = static_cast<std::uint8_t>(colour);
}

// A single rounded to a whole number that must fit a signed 32-bit number,
// else run-time error 6.
std::int64_t roundToInt32(float value) {
  if (!std::isfinite(value)) raiseError(ErrorNumber::overflow);
  const Extended whole = roundHalfToEven(Extended{value});
  if (whole < Extended{-2147483648.0} || whole > Extended{2147483647.0})
    raiseError(ErrorNumber::overflow);
  return static_cast<std::int64_t>(whole);
}

int low16Signed(std::int64_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

// numerator / denominator rounded to the nearest whole number, halves away
// from zero. The denominator is never 0.
int divideRoundingAway(std::int64_t numerator, std::int64_t denominator) {
  bool negative = (numerator < 0) != (denominator < 0);
  std::int64_t n = std::llabs(numerator);
  std::int64_t d = std::llabs(denominator);
  std::int64_t quotient = (2 * n + d) / (2 * d);
  return static_cast<int>(negative ? -quotient : quotient);
}

enum OutCode : unsigned {
  kLeftOf = 1,
  kRightOf = 2,
  kAbove = 4,
  kBelow = 8,
};

unsigned outCodeOf(PixelPosition p) {
  unsigned code = 0;
  if (p.x < kLeftEdge) code |= kLeftOf;
  if (p.x > kRightEdge) code |= kRightOf;
  if (p.y < kTopEdge) code |= kAbove;
  if (p.y > kBottomEdge) code |= kBelow;
  return code;
}

// Moves `moving` along the line through both ends onto the first screen edge
// its code names (left, right, top, bottom).
void moveOntoEdge(PixelPosition& moving, PixelPosition other, unsigned code) {
  std::int64_t dx = other.x - moving.x;
  std::int64_t dy = other.y - moving.y;
  if (code & (kLeftOf | kRightOf)) {
    int edge = (code & kLeftOf) ? kLeftEdge : kRightEdge;
    moving.y += divideRoundingAway(dy * (edge - moving.x), dx);
    moving.x = edge;
  } else {
    int edge = (code & kAbove) ? kTopEdge : kBottomEdge;
    moving.x += divideRoundingAway(dx * (edge - moving.y), dy);
    moving.y = edge;
  }
}

// Cohen-Sutherland: false when nothing of the line is on the screen, else the
// ends are moved onto it.
bool clipLine(PixelPosition& start, PixelPosition& end) {
  for (;;) {
    unsigned startCode = outCodeOf(start);
    unsigned endCode = outCodeOf(end);
    if ((startCode | endCode) == 0) return true;
    if ((startCode & endCode) != 0) return false;
    if (startCode != 0) {
      moveOntoEdge(start, end, startCode);
    } else {
      moveOntoEdge(end, start, endCode);
    }
  }
}

// A line between two pixel positions, clipped to the screen; lastPoint is the
// caller's business.
void drawClippedLine(PixelPosition start, PixelPosition end, int colour) {
  if (!clipLine(start, end)) return;
  if (start.x > end.x) std::swap(start, end);
  int dx = end.x - start.x;
  int ady = std::abs(end.y - start.y);
  int sy = end.y > start.y ? 1 : -1;
  int x = start.x;
  int y = start.y;
  std::uint8_t* pixels = screenState().pixels.data();
  auto ink = static_cast<std::uint8_t>(colour);
  if (ady == 0) {
    setRun(start.x, end.x, y, colour);
  } else if (ady < dx) {
    int e = 4 * ady - dx;
    for (int k = 0; k <= dx; ++k) {
      pixels[y * kScreenWidthPx + x] = ink;
      ++x;
      if (e >= 0) {
        y += sy;
        e += 4 * (ady - dx);
      } else {
        e += 4 * ady;
      }
    }
  } else if (dx == 0) {
    int top = std::min(start.y, end.y);
    for (int k = 0; k <= ady; ++k) pixels[(top + k) * kScreenWidthPx + x] = ink;
  } else {
    int e = 4 * dx - ady;
    for (int k = 0; k <= ady; ++k) {
      pixels[y * kScreenWidthPx + x] = ink;
      y += sy;
      if (e >= 0) {
        ++x;
        e += 4 * (dx - ady);
      } else {
        e += 4 * dx;
      }
    }
  }
  markScreenChanged();
}

void drawBoxBetween(PixelPosition first, PixelPosition second, int colour) {
  drawClippedLine({first.x, second.y}, {second.x, second.y}, colour);
  drawClippedLine({first.x, first.y}, {second.x, first.y}, colour);
  drawClippedLine({second.x, first.y}, {second.x, second.y}, colour);
  drawClippedLine({first.x, first.y}, {first.x, second.y}, colour);
}

int scaleVertically(int v) { return (v * kCircleShrinkNumerator + 128) / 256; }

// Row y over columns left..right waits to be examined; row y - dy, the row it
// was found from, is already of the fill colour over those columns.
struct FillSpan {
  std::int16_t y;
  std::int16_t left;
  std::int16_t right;
  std::int16_t dy;
};

using FillWorkList = std::vector<FillSpan>;

// Keeps row y, columns left..right, for examination; rows off the screen are
// dropped. False when the list cannot grow (no memory for it).
bool keepSpan(FillWorkList& work, int y, int left, int right, int dy) {
  if (y < kTopEdge || y > kBottomEdge) return true;
  if (work.size() >= kFillWorkListCapacity) return false;
  try {
    work.push_back({static_cast<std::int16_t>(y), static_cast<std::int16_t>(left),
                    static_cast<std::int16_t>(right), static_cast<std::int16_t>(dy)});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Fills the run of non-`ink` pixels through column x of a screen row and
// returns its ends.
std::pair<int, int> fillRunThrough(std::uint8_t* row, int x, std::uint8_t ink) {
  int left = x;
  while (left > kLeftEdge && row[left - 1] != ink) --left;
  // The run's right end is the pixel before the next one of the ink, if any.
  const void* border = std::memchr(row + x, ink, static_cast<std::size_t>(kRightEdge - x + 1));
  int right =
      border ? static_cast<int>(static_cast<const std::uint8_t*>(border) - row) - 1 : kRightEdge;
  std::fill(row + left, row + right + 1, ink);
  return {left, right};
}

void fillFrom(int startX, int startY, std::uint8_t ink) {
  std::uint8_t* pixels = screenState().pixels.data();
  auto rowAt = [pixels](int y) { return pixels + y * kScreenWidthPx; };
  FillWorkList work;
  auto [startLeft, startRight] = fillRunThrough(rowAt(startY), startX, ink);
  bool roomLeft = keepSpan(work, startY + 1, startLeft, startRight, 1) &&
                  keepSpan(work, startY - 1, startLeft, startRight, -1);
  while (roomLeft && !work.empty()) {
    FillSpan span = work.back();
    work.pop_back();
    std::uint8_t* row = rowAt(span.y);
    int x = span.left;
    while (roomLeft && x <= span.right) {
      if (row[x] == ink) {
        ++x;
        continue;
      }
      auto [left, right] = fillRunThrough(row, x, ink);
      roomLeft = keepSpan(work, span.y + span.dy, left, right, span.dy);
      // The parts of the run beyond the row it was found from still need a
      // look back in that direction.
      if (roomLeft && left < span.left) {
        roomLeft = keepSpan(work, span.y - span.dy, left, span.left - 1, -span.dy);
      }
      if (roomLeft && right > span.right) {
        roomLeft = keepSpan(work, span.y - span.dy, span.right + 1, right, -span.dy);
      }
      x = right + 2;
    }
  }
  markScreenChanged();
  if (!roomLeft) raiseError(ErrorNumber::outOfMemory);
}

}  // namespace

PixelPosition pixelOf(Point point) {
  std::int64_t x = roundToInt32(point.x);
  std::int64_t y = roundToInt32(point.y);
  return {low16Signed(x), low16Signed(y)};
}

int foldColour(int colour) {
  int low = colour & 0xFF;
  return low > 3 ? 3 : low;
}

void plotPoint(Point point, int colour) {
  PixelPosition p = pixelOf(point);
  screenState().lastPoint = p;
  if (!isOnScreen(p.x, p.y)) return;
  pixelAt(p.x, p.y) = static_cast<std::uint8_t>(foldColour(colour));
  markScreenChanged();
}

void drawLine(Point start, Point end, int colour) {
  ScreenState& state = screenState();
  state.lastPoint = pixelOf(start);
  drawLineFromLastPoint(end, colour);
}

void drawLineFromLastPoint(Point end, int colour) {
  ScreenState& state = screenState();
  PixelPosition from = state.lastPoint;
  state.lastPoint = pixelOf(end);
  drawClippedLine(from, state.lastPoint, foldColour(colour));
}

void drawBox(Point corner, Point oppositeCorner, int colour) {
  screenState().lastPoint = pixelOf(corner);
  drawBoxFromLastPoint(oppositeCorner, colour);
}

void drawBoxFromLastPoint(Point oppositeCorner, int colour) {
  ScreenState& state = screenState();
  PixelPosition first = state.lastPoint;
  state.lastPoint = pixelOf(oppositeCorner);
  drawBoxBetween(first, state.lastPoint, foldColour(colour));
}

void drawCircle(Point centre, float radius, int colour) {
  PixelPosition c = pixelOf(centre);
  screenState().lastPoint = c;
  if (colour < -1 || radius < 0.0f) raiseError(ErrorNumber::illegalCall);
  std::int64_t roundedRadius = roundToInt32(radius);
  if (roundedRadius > 32767) raiseError(ErrorNumber::overflow);
  int r = static_cast<int>(roundedRadius);
  int ink = foldColour(colour);

  bool wholeOnScreen = isOnScreen(c.x - r, c.y - scaleVertically(r)) &&
                       isOnScreen(c.x + r, c.y + scaleVertically(r));
  auto set = [&](int px, int py) {
    if (wholeOnScreen) {
      pixelAt(px, py) = static_cast<std::uint8_t>(ink);
    } else {
      setPixelIfOnScreen(px, py, ink);
    }
  };
  int x = 0;
  int y = r;
  int d = 1 - r;
  for (;;) {
    int sy = scaleVertically(y);
    int sx = scaleVertically(x);
    set(c.x + x, c.y + sy);
    set(c.x - x, c.y + sy);
    set(c.x + x, c.y - sy);
    set(c.x - x, c.y - sy);
    set(c.x + y, c.y + sx);
    set(c.x - y, c.y + sx);
    set(c.x + y, c.y - sx);
    set(c.x - y, c.y - sx);
    if (x >= y) break;
    if (d >= 0) {
      d += 2 - 2 * y;
      --y;
    }
    d += 2 * x + 3;
    ++x;
  }
  markScreenChanged();
}

void floodFill(Point start, int colour) {
  PixelPosition p = pixelOf(start);
  screenState().lastPoint = p;
  auto ink = static_cast<std::uint8_t>(foldColour(colour));
  if (!isOnScreen(p.x, p.y) || pixelAt(p.x, p.y) == ink) return;
  fillFrom(p.x, p.y, ink);
}

}  // namespace dalmoret

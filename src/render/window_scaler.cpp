// SPDX-License-Identifier: MIT
#include "render/window_scaler.hpp"

#include <algorithm>
#include <cmath>

namespace dalmoret {
namespace {

// Scales a picture by listing, for each axis, which source pixels every output pixel blends, then
// applying both lists to the area that changed. axisTaps makes the lists, outputSpan turns a range
// of changed source pixels into the output range that reads it, and drawScaled joins the two.
// Output outside that area keeps what the frame already holds, so `shown` must be the picture that
// really stands in the frame at the same rectangle and scaling.
constexpr int kFullWeight = 256;

// The two shares add up to 256, so the result stays within a byte; the added half rounds to
// nearest. 10 and 20 at weight 64 give 3328 / 256 = 13.
std::uint8_t mixChannel(std::uint8_t a, std::uint8_t b, int weight) {
  return static_cast<std::uint8_t>((a * (kFullWeight - weight) + b * weight + kFullWeight / 2) /
                                   kFullWeight);
}

Rgb mix(const Rgb& a, const Rgb& b, int weight) {
  if (weight == 0) return a;
  return {mixChannel(a.red, b.red, weight), mixChannel(a.green, b.green, weight),
          mixChannel(a.blue, b.blue, weight)};
}

struct Span {
  int first;  // inclusive
  int last;   // inclusive; last < first when empty
};

// The output pixels whose taps reach into the source pixels of `changed`.
Span outputSpan(const std::vector<AxisTap>& taps, const Span& changed) {
  // Starts empty, with first past the end and last before the start, and stays so when no tap
  // touches the change.
  Span span{static_cast<int>(taps.size()), -1};
  for (int index = 0; index < static_cast<int>(taps.size()); ++index) {
    const AxisTap& tap = taps[static_cast<std::size_t>(index)];
    // Testing the two ends is enough: they are the same source pixel or neighbours, so no change
    // can lie between them.
    const bool touches = (tap.first >= changed.first && tap.first <= changed.last) ||
                         (tap.second >= changed.first && tap.second <= changed.last);
    if (!touches) continue;
    span.first = std::min(span.first, index);
    span.last = index;
  }
  return span;
}

const Rgb& pixelAt(const RgbImage& picture, int x, int y) {
  return picture.pixels[static_cast<std::size_t>(y * picture.widthPx + x)];
}

}  // namespace

std::vector<AxisTap> axisTaps(int sourceLength, int targetLength, Scaling scaling) {
  std::vector<AxisTap> taps;
  // An empty list leads to an empty span, so drawScaled then draws nothing.
  if (sourceLength <= 0 || targetLength <= 0) return taps;
  taps.reserve(static_cast<std::size_t>(targetLength));
  if (scaling == Scaling::nearest) {
    for (int index = 0; index < targetLength; ++index) {
      // Takes the source pixel under the output pixel's centre, doubled to stay in whole numbers
      // and in 64 bits against overflow. 4 source pixels over 6 give 0, 1, 1, 2, 3, 3.
      const int nearest =
          std::min(sourceLength - 1,
                   static_cast<int>((2LL * index + 1) * sourceLength / (2LL * targetLength)));
      taps.push_back({nearest, nearest, 0});
    }
    return taps;
  }
  // Rounded up, so the enlarged picture is never smaller than the target. 2 source pixels over 3
  // give prescale 2 and 4 enlarged pixels; the positions 0.17, 1.5 and 2.83 become source pixel 0,
  // an even mix of 0 and 1, and source pixel 1.
  const int prescale = std::max(1, (targetLength + sourceLength - 1) / sourceLength);
  const int enlarged = sourceLength * prescale;
  for (int index = 0; index < targetLength; ++index) {
    // The centre of the output pixel in the enlarged picture's pixels.
    const double position = std::clamp((index + 0.5) * enlarged / targetLength - 0.5, 0.0,
                                       static_cast<double>(enlarged - 1));
    const int left = static_cast<int>(std::floor(position));
    const int right = std::min(left + 1, enlarged - 1);
    const int first = left / prescale;
    const int second = right / prescale;
    const int weight = static_cast<int>(std::lround((position - left) * kFullWeight));
    // A tap that needs one source pixel names it twice, so outputSpan doesn't count a neighbour
    // that adds nothing. Rounding can bring the weight to 0 or to the full 256, hence both cases.
    if (first == second || weight == 0) {
      taps.push_back({first, first, 0});
    } else if (weight == kFullWeight) {
      taps.push_back({second, second, 0});
    } else {
      taps.push_back({first, second, weight});
    }
  }
  return taps;
}

void clearFrame(FramePixels& frame, int widthPx, int heightPx) {
  frame.widthPx = std::max(widthPx, 0);
  frame.heightPx = std::max(heightPx, 0);
  frame.pixels.assign(static_cast<std::size_t>(frame.widthPx) * frame.heightPx, 0xFF000000u);
}

PixelRect drawScaled(const RgbImage& source, const RgbImage* shown, const PixelRect& rect,
                     Scaling scaling, FramePixels& frame) {
  const std::vector<AxisTap> columns = axisTaps(source.widthPx, rect.widthPx, scaling);
  const std::vector<AxisTap> rows = axisTaps(source.heightPx, rect.heightPx, scaling);
  Span changedColumns{0, source.widthPx - 1};
  Span changedRows{0, source.heightPx - 1};
  if (shown != nullptr && shown->widthPx == source.widthPx && shown->heightPx == source.heightPx) {
    // Inverted ranges let the first differing pixel set both ends; equal pictures leave them
    // empty. Differences at (5, 2) and (9, 1) give columns 5 to 9 and rows 1 to 2, one rectangle
    // around them all.
    changedColumns = {source.widthPx, -1};
    changedRows = {source.heightPx, -1};
    for (int y = 0; y < source.heightPx; ++y) {
      for (int x = 0; x < source.widthPx; ++x) {
        if (pixelAt(source, x, y) == pixelAt(*shown, x, y)) continue;
        changedColumns = {std::min(changedColumns.first, x), std::max(changedColumns.last, x)};
        changedRows = {std::min(changedRows.first, y), std::max(changedRows.last, y)};
      }
    }
  }
  const Span xs = outputSpan(columns, changedColumns);
  const Span ys = outputSpan(rows, changedRows);
  if (xs.last < xs.first || ys.last < ys.first) return {rect.x, rect.y, 0, 0};

  for (int y = ys.first; y <= ys.last; ++y) {
    const AxisTap& row = rows[static_cast<std::size_t>(y)];
    // Points at the rectangle's left edge, so `x` counts from there; nothing is clipped, which is
    // why the rectangle has to fit in the frame.
    std::uint32_t* out =
        &frame.pixels[static_cast<std::size_t>((rect.y + y) * frame.widthPx + rect.x)];
    for (int x = xs.first; x <= xs.last; ++x) {
      const AxisTap& column = columns[static_cast<std::size_t>(x)];
      const Rgb top = mix(pixelAt(source, column.first, row.first),
                          pixelAt(source, column.second, row.first), column.weight);
      // Blends across first, then down; the second source row is read only when it has a share.
      const Rgb colour = row.weight == 0
                             ? top
                             : mix(top,
                                   mix(pixelAt(source, column.first, row.second),
                                       pixelAt(source, column.second, row.second), column.weight),
                                   row.weight);
      out[x] = 0xFF000000u | (std::uint32_t{colour.red} << 16) |
               (std::uint32_t{colour.green} << 8) | colour.blue;
    }
  }
  return {rect.x + xs.first, rect.y + ys.first, xs.last - xs.first + 1, ys.last - ys.first + 1};
}

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
// Draws the program's icon, a transformer after the title picture: the iron
// core with its stacked laminations, the two coils in the core's windows and
// the primary and secondary leads, in the colours of the program's screen.
// The drawing is one list of shapes on a 256 x 256 grid, written either as
// SVG or rasterised at any size.
//
//   icon_draw svg <file.svg>
//   icon_draw png <size> <file.png>
//   icon_draw header <size> <file.hpp>   RGBA pixels as a C++ array
//
// Rasterising takes 8 x 8 samples a pixel, so small sizes stay smooth.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kGridSize = 256.0;
constexpr int kSamplesPerSide = 8;
constexpr int kLargestSize = 1024;

struct Colour {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

// The screen's colours.
constexpr Colour kDarkGrey{85, 85, 85};
constexpr Colour kLightCyan{85, 255, 255};
constexpr Colour kCyan{0, 170, 170};
constexpr Colour kLightMagenta{255, 85, 255};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlack{0, 0, 0};

struct Point {
  double x;
  double y;
};

enum class ShapeKind {
  filledRect,   // corners a, b; rounded by `radius`
  strokedRect,  // corners a, b of the stroke's centre line
  polyline,     // points, round caps and joins
  ring,         // centre a, radius
};

struct Shape {
  ShapeKind kind;
  Colour colour;
  std::vector<Point> points;
  double radius = 0;
  double width = 0;
};

Shape filledRect(Point a, Point b, Colour colour, double radius = 0) {
  return {ShapeKind::filledRect, colour, {a, b}, radius, 0};
}
Shape strokedRect(Point a, Point b, Colour colour, double width) {
  return {ShapeKind::strokedRect, colour, {a, b}, 0, width};
}
Shape polyline(std::vector<Point> points, Colour colour, double width) {
  return {ShapeKind::polyline, colour, std::move(points), 0, width};
}
Shape ring(Point centre, double radius, Colour colour, double width) {
  return {ShapeKind::ring, colour, {centre}, radius, width};
}

// Painted in order, later shapes over earlier ones.
std::vector<Shape> iconShapes() {
  std::vector<Shape> shapes;
  shapes.push_back(filledRect({8, 8}, {248, 248}, kDarkGrey, 40));
  // The laminations behind the core, farthest first.
  for (int sheet = 3; sheet >= 1; --sheet) {
    const double shift = 13.0 * sheet;
    const Point a{36 + shift, 100 - shift};
    const Point b{184 + shift, 224 - shift};
    shapes.push_back(filledRect(a, b, kDarkGrey));
    shapes.push_back(strokedRect(a, b, kWhite, 6));
  }
  // The core and its two windows; the coils sit on the centre leg.
  shapes.push_back(filledRect({36, 100}, {184, 224}, kLightCyan));
  shapes.push_back(filledRect({58, 124}, {96, 202}, kCyan));
  shapes.push_back(filledRect({124, 124}, {162, 202}, kCyan));
  shapes.push_back(filledRect({78, 124}, {96, 202}, kLightMagenta));
  shapes.push_back(filledRect({124, 124}, {142, 202}, kLightMagenta));
  for (double y = 138; y < 200; y += 16) {
    shapes.push_back(polyline({{80, y}, {94, y}}, kWhite, 4));
    shapes.push_back(polyline({{126, y}, {140, y}}, kWhite, 4));
  }
  // The leads: primary to the left, secondary to the right.
  shapes.push_back(polyline({{87, 124}, {87, 40}, {50, 40}}, kLightMagenta, 9));
  shapes.push_back(ring({38, 40}, 12, kLightMagenta, 7));
  shapes.push_back(polyline({{133, 124}, {133, 40}, {206, 40}}, kWhite, 9));
  shapes.push_back(ring({218, 40}, 12, kWhite, 7));
  return shapes;
}

double distanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool insideRect(Point p, Point a, Point b, double grow) {
  return p.x >= a.x - grow && p.x <= b.x + grow && p.y >= a.y - grow && p.y <= b.y + grow;
}

bool covers(const Shape& shape, Point p) {
  const Point a = shape.points[0];
  switch (shape.kind) {
    case ShapeKind::filledRect: {
      const Point b = shape.points[1];
      if (!insideRect(p, a, b, 0)) return false;
      const double r = shape.radius;
      const double cx = std::clamp(p.x, a.x + r, b.x - r);
      const double cy = std::clamp(p.y, a.y + r, b.y - r);
      return std::hypot(p.x - cx, p.y - cy) <= r;
    }
    case ShapeKind::strokedRect: {
      const double half = shape.width / 2;
      return insideRect(p, a, shape.points[1], half) && !insideRect(p, a, shape.points[1], -half);
    }
    case ShapeKind::polyline:
      for (std::size_t index = 0; index + 1 < shape.points.size(); ++index) {
        if (distanceToSegment(p, shape.points[index], shape.points[index + 1]) <= shape.width / 2)
          return true;
      }
      return false;
    case ShapeKind::ring:
      return std::abs(std::hypot(p.x - a.x, p.y - a.y) - shape.radius) <= shape.width / 2;
  }
  return false;
}

// Row by row, four bytes a pixel (red, green, blue, alpha), not premultiplied.
std::vector<std::uint8_t> rasterise(const std::vector<Shape>& shapes, int size) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size * 4));
  const double step = kGridSize / size / kSamplesPerSide;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double red = 0, green = 0, blue = 0, alpha = 0;
      for (int sy = 0; sy < kSamplesPerSide; ++sy) {
        for (int sx = 0; sx < kSamplesPerSide; ++sx) {
          const Point p{(x * kSamplesPerSide + sx + 0.5) * step,
                        (y * kSamplesPerSide + sy + 0.5) * step};
          const Shape* top = nullptr;
          for (const Shape& shape : shapes) {
            if (covers(shape, p)) top = &shape;
          }
          if (top == nullptr) continue;
          red += top->colour.red;
          green += top->colour.green;
          blue += top->colour.blue;
          alpha += 1;
        }
      }
      std::uint8_t* pixel = &rgba[static_cast<std::size_t>((y * size + x) * 4)];
      if (alpha > 0) {
        pixel[0] = static_cast<std::uint8_t>(std::lround(red / alpha));
        pixel[1] = static_cast<std::uint8_t>(std::lround(green / alpha));
        pixel[2] = static_cast<std::uint8_t>(std::lround(blue / alpha));
      }
      pixel[3] =
          static_cast<std::uint8_t>(std::lround(255 * alpha / (kSamplesPerSide * kSamplesPerSide)));
    }
  }
  return rgba;
}

std::string hex(Colour colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

std::string svgText(const std::vector<Shape>& shapes) {
  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
         "viewBox=\"0 0 256 256\">\n"
      << "  <title>Dalmoret</title>\n";
  for (const Shape& shape : shapes) {
    const Point a = shape.points[0];
    switch (shape.kind) {
      case ShapeKind::filledRect:
      case ShapeKind::strokedRect: {
        const Point b = shape.points[1];
        svg << "  <rect x=\"" << a.x << "\" y=\"" << a.y << "\" width=\"" << b.x - a.x
            << "\" height=\"" << b.y - a.y << "\"";
        if (shape.radius > 0) svg << " rx=\"" << shape.radius << "\"";
        if (shape.kind == ShapeKind::filledRect) {
          svg << " fill=\"" << hex(shape.colour) << "\"/>\n";
        } else {
          svg << " fill=\"none\" stroke=\"" << hex(shape.colour) << "\" stroke-width=\""
              << shape.width << "\"/>\n";
        }
        break;
      }
      case ShapeKind::polyline:
        svg << "  <polyline points=\"";
        for (std::size_t index = 0; index < shape.points.size(); ++index) {
          svg << (index > 0 ? " " : "") << shape.points[index].x << "," << shape.points[index].y;
        }
        svg << "\" fill=\"none\" stroke=\"" << hex(shape.colour) << "\" stroke-width=\""
            << shape.width << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
        break;
      case ShapeKind::ring:
        svg << "  <circle cx=\"" << a.x << "\" cy=\"" << a.y << "\" r=\"" << shape.radius
            << "\" fill=\"none\" stroke=\"" << hex(shape.colour) << "\" stroke-width=\""
            << shape.width << "\"/>\n";
        break;
    }
  }
  svg << "</svg>\n";
  return svg.str();
}

bool writePng(const std::vector<std::uint8_t>& rgba, int size, const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(size);
  png.height = static_cast<png_uint_32>(size);
  png.format = PNG_FORMAT_RGBA;
  const int written = png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr);
  if (written == 0) std::cerr << "icon_draw: cannot write " << path << ": " << png.message << "\n";
  png_image_free(&png);
  return written != 0;
}

std::string headerText(const std::vector<std::uint8_t>& rgba, int size) {
  std::ostringstream header;
  header << "// Generated by tools/icon_draw; do not edit.\n#pragma once\n\n#include <array>\n"
         << "#include <cstdint>\n\nnamespace dalmoret {\n\n"
         << "constexpr int kIconSizePx = " << size << ";\n"
         << "// Row by row, red, green, blue, alpha.\n"
         << "constexpr std::array<std::uint8_t, " << rgba.size() << "> kIconRgba{\n";
  for (std::size_t index = 0; index < rgba.size(); ++index) {
    header << (index % 16 == 0 ? "    " : " ") << static_cast<int>(rgba[index]) << ",";
    if (index % 16 == 15) header << "\n";
  }
  header << "};\n\n}  // namespace dalmoret\n";
  return header.str();
}

bool writeText(const std::string& text, const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) std::cerr << "icon_draw: cannot write " << path << "\n";
  return static_cast<bool>(file);
}

int usage() {
  std::cerr << "usage: icon_draw svg FILE | icon_draw png SIZE FILE | icon_draw header SIZE FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 2 && arguments[0] == "svg") {
    return writeText(svgText(iconShapes()), arguments[1]) ? 0 : 1;
  }
  if (arguments.size() != 3 || (arguments[0] != "png" && arguments[0] != "header")) return usage();
  int size = 0;
  try {
    size = std::stoi(arguments[1]);
  } catch (const std::exception&) {
    return usage();
  }
  if (size < 1 || size > kLargestSize) return usage();
  const std::vector<std::uint8_t> rgba = rasterise(iconShapes(), size);
  if (arguments[0] == "png") return writePng(rgba, size, arguments[2]) ? 0 : 1;
  return writeText(headerText(rgba, size), arguments[2]) ? 0 : 1;
}

// SPDX-License-Identifier: MIT
#pragma once

// Drawing primitives on the graphics screen. Coordinates are single-precision
// values rounded to the nearest pixel (ties to even, low 16 bits kept, beyond
// the signed 32-bit range run-time error 6); whole-number pixels are exact.
// Colours fold: the low 8 bits read unsigned, anything above 3 is 3. Every
// point given is stored in lastPoint, on or off the screen.

#include "screen/screen.hpp"

namespace dalmoret {

struct Point {
  float x;
  float y;
};

PixelPosition pixelOf(Point point);
int foldColour(int colour);

void plotPoint(Point point, int colour);
void drawLine(Point start, Point end, int colour);
void drawLineFromLastPoint(Point end, int colour);
void drawBox(Point corner, Point oppositeCorner, int colour);
void drawBoxFromLastPoint(Point oppositeCorner, int colour);
// colour < -1 or radius < 0: error 5; rounded radius above 32767: error 6.
void drawCircle(Point centre, float radius, int colour);
// Fills the 4-connected region not of `colour` around start; error 7 when the
// work list cannot grow.
void floodFill(Point start, int colour);

}  // namespace dalmoret

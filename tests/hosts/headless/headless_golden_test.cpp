// SPDX-License-Identifier: MIT
// Drawn scenes shot by the headless host, against the golden pictures.

#include <fstream>

#include "hosts/headless/headless_fixture.hpp"
#include "screen/graphics.hpp"
#include "support/golden_png.hpp"

namespace dalmoret::headless_test {
namespace {

// Text over lines, a box, a circle and a fill, in palette 0 on blue so that
// every colour number shows differently.
ProgramOutcome drawScene(Host&) {
  setScreenMode(1);
  setBackground(1);
  setPalette(0);
  drawLine({0, 0}, {319, 199}, 1);
  drawLine({0, 199}, {319, 0}, 2);
  setCursor(2, 3);
  printText(fromUtf8("Dalmoret ñ 12"));
  drawBox({20, 40}, {120, 150}, 2);
  drawCircle({230, 110}, 50, 3);
  floodFill({230, 110}, 3);
  drawLine({60, 60}, {100, 60}, 1);
  setCursor(24, 2);
  printText("Fin ");
  while (pollKey() != "q") {
  }
  setScreenMode(0);
  setTextWidth(80);
  printLine(fromUtf8("Cálculo: 1,5 A ─ φ 0.35 ■"));
  setCursor(25, 75);
  printText("fin.");
  return {0, "", screenView()};
}

TEST_F(HeadlessTest, SceneShotsMatchGoldens) {
  const RunResult result = run({"--keys", "{shot scene}q", "--shots", path("s")}, drawScene);
  ASSERT_EQ(result.status, 0) << result.err;
  expectPngMatchesGolden(path("s/scene.png"), "scene");
  expectPngMatchesGolden(path("s/end.png"), "text_screen");
  // Both are written with two bits a pixel, as palette images: the bit depth
  // and colour type of the header, at bytes 24 and 25 of the file.
  for (const char* shot : {"s/scene.png", "s/end.png"}) {
    std::ifstream file(path(shot), std::ios::binary);
    std::string header(26, '\0');
    file.read(header.data(), 26);
    EXPECT_EQ(header.substr(24, 2), std::string("\x02\x03")) << shot;
  }
}

}  // namespace
}  // namespace dalmoret::headless_test

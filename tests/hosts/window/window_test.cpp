// SPDX-License-Identifier: MIT
// The window host's parts that need no display: keys, the picture's place and
// scaling, the bell's tone and the options.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "hosts/headless/png_file.hpp"
#include "hosts/window/window_bell.hpp"
#include "hosts/window/window_geometry.hpp"
#include "hosts/window/window_host.hpp"
#include "hosts/window/window_icon_data.hpp"
#include "hosts/window/window_keys.hpp"
#include "hosts/window/window_scaler.hpp"

namespace dalmoret {
namespace {

// Empties the queue through take, which removes what it returns, so a later check starts from
// nothing.
std::vector<std::string> takeAll(KeyTranslator& keys) {
  std::vector<std::string> taken;
  while (!keys.empty()) taken.push_back(keys.take());
  return taken;
}

// Built from a list of characters, because a string literal would end at the leading zero.
std::string extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

TEST(WindowKeysTest, NamedKeysGiveTheirKeyTexts) {
  const struct {
    WindowKey key;
    std::string text;
  } cases[] = {
      {WindowKey::enter, "\r"},
      {WindowKey::keypadEnter, "\r"},
      {WindowKey::backspace, "\b"},
      {WindowKey::escape, "\x1b"},
      {WindowKey::tab, "\t"},
      {WindowKey::f1, extended(59)},
      {WindowKey::f10, extended(68)},
      {WindowKey::f12, extended(134)},
      {WindowKey::up, extended(72)},
      {WindowKey::down, extended(80)},
      {WindowKey::left, extended(75)},
      {WindowKey::right, extended(77)},
      {WindowKey::home, extended(71)},
      {WindowKey::end, extended(79)},
      {WindowKey::pageUp, extended(73)},
      {WindowKey::pageDown, extended(81)},
      {WindowKey::insert, extended(82)},
      {WindowKey::del, extended(83)},
      {WindowKey::keypad0, "0"},
      {WindowKey::keypad7, "7"},
  };
  for (const auto& testCase : cases) {
    // A new translator for each case: a keypad digit leaves a state behind that could swallow the
    // text of a later case.
    KeyTranslator keys;
    // Only the key is given, so the modifiers keep their defaults. The keypad digits must queue
    // their text here, without a text event.
    EXPECT_EQ(keys.keyDown({testCase.key}), KeyPressEffect::none);
    EXPECT_EQ(takeAll(keys), std::vector<std::string>{testCase.text})
        << "key " << static_cast<int>(testCase.key);
  }
}

TEST(WindowKeysTest, FullscreenKeysNeverReachTheProgram) {
  KeyTranslator keys;
  EXPECT_EQ(keys.keyDown({WindowKey::f11}), KeyPressEffect::toggleFullscreen);
  // The third value makes the difference: without it, Enter queues "\r", as in the table above.
  EXPECT_EQ(keys.keyDown({WindowKey::enter, 0, true, false}), KeyPressEffect::toggleFullscreen);
  EXPECT_EQ(keys.keyDown({WindowKey::keypadEnter, 0, true, false}),
            KeyPressEffect::toggleFullscreen);
  EXPECT_TRUE(keys.empty());
}

TEST(WindowKeysTest, TextInputKeepsWhatTheCodePageHasInOrder) {
  KeyTranslator keys;
  // N with tilde is 165, e acute 130; the euro sign has no code and is dropped.
  keys.textInput("a\xc3\x91\xe2\x82\xac\xc3\xa9?");
  // Five characters go in as UTF-8 and four single bytes come out. The dropped one leaves neither
  // a gap nor a replacement.
  EXPECT_EQ(takeAll(keys), (std::vector<std::string>{"a", "\xa5", "\x82", "?"}));
}

// Named keys and text input arrive through different calls but share one queue, so a backspace
// typed between two digits stays between them.
TEST(WindowKeysTest, KeysTypedAheadWaitInOrder) {
  KeyTranslator keys;
  keys.textInput("2");
  keys.keyDown({WindowKey::backspace});
  keys.textInput("1");
  keys.keyDown({WindowKey::enter});
  // Taking one key midway must not disturb the others; the "S" added next still comes last.
  EXPECT_EQ(keys.take(), "2");
  keys.textInput("S");
  EXPECT_EQ(takeAll(keys), (std::vector<std::string>{"\b", "1", "\r", "S"}));
  // Taking from an empty queue gives an empty text instead of waiting or failing.
  EXPECT_EQ(keys.take(), "");
}

TEST(WindowKeysTest, KeypadDigitCountsOnceWithOrWithoutNumLock) {
  KeyTranslator keys;
  // Num Lock on: the key event and then the same digit as text.
  keys.keyDown({WindowKey::keypad5});
  keys.textInput("5");
  // Num Lock off: no text follows; the next digit typed on the main keys
  // still counts.
  keys.keyDown({WindowKey::keypad5});
  // Another key press ends the wait for a duplicate. Without it, the "5" typed next would be taken
  // for the keypad's own text.
  keys.keyDown({WindowKey::other});
  keys.textInput("5");
  // One for each real key press: keypad, keypad, main keys.
  EXPECT_EQ(takeAll(keys), (std::vector<std::string>{"5", "5", "5"}));
}

TEST(WindowKeysTest, CtrlWithALetterGivesItsControlCode) {
  KeyTranslator keys;
  // 'c' is the third letter, so it gives code 3.
  keys.keyDown({WindowKey::letter, 'c', false, true});
  // Without Ctrl the key event queues nothing; otherwise the letter would count twice once its
  // text arrives.
  keys.keyDown({WindowKey::letter, 'a', false, false});  // its text comes as text input
  EXPECT_EQ(takeAll(keys), std::vector<std::string>{"\x03"});
}

TEST(WindowGeometryTest, PictureFillsTheLargestCentredRectangle) {
  // Sharp and nearest scaling keep 4:3. For 1250x700 the width is 700 * 4 / 3 = 933 and the left
  // bar (1250 - 933) / 2 = 158, rounded down. Square scaling takes the largest whole factor:
  // 1920x1080 allows 6 across but only 5 down, so 1600x1000. A window smaller than 320x200 has no
  // such factor and shrinks the picture in proportion: 300 * 200 / 320 = 187.5, rounded to 188.
  const struct {
    int widthPx;
    int heightPx;
    Scaling scaling;
    PixelRect rect;
  } cases[] = {
      {960, 720, Scaling::sharp, {0, 0, 960, 720}},
      {1920, 1080, Scaling::sharp, {240, 0, 1440, 1080}},
      {1250, 700, Scaling::nearest, {158, 0, 933, 700}},
      {700, 1000, Scaling::sharp, {0, 237, 700, 525}},
      // Square pixels: whole multiples of 320x200 only.
      {960, 720, Scaling::square, {0, 60, 960, 600}},
      {1920, 1080, Scaling::square, {160, 40, 1600, 1000}},
      {300, 240, Scaling::square, {0, 26, 300, 188}},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(pictureRect(testCase.widthPx, testCase.heightPx, testCase.scaling), testCase.rect)
        << testCase.widthPx << "x" << testCase.heightPx;
  }
}

// The scale is not the largest that fits but one that leaves room around the window. On 1920x1080,
// 4 would give 1280x960 and fit, yet 3 is chosen; on 640x480, 2 would fill the screen, so it opens
// at 1.
TEST(WindowGeometryTest, WindowOpensAtAComfortableWholeScale) {
  EXPECT_EQ(initialWindowScale(1920, 1080), 3);  // 960x720
  EXPECT_EQ(initialWindowScale(1920, 1040), 3);
  EXPECT_EQ(initialWindowScale(2560, 1440), 4);
  EXPECT_EQ(initialWindowScale(3840, 2160), 6);
  EXPECT_EQ(initialWindowScale(1366, 768), 2);
  EXPECT_EQ(initialWindowScale(640, 480), 1);
}

// Every source pixel shows as an unbroken run of pure output pixels, in
// order, and neighbours mix in at most `mixedPerBoundary` output pixels.
void expectCrisp(const std::vector<AxisTap>& taps, int sourceLength, int mixedPerBoundary) {
  // Both counters are indexed by source pixel; mixed counts the output pixels between that pixel
  // and the next.
  std::vector<int> pure(static_cast<std::size_t>(sourceLength));
  std::vector<int> mixed(static_cast<std::size_t>(sourceLength));
  int previous = 0;
  for (const AxisTap& tap : taps) {
    // Source positions may repeat but never go back, or the picture would fold over itself.
    ASSERT_GE(tap.first, previous);
    previous = tap.first;
    // Weight 0 means that the output pixel takes its colour from one source pixel alone, and both
    // indices must then agree.
    if (tap.weight == 0) {
      ASSERT_EQ(tap.first, tap.second);
      ++pure[static_cast<std::size_t>(tap.first)];
    } else {
      // A mixed output pixel may only draw on direct neighbours. The weight is a share of 256, so
      // 0 and 256 would be pure colours and are not allowed here.
      ASSERT_EQ(tap.second, tap.first + 1);
      ASSERT_GT(tap.weight, 0);
      ASSERT_LT(tap.weight, 256);
      ++mixed[static_cast<std::size_t>(tap.first)];
    }
  }
  for (int index = 0; index < sourceLength; ++index) {
    // No source pixel may vanish, even where the scale is small.
    EXPECT_GE(pure[static_cast<std::size_t>(index)], 1) << "source pixel " << index;
    EXPECT_LE(mixed[static_cast<std::size_t>(index)], mixedPerBoundary) << "after " << index;
  }
}

TEST(WindowScalerTest, SharpScalingMixesOnlyAtPixelBoundaries) {
  // The hardest case is 320 to 600, a factor of 1.875: less than two output pixels for each source
  // pixel, and one of them still has to be pure.
  for (const int target : {720, 933, 1080, 1000, 2160, 600}) {
    SCOPED_TRACE(target);
    expectCrisp(axisTaps(200, target, Scaling::sharp), 200, 1);
    expectCrisp(axisTaps(320, target, Scaling::sharp), 320, 1);
  }
  // Whole multiples need no mixing at all.
  for (const AxisTap& tap : axisTaps(320, 960, Scaling::sharp)) EXPECT_EQ(tap.weight, 0);
}

TEST(WindowScalerTest, NearestAndSquareScalingNeverMix) {
  // The 0 allows no mixed pixel at any boundary, even at uneven factors such as 933 / 320.
  expectCrisp(axisTaps(200, 720, Scaling::nearest), 200, 0);
  expectCrisp(axisTaps(320, 933, Scaling::nearest), 320, 0);
  const std::vector<AxisTap> square = axisTaps(320, 1280, Scaling::square);
  for (int index = 0; index < 1280; ++index) {
    // 1280 / 320 = 4, so output pixels 0 to 3 show source pixel 0 and 4 to 7 show source pixel 1.
    EXPECT_EQ(square[static_cast<std::size_t>(index)], (AxisTap{index / 4, index / 4, 0}));
  }
}

RgbImage checkerboard(int widthPx, int heightPx) {
  RgbImage image{widthPx, heightPx, {}};
  for (int y = 0; y < heightPx; ++y) {
    for (int x = 0; x < widthPx; ++x) {
      // Direct neighbours always differ, so a shift by one pixel or an unwanted mix changes a
      // colour. Pixels are appended row by row, which gives the index y * width + x.
      image.pixels.push_back((x + y) % 2 == 0 ? Rgb{85, 255, 255} : Rgb{255, 85, 255});
    }
  }
  return image;
}

TEST(WindowScalerTest, RedrawingWhatChangedGivesTheWholePictureAnew) {
  const PixelRect rect = pictureRect(1250, 700, Scaling::sharp);
  const RgbImage before = checkerboard(320, 200);
  RgbImage after = before;
  // One pixel and a short run of a text row.
  after.pixels[50 * 320 + 7] = {0, 0, 0};
  for (int x = 100; x < 140; ++x) after.pixels[176 * 320 + x] = {255, 255, 255};

  FramePixels whole;
  clearFrame(whole, 1250, 700);
  // Null for the previous image means that nothing on the frame can be reused, so the whole
  // rectangle is drawn.
  drawScaled(after, nullptr, rect, Scaling::sharp, whole);

  FramePixels partial;
  clearFrame(partial, 1250, 700);
  EXPECT_EQ(drawScaled(before, nullptr, rect, Scaling::sharp, partial), rect);
  // Relies on the frame still holding `before`, drawn with the same rectangle and scaling. Only
  // what differs is drawn, so anything else there would stay visible.
  const PixelRect redrawn = drawScaled(after, &before, rect, Scaling::sharp, partial);
  EXPECT_TRUE(partial.pixels == whole.pixels);
  // The bounding box of both changes, not the whole picture.
  EXPECT_LT(redrawn.heightPx, rect.heightPx * 3 / 4);
  // The changes span columns 7 to 139, which is 133 * 933 / 320, about 388 of 933 pixels. Their
  // rows, 50 to 176, come to about 445 of 700.
  EXPECT_LT(redrawn.widthPx, rect.widthPx / 2);

  // Two equal images leave nothing to draw, reported as a rectangle of width 0.
  EXPECT_EQ(drawScaled(after, &after, rect, Scaling::sharp, partial).widthPx, 0);
}

TEST(WindowScalerTest, PictureCentresShowTheirSourceColoursAndBarsStayBlack) {
  const RgbImage source = checkerboard(320, 200);
  FramePixels frame;
  clearFrame(frame, 1920, 1080);
  const PixelRect rect = pictureRect(1920, 1080, Scaling::sharp);
  drawScaled(source, nullptr, rect, Scaling::sharp, frame);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // The centre (x + 0.5) * width / 320 in whole numbers. For x = 0 that is 240 + 1440 / 640 =
      // 242, inside the 4.5 pixels that source pixel 0 covers and away from the mixed edge.
      const int outX = rect.x + (2 * x + 1) * rect.widthPx / 640;
      const int outY = rect.y + (2 * y + 1) * rect.heightPx / 400;
      const Rgb& colour = source.pixels[static_cast<std::size_t>(y * 320 + x)];
      // Pixels are packed as opaque alpha, red, green, blue from the top byte down. The components
      // are widened before the shift so that it is done unsigned.
      const std::uint32_t expected = 0xFF000000u | (std::uint32_t{colour.red} << 16) |
                                     (std::uint32_t{colour.green} << 8) | colour.blue;
      ASSERT_EQ(frame.pixels[static_cast<std::size_t>(outY * 1920 + outX)], expected)
          << x << "," << y;
    }
  }
  // In the middle row, 239 is the last pixel of the left bar and 240 + 1440 = 1680 the first of
  // the right one.
  EXPECT_EQ(frame.pixels[540 * 1920 + rect.x - 1], 0xFF000000u);
  EXPECT_EQ(frame.pixels[540 * 1920 + rect.x + rect.widthPx], 0xFF000000u);
}

TEST(WindowBellTest, ToneIsAShortFadedEightHundredHertzSine) {
  const std::vector<std::int16_t> samples = bellSamples(22050);
  ASSERT_EQ(samples.size(), 4410u);  // 0.2 s
  int crossings = 0;
  for (std::size_t index = 1; index < samples.size(); ++index) {
    // A sine changes its sign twice in each period.
    if ((samples[index - 1] < 0) != (samples[index] < 0)) ++crossings;
  }
  // 0.2 s at 800 Hz are 160 periods and so 320 changes; the tolerance covers the ends, where the
  // tone starts and stops.
  EXPECT_NEAR(crossings, 2 * 800 / 5, 3);
  // Faded in and out: no click at either end.
  EXPECT_LT(std::abs(samples.front()), 200);
  EXPECT_LT(std::abs(samples.back()), 200);
  const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
  // The limits on both sides show that the fades leave a loud middle, which silence would not
  // pass.
  EXPECT_GT(*high, 8000);
  EXPECT_LT(*low, -8000);
  // A sample rate of 0 gives no samples and must not divide by zero.
  EXPECT_TRUE(bellSamples(0).empty());
}

// The icon the window sets is the one the packages install; a change of
// the drawing that was not written out to data/icons shows here.
TEST(WindowIconTest, EmbeddedIconIsTheCommittedOne) {
  const RgbImage committed = readRgbPng(std::string(DALMORET_ICON_DIR) + "/dalmoret-64.png");
  ASSERT_EQ(committed.widthPx, kIconSizePx);
  ASSERT_EQ(committed.heightPx, kIconSizePx);
  int compared = 0;
  for (int index = 0; index < kIconSizePx * kIconSizePx; ++index) {
    // The PNG reader composes over black in linear light, so pixels of the
    // anti-aliased edges are left out; the opaque and the empty ones must agree.
    const auto at = [&](int offset) {
      // Four bytes for each pixel: red, green, blue, alpha.
      return kIconRgba[static_cast<std::size_t>(index * 4 + offset)];
    };
    const int alpha = at(3);
    if (alpha != 0 && alpha != 255) continue;
    // A fully transparent pixel comes out of the reader as black, whatever colour is stored
    // beneath it.
    const Rgb expected = alpha == 0 ? Rgb{0, 0, 0} : Rgb{at(0), at(1), at(2)};
    ASSERT_EQ(committed.pixels[static_cast<std::size_t>(index)], expected) << "pixel " << index;
    ++compared;
  }
  // Makes sure that skipping edge pixels leaves at least three quarters of the icon compared.
  EXPECT_GT(compared, kIconSizePx * kIconSizePx * 3 / 4);
}

TEST(WindowOptionsTest, OptionsAreReadOrRefusedWithAReason) {
  const Result<WindowOptions> parsed =
      readWindowOptions({"--fullscreen", "--scaling=square", "--pictures", "dir"});
  ASSERT_TRUE(parsed.ok());
  const WindowOptions& options = parsed.value();
  EXPECT_TRUE(options.fullscreen);
  EXPECT_EQ(options.scaling, Scaling::square);
  EXPECT_EQ(options.pictureDir, "dir");

  const struct {
    std::vector<std::string> arguments;
    std::string problem;
  } refused[] = {
      {{"--scaling=blurry"}, "unknown scaling 'blurry'; use sharp, nearest or square"},
      {{"--pictures"}, "--pictures needs a directory"},
      {{"--pictures", "a", "--pictures", "b"}, "--pictures is given twice"},
      {{"--keys", "x"}, "unknown option '--keys'"},
  };
  for (const auto& testCase : refused) {
    const Result<WindowOptions> refusal = readWindowOptions(testCase.arguments);
    ASSERT_FALSE(refusal.ok());
    EXPECT_EQ(refusal.refusal(), testCase.problem);
  }
}

// Given or by default, a picture directory that cannot be entered ends the
// run before a window opens, as in every host.
TEST(WindowHost, PictureDirectoryThatCannotBeEnteredEndsWithStatusOne) {
  const char* display = std::getenv("DISPLAY");
  // Copied before setenv runs, since the pointer from getenv may no longer hold the old value
  // afterwards.
  const std::string savedDisplay = display != nullptr ? display : "";
  ::setenv("DISPLAY", ":dalmoret-never-opened", 1);
  const ProgramRunner neverRun = [](Host&) {
    // Records the failure without returning, so the lambda can still give the outcome its type
    // demands.
    ADD_FAILURE() << "the program ran";
    return ProgramOutcome{};
  };
  const std::vector<std::string> given{"--pictures", "no-such-directory"};
  // The bad directory comes once from the option, with a different default, and once from the
  // default without arguments. Both pairs need the same type for the list, hence the explicit
  // strings and the empty vector.
  for (const auto& [arguments, defaultDir] :
       {std::pair{given, std::string(DALMORET_PICTURE_DIR)},
        std::pair{std::vector<std::string>{}, std::string("no-such-directory")}}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(runWindow(arguments, defaultDir, neverRun), 1);
    // The reason is the system's text for a missing entry, so no directory of that name may exist
    // where the tests run.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "dalmoret: cannot enter the picture directory no-such-directory: No such file or "
              "directory\n");
  }
  // Restores the variable for later tests in this process. One that was not set is removed again
  // rather than left empty; the pointer is only compared with null here, not read.
  if (display != nullptr) {
    ::setenv("DISPLAY", savedDisplay.c_str(), 1);
  } else {
    ::unsetenv("DISPLAY");
  }
}

}  // namespace
}  // namespace dalmoret

// SPDX-License-Identifier: MIT
// The window host's parts that need no display: keys, the bell's tone, the
// icon and the options.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "hosts/headless/png_file.hpp"
#include "hosts/window/window_bell.hpp"
#include "hosts/window/window_host.hpp"
#include "hosts/window/window_icon_data.hpp"
#include "hosts/window/window_keys.hpp"
#include "support/golden_png.hpp"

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
  const RgbImage committed = decodePng(std::string(DALMORET_ICON_DIR) + "/dalmoret-64.png");
  ASSERT_EQ(committed.widthPx, kIconSizePx);
  ASSERT_EQ(committed.heightPx, kIconSizePx);
  int compared = 0;
  for (int index = 0; index < kIconSizePx * kIconSizePx; ++index) {
    // The PNG reader composes over black in linear light, so pixels of the
    // anti-aliased edges are left out; the opaque and the empty ones must agree.
    const auto at = [&](int offset) {
      return kIconRgba[static_cast<std::size_t>(index * 4 + offset)];
    };
    const int alpha = at(3);
    if (alpha != 0 && alpha != 255) continue;
    const Rgb expected = alpha == 0 ? Rgb{0, 0, 0} : Rgb{at(0), at(1), at(2)};
    ASSERT_EQ(committed.pixels[static_cast<std::size_t>(index)], expected) << "pixel " << index;
    ++compared;
  }
  EXPECT_GT(compared, kIconSizePx * kIconSizePx * 3 / 4);
}

// Given or by default, a picture directory that cannot be entered ends the
// run before a window opens, as in every host.
TEST(WindowHost, PictureDirectoryThatCannotBeEnteredEndsWithStatusOne) {
  const char* display = std::getenv("DISPLAY");
  const std::string savedDisplay = display != nullptr ? display : "";
  ::setenv("DISPLAY", ":dalmoret-never-opened", 1);
  const ProgramRunner neverRun = [](Host&) {
    ADD_FAILURE() << "the program ran";
    return ProgramOutcome{};
  };
  WindowOptions given;
  given.pictureDir = "no-such-directory";
  for (const auto& [options, defaultDir] :
       {std::pair{given, std::string(DALMORET_PICTURE_DIR)},
        std::pair{WindowOptions{}, std::string("no-such-directory")}}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(runWindow(options, defaultDir, neverRun), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "dalmoret: cannot enter the picture directory no-such-directory: No such file or "
              "directory\n");
  }
  if (display != nullptr) {
    ::setenv("DISPLAY", savedDisplay.c_str(), 1);
  } else {
    ::unsetenv("DISPLAY");
  }
}

}  // namespace
}  // namespace dalmoret

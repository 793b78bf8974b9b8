/*
 * Checks how a browser key event becomes the key text the program reads, using one table of key
 * values, modifiers and expected texts. Characters and control keys give one byte, cursor and
 * function keys two, and an empty text leaves the key to the browser. Control or Alt alone makes a
 * shortcut, but together with AltGraph they still type a character such as @.
 */
#include "platform/web/dom_keys.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace dalmoret {
namespace {

// A zero byte comes first and the scan code second, so ArrowUp is 0 followed by 72.
Text extended(int scanCode) { return Text{'\0', static_cast<char>(scanCode)}; }
// Codes above 127, such as 164 for ñ, keep their byte value through the cast.
Text key(int code) { return Text(1, static_cast<char>(code)); }

struct DomKeyCase {
  const char* key;  // the event's key value, UTF-8
  unsigned modifiers;
  Text expected;  // empty: left to the browser
};

TEST(DomKeys, TurnsKeyValuesIntoKeyTexts) {
  const std::vector<DomKeyCase> cases = {
      {"7", 0, "7"},
      {"S", kDomShift, "S"},
      {"n", 0, "n"},
      {" ", 0, " "},
      {"ñ", 0, key(164)},
      {"é", 0, key(130)},
      {"€", 0, "?"},
      {"@", kDomAltGraph | kDomControl | kDomAlt, "@"},
      {"Enter", 0, key(13)},
      {"Backspace", 0, key(8)},
      {"Escape", 0, key(27)},
      {"Tab", 0, key(9)},
      {"F1", 0, extended(59)},
      {"F10", 0, extended(68)},
      {"Home", 0, extended(71)},
      {"ArrowUp", 0, extended(72)},
      {"PageUp", 0, extended(73)},
      {"ArrowLeft", 0, extended(75)},
      {"Clear", 0, extended(76)},
      {"ArrowRight", 0, extended(77)},
      {"End", 0, extended(79)},
      {"ArrowDown", 0, extended(80)},
      {"PageDown", 0, extended(81)},
      {"Insert", 0, extended(82)},
      {"Delete", kDomShift, extended(83)},
      // The browser's own: shortcuts, focus, keys of no key text.
      {"r", kDomControl, ""},
      {"ArrowLeft", kDomAlt, ""},
      {"c", kDomMeta, ""},
      {"F5", kDomControl, ""},
      {"Tab", kDomShift, ""},
      {"F11", 0, ""},
      {"F12", 0, ""},
      {"Shift", kDomShift, ""},
      {"Dead", 0, ""},
      {"Unidentified", 0, ""},
      {"AudioVolumeUp", 0, ""},
      {"", 0, ""},
  };
  for (const DomKeyCase& keyCase : cases) {
    EXPECT_EQ(keyTextOfDomKey(keyCase.key, keyCase.modifiers), keyCase.expected)
        << keyCase.key << " with modifiers " << keyCase.modifiers;
  }
}

}  // namespace
}  // namespace dalmoret

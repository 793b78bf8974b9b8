// SPDX-License-Identifier: MIT
#include "hosts/web/dom_keys.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace dalmoret {
namespace {

// A key without a character is two characters long: a zero and its scan code. The list of
// characters keeps the zero, where a C string would end at it.
Text extended(int scanCode) { return Text{'\0', static_cast<char>(scanCode)}; }
Text key(int code) { return Text(1, static_cast<char>(code)); }

// The key value decides on the main keyboard and the physical key on the keypad, so cases need
// both.
struct DomKeyCase {
  const char* key;   // the event's key value, UTF-8
  const char* code;  // the physical key
  // The kDom bits combined with |, or 0 for none.
  unsigned modifiers;
  Text expected;  // empty: left to the browser
};

TEST(DomKeys, TurnsKeyValuesIntoKeyTexts) {
  // F1 to F10 are 58 plus their number. Control or Alt alone leaves a key to the browser, but "@"
  // still counts with both held because AltGraph is set as well. AltGraph is no guarantee either:
  // the euro sign has no code and gives an empty text. Shift matters for Tab, which then moves the
  // focus, but not for Delete.
  const std::vector<DomKeyCase> cases = {
      {"7", "Digit7", 0, "7"},
      {"S", "KeyS", kDomShift, "S"},
      {"n", "KeyN", 0, "n"},
      {" ", "Space", 0, " "},
      {"?", "Slash", kDomShift, "?"},
      {"ñ", "Semicolon", 0, key(164)},
      {"é", "KeyE", 0, key(130)},
      {"@", "Digit2", kDomAltGraph | kDomControl | kDomAlt, "@"},
      {"Enter", "Enter", 0, key(13)},
      {"Enter", "NumpadEnter", 0, key(13)},
      {"Backspace", "Backspace", 0, key(8)},
      {"Escape", "Escape", 0, key(27)},
      {"Tab", "Tab", 0, key(9)},
      {"F1", "F1", 0, extended(59)},
      {"F10", "F10", 0, extended(68)},
      {"Home", "Home", 0, extended(71)},
      {"ArrowUp", "ArrowUp", 0, extended(72)},
      {"PageUp", "PageUp", 0, extended(73)},
      {"ArrowLeft", "ArrowLeft", 0, extended(75)},
      {"ArrowRight", "ArrowRight", 0, extended(77)},
      {"End", "End", 0, extended(79)},
      {"ArrowDown", "ArrowDown", 0, extended(80)},
      {"PageDown", "PageDown", 0, extended(81)},
      {"Insert", "Insert", 0, extended(82)},
      {"Delete", "Delete", kDomShift, extended(83)},
      // The keypad types its digits and point also with Num Lock off.
      {"3", "Numpad3", 0, "3"},
      {"PageDown", "Numpad3", 0, "3"},
      {"Clear", "Numpad5", 0, "5"},
      {"Delete", "NumpadDecimal", 0, "."},
      {"+", "NumpadAdd", 0, "+"},
      // The browser's own: shortcuts, focus, keys of no key text.
      {"r", "KeyR", kDomControl, ""},
      {"ArrowLeft", "ArrowLeft", kDomAlt, ""},
      {"c", "KeyC", kDomMeta, ""},
      {"F5", "F5", kDomControl, ""},
      {"Tab", "Tab", kDomShift, ""},
      {"F11", "F11", 0, ""},
      {"F12", "F12", 0, ""},
      {"Shift", "ShiftLeft", kDomShift, ""},
      {"Dead", "BracketLeft", 0, ""},
      {"€", "KeyE", kDomAltGraph, ""},
      {"Unidentified", "", 0, ""},
      {"AudioVolumeUp", "AudioVolumeUp", 0, ""},
      {"", "", 0, ""},
  };
  for (const DomKeyCase& keyCase : cases) {
    // The message names key, code and modifiers, since several cases share a key value.
    EXPECT_EQ(keyTextOfDomKey(keyCase.key, keyCase.code, keyCase.modifiers), keyCase.expected)
        << keyCase.key << " (" << keyCase.code << ") with modifiers " << keyCase.modifiers;
  }
}

}  // namespace
}  // namespace dalmoret

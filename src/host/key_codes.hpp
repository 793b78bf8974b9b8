// SPDX-License-Identifier: MIT
#pragma once

// The keys as the program reads them. A key text is one code page 437
// character, or code 0 followed by the PC scan code of an extended key; every
// host turns its own key events into these.

#include <string>

namespace dalmoret {

// PC scan codes of the extended keys the hosts deliver.
enum class ScanCode : unsigned char {
  shiftTab = 15,
  f1 = 59,
  f2 = 60,
  f3 = 61,
  f4 = 62,
  f5 = 63,
  f6 = 64,
  f7 = 65,
  f8 = 66,
  f9 = 67,
  f10 = 68,
  home = 71,
  up = 72,
  pageUp = 73,
  left = 75,
  keypadCentre = 76,
  right = 77,
  end = 79,
  down = 80,
  pageDown = 81,
  insert = 82,
  del = 83,
  f11 = 133,
  f12 = 134,
};

// F1 to F10 by number, 1 to 10.
constexpr ScanCode functionKey(int number) {
  return static_cast<ScanCode>(static_cast<int>(ScanCode::f1) + number - 1);
}

// The key text of an extended key.
inline std::string extendedKeyText(ScanCode code) {
  return std::string{'\0', static_cast<char>(code)};
}

// A key as a table entry: a character, or (character 0) an extended key.
struct KeyCode {
  char character = 0;
  ScanCode scanCode{};

  std::string text() const {
    return character != 0 ? std::string(1, character) : extendedKeyText(scanCode);
  }
  bool operator==(const KeyCode&) const = default;
};

constexpr KeyCode typedKey(char character) { return {character, {}}; }
constexpr KeyCode extendedKey(ScanCode code) { return {0, code}; }

}  // namespace dalmoret

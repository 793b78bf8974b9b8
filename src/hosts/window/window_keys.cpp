// SPDX-License-Identifier: MIT
#include "hosts/window/window_keys.hpp"

#include <array>
#include <utility>

#include "host/key_codes.hpp"
#include "runtime/text.hpp"

namespace dalmoret {
namespace {

struct KeyText {
  WindowKey key;
  KeyCode code;
};

// Enter, Backspace, Escape and Tab bring no text input; the extended keys are
// code 0 and the PC scan code; keypad keys work like the main ones.
constexpr std::array kKeyTexts{
    KeyText{WindowKey::enter, typedKey('\r')},
    KeyText{WindowKey::keypadEnter, typedKey('\r')},
    KeyText{WindowKey::backspace, typedKey('\b')},
    KeyText{WindowKey::escape, typedKey('\x1b')},
    KeyText{WindowKey::tab, typedKey('\t')},
    KeyText{WindowKey::f1, extendedKey(ScanCode::f1)},
    KeyText{WindowKey::f2, extendedKey(ScanCode::f2)},
    KeyText{WindowKey::f3, extendedKey(ScanCode::f3)},
    KeyText{WindowKey::f4, extendedKey(ScanCode::f4)},
    KeyText{WindowKey::f5, extendedKey(ScanCode::f5)},
    KeyText{WindowKey::f6, extendedKey(ScanCode::f6)},
    KeyText{WindowKey::f7, extendedKey(ScanCode::f7)},
    KeyText{WindowKey::f8, extendedKey(ScanCode::f8)},
    KeyText{WindowKey::f9, extendedKey(ScanCode::f9)},
    KeyText{WindowKey::f10, extendedKey(ScanCode::f10)},
    KeyText{WindowKey::f12, extendedKey(ScanCode::f12)},
    KeyText{WindowKey::home, extendedKey(ScanCode::home)},
    KeyText{WindowKey::up, extendedKey(ScanCode::up)},
    KeyText{WindowKey::pageUp, extendedKey(ScanCode::pageUp)},
    KeyText{WindowKey::left, extendedKey(ScanCode::left)},
    KeyText{WindowKey::right, extendedKey(ScanCode::right)},
    KeyText{WindowKey::end, extendedKey(ScanCode::end)},
    KeyText{WindowKey::down, extendedKey(ScanCode::down)},
    KeyText{WindowKey::pageDown, extendedKey(ScanCode::pageDown)},
    KeyText{WindowKey::insert, extendedKey(ScanCode::insert)},
    KeyText{WindowKey::del, extendedKey(ScanCode::del)},
    KeyText{WindowKey::keypad0, typedKey('0')},
    KeyText{WindowKey::keypad1, typedKey('1')},
    KeyText{WindowKey::keypad2, typedKey('2')},
    KeyText{WindowKey::keypad3, typedKey('3')},
    KeyText{WindowKey::keypad4, typedKey('4')},
    KeyText{WindowKey::keypad5, typedKey('5')},
    KeyText{WindowKey::keypad6, typedKey('6')},
    KeyText{WindowKey::keypad7, typedKey('7')},
    KeyText{WindowKey::keypad8, typedKey('8')},
    KeyText{WindowKey::keypad9, typedKey('9')},
    KeyText{WindowKey::keypadPeriod, typedKey('.')},
};

bool isKeypadCharacter(WindowKey key) {
  return (key >= WindowKey::keypad0 && key <= WindowKey::keypad9) || key == WindowKey::keypadPeriod;
}

}  // namespace

KeyPressEffect KeyTranslator::keyDown(const KeyPress& press) {
  textToDrop.clear();
  const bool enter = press.key == WindowKey::enter || press.key == WindowKey::keypadEnter;
  if (press.key == WindowKey::f11 || (enter && press.alt)) return KeyPressEffect::toggleFullscreen;
  if (press.key == WindowKey::letter) {
    // Ctrl with a letter gives its control code, as on a PC; a letter
    // without Ctrl arrives as text input.
    if (press.ctrl && !press.alt && press.letter >= 'a' && press.letter <= 'z') {
      keys.emplace_back(1, static_cast<char>(press.letter - 'a' + 1));
    }
    return KeyPressEffect::none;
  }
  for (const KeyText& entry : kKeyTexts) {
    if (entry.key != press.key) continue;
    keys.push_back(entry.code.text());
    if (isKeypadCharacter(press.key)) textToDrop = keys.back();
    break;
  }
  return KeyPressEffect::none;
}

void KeyTranslator::textInput(std::string_view utf8) {
  if (!textToDrop.empty() && utf8 == textToDrop) {
    textToDrop.clear();
    return;
  }
  textToDrop.clear();
  // One character at a time: a UTF-8 character starts at every byte that is
  // not a continuation byte.
  std::size_t start = 0;
  while (start < utf8.size()) {
    std::size_t end = start + 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0u) == 0x80u) ++end;
    const std::string_view character = utf8.substr(start, end - start);
    const Text code = fromUtf8(character);
    // fromUtf8 gives '?' for a character the code page lacks.
    if (code.size() == 1 && (code != "?" || character == "?")) keys.push_back(code);
    start = end;
  }
}

std::string KeyTranslator::take() {
  if (keys.empty()) return {};
  std::string key = std::move(keys.front());
  keys.pop_front();
  return key;
}

}  // namespace dalmoret

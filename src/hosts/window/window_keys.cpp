#include "hosts/window/window_keys.hpp"

#include <array>
#include <utility>

#include "runtime/text.hpp"

namespace dalmoret {
namespace {

struct KeyText {
  WindowKey key;
  std::string_view text;
};

// Enter, Backspace, Escape and Tab bring no text input; the extended keys are
// code 0 and the PC scan code; keypad keys work like the main ones.
constexpr std::array kKeyTexts{
    KeyText{WindowKey::enter, "\r"},
    KeyText{WindowKey::keypadEnter, "\r"},
    KeyText{WindowKey::backspace, "\b"},
    KeyText{WindowKey::escape, "\x1b"},
    KeyText{WindowKey::tab, "\t"},
    KeyText{WindowKey::f1, std::string_view("\0\x3b", 2)},
    KeyText{WindowKey::f2, std::string_view("\0\x3c", 2)},
    KeyText{WindowKey::f3, std::string_view("\0\x3d", 2)},
    KeyText{WindowKey::f4, std::string_view("\0\x3e", 2)},
    KeyText{WindowKey::f5, std::string_view("\0\x3f", 2)},
    KeyText{WindowKey::f6, std::string_view("\0\x40", 2)},
    KeyText{WindowKey::f7, std::string_view("\0\x41", 2)},
    KeyText{WindowKey::f8, std::string_view("\0\x42", 2)},
    KeyText{WindowKey::f9, std::string_view("\0\x43", 2)},
    KeyText{WindowKey::f10, std::string_view("\0\x44", 2)},
    KeyText{WindowKey::f12, std::string_view("\0\x86", 2)},
    KeyText{WindowKey::home, std::string_view("\0\x47", 2)},
    KeyText{WindowKey::up, std::string_view("\0\x48", 2)},
    KeyText{WindowKey::pageUp, std::string_view("\0\x49", 2)},
    KeyText{WindowKey::left, std::string_view("\0\x4b", 2)},
    KeyText{WindowKey::right, std::string_view("\0\x4d", 2)},
    KeyText{WindowKey::end, std::string_view("\0\x4f", 2)},
    KeyText{WindowKey::down, std::string_view("\0\x50", 2)},
    KeyText{WindowKey::pageDown, std::string_view("\0\x51", 2)},
    KeyText{WindowKey::insert, std::string_view("\0\x52", 2)},
    KeyText{WindowKey::del, std::string_view("\0\x53", 2)},
    KeyText{WindowKey::keypad0, "0"},
    KeyText{WindowKey::keypad1, "1"},
    KeyText{WindowKey::keypad2, "2"},
    KeyText{WindowKey::keypad3, "3"},
    KeyText{WindowKey::keypad4, "4"},
    KeyText{WindowKey::keypad5, "5"},
    KeyText{WindowKey::keypad6, "6"},
    KeyText{WindowKey::keypad7, "7"},
    KeyText{WindowKey::keypad8, "8"},
    KeyText{WindowKey::keypad9, "9"},
    KeyText{WindowKey::keypadPeriod, "."},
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
    keys.emplace_back(entry.text);
    if (isKeypadCharacter(press.key)) textToDrop = entry.text;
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

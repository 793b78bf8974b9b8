// SPDX-License-Identifier: MIT
#include "hosts/web/dom_keys.hpp"

#include <array>

#include "keys/key_names.hpp"

namespace dalmoret {
namespace {

struct KeypadKey {
  std::string_view code;  // the event's physical key
  char character;
};

// The keypad's digits and point by their physical key, since with Num Lock
// off their key values are the editing keys.
constexpr std::array kKeypadKeys{
    KeypadKey{"Numpad0", '0'}, KeypadKey{"Numpad1", '1'},       KeypadKey{"Numpad2", '2'},
    KeypadKey{"Numpad3", '3'}, KeypadKey{"Numpad4", '4'},       KeypadKey{"Numpad5", '5'},
    KeypadKey{"Numpad6", '6'}, KeypadKey{"Numpad7", '7'},       KeypadKey{"Numpad8", '8'},
    KeypadKey{"Numpad9", '9'}, KeypadKey{"NumpadDecimal", '.'},
};

Text keypadText(std::string_view code) {
  for (const KeypadKey& entry : kKeypadKeys) {
    if (entry.code == code) return Text(1, entry.character);
  }
  return {};
}

Text namedKeyText(std::string_view key) {
  for (const KeyName& entry : kKeyNames) {
    if (!entry.pageName.empty() && entry.pageName == key) return entry.key.text();
  }
  return {};
}

}  // namespace

Text keyTextOfDomKey(std::string_view key, std::string_view code, unsigned modifiers) {
  // With AltGr some browsers also report Ctrl and Alt; the key is a character.
  const bool shortcut =
      (modifiers & kDomAltGraph) == 0 && (modifiers & (kDomControl | kDomAlt | kDomMeta)) != 0;
  if (shortcut) return {};
  if (key == "Tab" && (modifiers & kDomShift) != 0) return {};
  if (Text keypad = keypadText(code); !keypad.empty()) return keypad;
  if (Text named = namedKeyText(key); !named.empty()) return named;
  // A typed character is one Unicode character; every other key value is a
  // name of several letters ("Shift", "Dead", "F12", "AudioVolumeUp").
  Text character = fromUtf8(key);
  const bool known = character != "?" || key == "?";
  if (character.size() == 1 && known) return character;
  return {};
}

}  // namespace dalmoret

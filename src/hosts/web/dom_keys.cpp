#include "hosts/web/dom_keys.hpp"

#include <array>

namespace dalmoret {
namespace {

struct NamedKey {
  std::string_view name;  // the event's key value
  std::string_view text;  // its key text
};

// Control codes as one character; the function and editing keys as code 0
// and their PC scan code.
constexpr std::array kNamedKeys{
    NamedKey{"Enter", "\r"},
    NamedKey{"Backspace", "\b"},
    NamedKey{"Escape", "\x1b"},
    NamedKey{"Tab", "\t"},
    NamedKey{"F1", std::string_view("\0\x3b", 2)},
    NamedKey{"F2", std::string_view("\0\x3c", 2)},
    NamedKey{"F3", std::string_view("\0\x3d", 2)},
    NamedKey{"F4", std::string_view("\0\x3e", 2)},
    NamedKey{"F5", std::string_view("\0\x3f", 2)},
    NamedKey{"F6", std::string_view("\0\x40", 2)},
    NamedKey{"F7", std::string_view("\0\x41", 2)},
    NamedKey{"F8", std::string_view("\0\x42", 2)},
    NamedKey{"F9", std::string_view("\0\x43", 2)},
    NamedKey{"F10", std::string_view("\0\x44", 2)},
    NamedKey{"Home", std::string_view("\0\x47", 2)},
    NamedKey{"ArrowUp", std::string_view("\0\x48", 2)},
    NamedKey{"PageUp", std::string_view("\0\x49", 2)},
    NamedKey{"ArrowLeft", std::string_view("\0\x4b", 2)},
    NamedKey{"ArrowRight", std::string_view("\0\x4d", 2)},
    NamedKey{"End", std::string_view("\0\x4f", 2)},
    NamedKey{"ArrowDown", std::string_view("\0\x50", 2)},
    NamedKey{"PageDown", std::string_view("\0\x51", 2)},
    NamedKey{"Insert", std::string_view("\0\x52", 2)},
    NamedKey{"Delete", std::string_view("\0\x53", 2)},
};

// The keypad's digits and point by their physical key, since with Num Lock
// off their key values are the editing keys.
constexpr std::array kKeypadKeys{
    NamedKey{"Numpad0", "0"}, NamedKey{"Numpad1", "1"},       NamedKey{"Numpad2", "2"},
    NamedKey{"Numpad3", "3"}, NamedKey{"Numpad4", "4"},       NamedKey{"Numpad5", "5"},
    NamedKey{"Numpad6", "6"}, NamedKey{"Numpad7", "7"},       NamedKey{"Numpad8", "8"},
    NamedKey{"Numpad9", "9"}, NamedKey{"NumpadDecimal", "."},
};

Text textOf(std::string_view name, const auto& table) {
  for (const NamedKey& entry : table) {
    if (entry.name == name) return Text(entry.text);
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
  if (Text keypad = textOf(code, kKeypadKeys); !keypad.empty()) return keypad;
  if (Text named = textOf(key, kNamedKeys); !named.empty()) return named;
  // A typed character is one Unicode character; every other key value is a
  // name of several letters ("Shift", "Dead", "F12", "AudioVolumeUp").
  Text character = fromUtf8(key);
  const bool known = character != "?" || key == "?";
  if (character.size() == 1 && known) return character;
  return {};
}

}  // namespace dalmoret

#include "platform/web/dom_keys.hpp"

#include <array>

namespace dalmoret {
namespace {

struct NamedKey {
  std::string_view name;  // the event's key value
  char first;             // code 0 for an extended key
  char second;            // the scan code of an extended key
};

constexpr char kExtended = '\0';

// The keys with names: control codes as one character, the function and
// editing keys as code 0 and their PC scan code.
constexpr std::array<NamedKey, 25> kNamedKeys{{
    {"Enter", '\r', '\0'},        {"Backspace", '\b', '\0'},     {"Escape", '\x1b', '\0'},
    {"Tab", '\t', '\0'},          {"F1", kExtended, 59},         {"F2", kExtended, 60},
    {"F3", kExtended, 61},        {"F4", kExtended, 62},         {"F5", kExtended, 63},
    {"F6", kExtended, 64},        {"F7", kExtended, 65},         {"F8", kExtended, 66},
    {"F9", kExtended, 67},        {"F10", kExtended, 68},        {"Home", kExtended, 71},
    {"ArrowUp", kExtended, 72},   {"PageUp", kExtended, 73},     {"ArrowLeft", kExtended, 75},
    {"Clear", kExtended, 76},     {"ArrowRight", kExtended, 77}, {"End", kExtended, 79},
    {"ArrowDown", kExtended, 80}, {"PageDown", kExtended, 81},   {"Insert", kExtended, 82},
    {"Delete", kExtended, 83},
}};

}  // namespace

Text keyTextOfDomKey(std::string_view key, unsigned modifiers) {
  // With AltGr some browsers also report Ctrl and Alt; the key is a character.
  const bool shortcut =
      (modifiers & kDomAltGraph) == 0 && (modifiers & (kDomControl | kDomAlt | kDomMeta)) != 0;
  if (shortcut) return {};
  if (key == "Tab" && (modifiers & kDomShift) != 0) return {};
  for (const NamedKey& named : kNamedKeys) {
    if (named.name != key) continue;
    if (named.first == kExtended) return Text{kExtended, named.second};
    return Text(1, named.first);
  }
  // A typed character is one Unicode character; every other key value is a
  // name of several letters ("Shift", "Dead", "F12", "AudioVolumeUp").
  Text character = fromUtf8(key);
  if (character.size() == 1 && !key.empty()) return character;
  return {};
}

}  // namespace dalmoret

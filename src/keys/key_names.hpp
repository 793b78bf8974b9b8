// SPDX-License-Identifier: MIT
#pragma once

// The keys that hosts take by name: the braced names of a key script and the
// key values of the page's keyboard events. Other keys arrive as the
// characters they type, or by the host's own key events.

#include <array>
#include <string_view>

#include "host/key_codes.hpp"

namespace dalmoret {

struct KeyName {
  KeyCode key;
  std::string_view scriptName;  // in braces, matched ignoring case
  std::string_view pageName;    // an event's key value; empty: typed as a character
};

constexpr std::array kKeyNames{
    KeyName{typedKey('\r'), "Enter", "Enter"},
    KeyName{typedKey('\b'), "Backspace", "Backspace"},
    KeyName{typedKey('\x1b'), "Esc", "Escape"},
    KeyName{typedKey('\t'), "Tab", "Tab"},
    KeyName{typedKey(' '), "Space", ""},
    KeyName{extendedKey(ScanCode::f1), "F1", "F1"},
    KeyName{extendedKey(ScanCode::f2), "F2", "F2"},
    KeyName{extendedKey(ScanCode::f3), "F3", "F3"},
    KeyName{extendedKey(ScanCode::f4), "F4", "F4"},
    KeyName{extendedKey(ScanCode::f5), "F5", "F5"},
    KeyName{extendedKey(ScanCode::f6), "F6", "F6"},
    KeyName{extendedKey(ScanCode::f7), "F7", "F7"},
    KeyName{extendedKey(ScanCode::f8), "F8", "F8"},
    KeyName{extendedKey(ScanCode::f9), "F9", "F9"},
    KeyName{extendedKey(ScanCode::f10), "F10", "F10"},
    KeyName{extendedKey(ScanCode::home), "Home", "Home"},
    KeyName{extendedKey(ScanCode::up), "Up", "ArrowUp"},
    KeyName{extendedKey(ScanCode::pageUp), "PgUp", "PageUp"},
    KeyName{extendedKey(ScanCode::left), "Left", "ArrowLeft"},
    KeyName{extendedKey(ScanCode::right), "Right", "ArrowRight"},
    KeyName{extendedKey(ScanCode::end), "End", "End"},
    KeyName{extendedKey(ScanCode::down), "Down", "ArrowDown"},
    KeyName{extendedKey(ScanCode::pageDown), "PgDn", "PageDown"},
    KeyName{extendedKey(ScanCode::insert), "Ins", "Insert"},
    KeyName{extendedKey(ScanCode::del), "Del", "Delete"},
};

}  // namespace dalmoret

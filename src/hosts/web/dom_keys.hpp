// SPDX-License-Identifier: MIT
#pragma once

// Turns the keys of the page's keyboard events into the program's key texts,
// as the window host does: one code page 437 character, or code 0 followed by
// the PC scan code for an extended key. Pure, so it is tested without a
// browser.

#include <string_view>

#include "runtime/text.hpp"

namespace dalmoret {

// Modifier bits of a keyboard event, as the page passes them.
enum DomModifier : unsigned {
  kDomShift = 1U,
  kDomControl = 2U,
  kDomAlt = 4U,
  kDomMeta = 8U,
  kDomAltGraph = 16U,  // AltGr: the key value is a typed character
};

// The key text for an event's `key` value (UTF-8) and `code` (the physical
// key) with its modifiers, or the empty text when the key is not the
// program's and the browser should have it: keys held with Ctrl, Alt or Meta
// (the browser's shortcuts), Shift+Tab (moves the focus off the page), F11
// and F12, modifier keys on their own, dead keys, media keys and characters
// that code page 437 lacks. Keypad digits and its point count as typed,
// whatever Num Lock says.
Text keyTextOfDomKey(std::string_view key, std::string_view code, unsigned modifiers);

}  // namespace dalmoret

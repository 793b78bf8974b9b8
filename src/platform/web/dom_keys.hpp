#pragma once

// Turns the keys of the page's keyboard events into the program's key texts:
// one code page 437 character, or code 0 followed by the PC scan code for an
// extended key. Pure, so it is tested without a browser.

#include <string_view>

#include "runtime/text.hpp"

namespace dalmoret {

// Modifier bits of a keyboard event, as the page passes them.
enum DomModifier : unsigned {
  kDomShift = 1u,
  kDomControl = 2u,
  kDomAlt = 4u,
  kDomMeta = 8u,
  kDomAltGraph = 16u,  // AltGr: the key value is a typed character
};

// The key text for the event's `key` value (UTF-8) with its modifiers, or the
// empty text when the key is not the program's and the browser should have
// it: keys held with Ctrl, Alt or Meta (the browser's shortcuts), Shift+Tab
// (moves the focus off the page), modifier keys on their own, dead keys, F11,
// F12 and the media keys. A typed character the code page lacks gives '?'.
Text keyTextOfDomKey(std::string_view key, unsigned modifiers);

}  // namespace dalmoret

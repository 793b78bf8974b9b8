// SPDX-License-Identifier: MIT
#pragma once

// Turns the window's key and text events into the program's key texts. Pure:
// the window host names each key event with a WindowKey, so this needs no
// display to use or test.

#include <deque>
#include <string>
#include <string_view>

namespace dalmoret {

// The keys told apart by their key events. Every other key reaches the
// program through text input (which follows the keyboard layout and dead
// keys), or not at all.
enum class WindowKey {
  other,
  enter,
  keypadEnter,
  backspace,
  escape,
  tab,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  up,
  down,
  left,
  right,
  home,
  end,
  pageUp,
  pageDown,
  insert,
  del,
  keypad0,
  keypad1,
  keypad2,
  keypad3,
  keypad4,
  keypad5,
  keypad6,
  keypad7,
  keypad8,
  keypad9,
  keypadPeriod,
  letter,  // A to Z; only Ctrl with a letter is taken from the key event
};

struct KeyPress {
  WindowKey key = WindowKey::other;
  char letter = 0;  // 'a' to 'z' when key is WindowKey::letter
  bool alt = false;
  bool ctrl = false;
};

enum class KeyPressEffect { none, toggleFullscreen };

// The keys typed so far, in order, as key texts: one code page 437 character,
// or code 0 followed by the PC scan code for an extended key.
class KeyTranslator {
 public:
  // Alt+Enter and F11 toggle fullscreen and never reach the program.
  KeyPressEffect keyDown(const KeyPress& press);
  // What a text input event typed, in UTF-8: each character the code page has
  // becomes one key; the others are dropped.
  void textInput(std::string_view utf8);

  bool empty() const { return keys.empty(); }
  // The oldest key not yet taken; empty when none waits.
  std::string take();

 private:
  std::deque<std::string> keys;
  // A keypad digit is taken from its key event, since it brings no text when
  // Num Lock is off; with Num Lock on, its text input that follows is dropped.
  std::string textToDrop;
};

}  // namespace dalmoret

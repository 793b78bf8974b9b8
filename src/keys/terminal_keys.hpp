// SPDX-License-Identifier: MIT
#pragma once

// Turns the bytes a terminal sends for typed keys into the program's key
// texts: one code page 437 character, or code 0 followed by the PC scan code
// for an extended key. Pure: no terminal is needed to use or test it.

#include <deque>
#include <string>
#include <string_view>

#include "host/key_codes.hpp"
#include "runtime/text.hpp"

namespace dalmoret {

// What Ctrl+C decodes to; the terminal host ends the program on it, so the
// program never sees it. Code 0 and 3, which no other key gives here: a typed
// "\u2665" is code 3 of the code page and must stay an ordinary key.
inline const Text kInterruptKey{'\0', '\x03'};

// Bytes received but not yet turned into keys: the start of an escape
// sequence or of a UTF-8 character that the next read may complete.
struct KeyDecoder {
  std::string pending;
  // A line feed right after a carriage return belongs to the same Enter.
  bool afterCarriageReturn = false;
};

// Decodes `bytes` and appends the finished keys to `keys` in the order typed.
// Enter (CR, LF or CR LF) gives 13, Backspace (127 or 8) gives 8, escape
// sequences of the cursor, editing and function keys give extended keys
// (modifiers are ignored, also rxvt's '$', '^' and '@' endings and its
// lower-case arrows), UTF-8 letters give their code page 437 code or
// '?' when the code page lacks them. A sequence the decoder does not know
// gives Escape (27) as a whole, so its bytes never arrive as typed digits.
// What terminals answer to queries (escape strings, device attributes, size
// reports) gives nothing, however late it arrives.
void decodeKeyBytes(KeyDecoder& decoder, std::string_view bytes, std::deque<Text>& keys);

// True while bytes wait for the rest of a sequence.
bool hasPendingBytes(const KeyDecoder& decoder);

// Called when nothing more arrived within the short wait for a sequence: a
// lone Escape becomes 27, an unfinished sequence Escape, an unfinished UTF-8
// character '?'.
void flushPendingKeys(KeyDecoder& decoder, std::deque<Text>& keys);

}  // namespace dalmoret

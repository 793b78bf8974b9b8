// SPDX-License-Identifier: MIT
#include "keys/terminal_keys.hpp"

#include <cstddef>

namespace dalmoret {
namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr std::size_t kIncomplete = 0;

Text ordinaryKey(unsigned char code) { return Text(1, static_cast<char>(code)); }

const Text kEscapeKey = ordinaryKey(kEscape);

// Key of a "CSI number ~" sequence (VT220 and xterm editing and function keys).
Text tildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return extendedKeyText(ScanCode::home);
    case 2:
      return extendedKeyText(ScanCode::insert);
    case 3:
      return extendedKeyText(ScanCode::del);
    case 4:
    case 8:
      return extendedKeyText(ScanCode::end);
    case 5:
      return extendedKeyText(ScanCode::pageUp);
    case 6:
      return extendedKeyText(ScanCode::pageDown);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return extendedKeyText(functionKey(1 + number - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return extendedKeyText(functionKey(1 + 5 + number - 17));
    case 23:
      return extendedKeyText(ScanCode::f11);
    case 24:
      return extendedKeyText(ScanCode::f12);
    default:
      return kEscapeKey;
  }
}

// Key of a sequence ending in a letter, after CSI or SS3.
Text letterKey(char final) {
  switch (final) {
    case 'A':
      return extendedKeyText(ScanCode::up);
    case 'B':
      return extendedKeyText(ScanCode::down);
    case 'C':
      return extendedKeyText(ScanCode::right);
    case 'D':
      return extendedKeyText(ScanCode::left);
    // rxvt's Shift (after CSI) and Ctrl (after SS3) arrows.
    case 'a':
      return extendedKeyText(ScanCode::up);
    case 'b':
      return extendedKeyText(ScanCode::down);
    case 'c':
      return extendedKeyText(ScanCode::right);
    case 'd':
      return extendedKeyText(ScanCode::left);
    case 'E':
      return extendedKeyText(ScanCode::keypadCentre);
    case 'H':
      return extendedKeyText(ScanCode::home);
    case 'F':
      return extendedKeyText(ScanCode::end);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return extendedKeyText(functionKey(1 + final - 'P'));
    case 'Z':
      return extendedKeyText(ScanCode::shiftTab);
    default:
      return kEscapeKey;
  }
}

// Keypad keys in application mode (SS3 followed by a letter).
Text keypadKey(char final) {
  if (final >= 'p' && final <= 'y')
    return ordinaryKey(static_cast<unsigned char>('0' + final - 'p'));
  if (final == 'M') return ordinaryKey(13);
  return letterKey(final);
}

bool isParameterByte(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool isIntermediateByte(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool isFinalByte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

// The first number of a parameter string such as "15;2", or -1.
int firstParameter(std::string_view parameters) {
  int number = -1;
  for (const char character : parameters) {
    if (character < '0' || character > '9') break;
    number = (number < 0 ? 0 : number * 10) + (character - '0');
    if (number > 1000) return -1;
  }
  return number;
}

// What a terminal answers to the queries sent at the start, never a key:
// parameters after a private marker (device attributes "?62;4c", the sixel
// geometry "?2;0;1000;1000S"), and the window and cell size reports ("...t").
bool isAnswer(std::string_view parameters, unsigned char final) {
  if (final == 't') return true;
  return !parameters.empty() && parameters[0] >= '<' && parameters[0] <= '?';
}

// An escape string (ESC _, ESC P or ESC ] up to ESC \ or BEL): the kitty
// graphics answer, the terminal's version, any other answer. No key sends
// one, so it is dropped whole, however late it comes. Cut short when the
// wait for the rest is over: Escape and the letter (as Alt+letter types
// them) when nothing followed, else dropped.
std::size_t skipControlString(std::string_view bytes, bool flushing, std::deque<Text>& keys) {
  for (std::size_t position = 2; position < bytes.size(); ++position) {
    if (bytes[position] == '\a') return position + 1;
    if (bytes[position] == '\x1b' && position + 1 < bytes.size()) {
      if (bytes[position + 1] == '\\') return position + 2;
    }
  }
  if (!flushing) return kIncomplete;
  if (bytes.size() == 2) {
    keys.push_back(kEscapeKey);
    keys.push_back(ordinaryKey(static_cast<unsigned char>(bytes[1])));
  }
  return bytes.size();
}

// An escape sequence at the start of `bytes` (which begins with ESC).
// Returns the bytes it uses, or kIncomplete when more may follow.
std::size_t decodeEscape(std::string_view bytes, bool flushing, std::deque<Text>& keys) {
  if (bytes.size() < 2) {
    if (!flushing) return kIncomplete;
    keys.push_back(kEscapeKey);
    return 1;
  }
  const char introducer = bytes[1];
  if (introducer == '_' || introducer == 'P' || introducer == ']') {
    return skipControlString(bytes, flushing, keys);
  }
  if (introducer != '[' && introducer != 'O') {
    // Escape on its own (Alt+key sends Escape before the key).
    keys.push_back(kEscapeKey);
    return 1;
  }
  std::size_t position = 2;
  if (introducer == '[' && position < bytes.size() && bytes[position] == '[') {
    // The Linux console's F1-F5: CSI [ A to E.
    if (position + 1 >= bytes.size()) {
      if (!flushing) return kIncomplete;
      keys.push_back(kEscapeKey);
      return bytes.size();
    }
    const char final = bytes[position + 1];
    keys.push_back(final >= 'A' && final <= 'E' ? extendedKeyText(functionKey(1 + final - 'A'))
                                                : kEscapeKey);
    return position + 2;
  }
  const std::size_t parametersStart = position;
  while (position < bytes.size() && isParameterByte(static_cast<unsigned char>(bytes[position])))
    ++position;
  const std::size_t parametersEnd = position;
  const std::string_view parameters =
      bytes.substr(parametersStart, parametersEnd - parametersStart);
  if (introducer == '[' && parametersEnd > parametersStart && position < bytes.size() &&
      bytes[position] == '$') {
    // rxvt ends a Shift editing or function key in '$', which would
    // otherwise read as an intermediate byte and swallow the next key.
    keys.push_back(tildeKey(firstParameter(parameters)));
    return position + 1;
  }
  while (position < bytes.size() && isIntermediateByte(static_cast<unsigned char>(bytes[position])))
    ++position;
  if (position >= bytes.size()) {
    if (!flushing) return kIncomplete;
    keys.push_back(kEscapeKey);
    return bytes.size();
  }
  const unsigned char final = static_cast<unsigned char>(bytes[position]);
  if (isFinalByte(final) && introducer == '[' && isAnswer(parameters, final)) {
    return position + 1;
  }
  if (!isFinalByte(final)) {
    // Broken off by something that cannot end a sequence: drop what came so
    // far and decode that byte afresh.
    keys.push_back(kEscapeKey);
    return position;
  }
  if (parametersEnd != position) {
    keys.push_back(kEscapeKey);  // intermediates: no key of ours
  } else if (final == '~' || final == '^' || final == '@') {
    // '^' and '@' are rxvt's Ctrl and Ctrl+Shift forms of the '~' keys.
    keys.push_back(introducer == '[' ? tildeKey(firstParameter(parameters)) : kEscapeKey);
  } else if (introducer == 'O') {
    keys.push_back(keypadKey(static_cast<char>(final)));
  } else {
    keys.push_back(letterKey(static_cast<char>(final)));
  }
  return position + 1;
}

// A typed character: its code page 437 code, or "?" when the code page lacks
// it or the bytes are not UTF-8.
std::size_t decodeTypedCharacter(std::string_view bytes, bool flushing, std::deque<Text>& keys) {
  const Utf8Decoded decoded = decodeUtf8(bytes);
  if (decoded.status == Utf8Status::truncated && !flushing) return kIncomplete;
  const int code = decoded.status == Utf8Status::complete ? codeOfUnicode(decoded.character) : -1;
  keys.push_back(
      ordinaryKey(code < 0 ? static_cast<unsigned char>('?') : static_cast<unsigned char>(code)));
  return decoded.length;
}

// Decodes the key at the start of `bytes`; returns the bytes used.
std::size_t decodeOne(KeyDecoder& decoder, std::string_view bytes, bool flushing,
                      std::deque<Text>& keys) {
  const unsigned char byte = static_cast<unsigned char>(bytes[0]);
  const bool afterCarriageReturn = decoder.afterCarriageReturn;
  decoder.afterCarriageReturn = byte == '\r';
  switch (byte) {
    case kEscape:
      return decodeEscape(bytes, flushing, keys);
    case '\r':
      keys.push_back(ordinaryKey(13));
      return 1;
    case '\n':
      if (!afterCarriageReturn) keys.push_back(ordinaryKey(13));
      return 1;
    case 127:
    case 8:
      keys.push_back(ordinaryKey(8));
      return 1;
    case 3:
      keys.push_back(kInterruptKey);
      return 1;
    default:
      break;
  }
  if (byte < 0x80) {
    keys.push_back(ordinaryKey(byte));
    return 1;
  }
  return decodeTypedCharacter(bytes, flushing, keys);
}

void decodePending(KeyDecoder& decoder, bool flushing, std::deque<Text>& keys) {
  std::size_t start = 0;
  while (start < decoder.pending.size()) {
    const bool carriageReturnBefore = decoder.afterCarriageReturn;
    const std::size_t used =
        decodeOne(decoder, std::string_view(decoder.pending).substr(start), flushing, keys);
    if (used == kIncomplete) {
      decoder.afterCarriageReturn = carriageReturnBefore;
      break;
    }
    start += used;
  }
  decoder.pending.erase(0, start);
}

}  // namespace

void decodeKeyBytes(KeyDecoder& decoder, std::string_view bytes, std::deque<Text>& keys) {
  decoder.pending.append(bytes);
  decodePending(decoder, false, keys);
}

bool hasPendingBytes(const KeyDecoder& decoder) { return !decoder.pending.empty(); }

void flushPendingKeys(KeyDecoder& decoder, std::deque<Text>& keys) {
  decodePending(decoder, true, keys);
}

}  // namespace dalmoret

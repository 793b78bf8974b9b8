// SPDX-License-Identifier: MIT
#include "hosts/headless/key_script.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "hosts/common/key_names.hpp"
#include "runtime/printable.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {
namespace {

// Unwinds the reading of one braced item to the parser, which turns it into
// the refusal.
struct KeyScriptFault {
  // Already translated, but without a position: the parser adds that in refuse.
  std::string message;
};

// The casts matter: tolower is undefined for negative values other than EOF, which a plain char
// above 127 may be.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t index = 0; index < a.size(); ++index) {
    if (std::tolower(static_cast<unsigned char>(a[index])) !=
        std::tolower(static_cast<unsigned char>(b[index]))) {
      return false;
    }
  }
  return true;
}

// Continuation bytes have the form 10xxxxxx: 0xA9 & 0xC0 is 0x80, while the lead byte 0xC3 gives
// 0xC0.
bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u; }

std::string faultAt(std::int64_t position, const std::string& fault) {
  return translate("key script, character {1}: {2}", {std::to_string(position), fault});
}

ScriptItem keyItem(Text key) { return {ScriptItemKind::key, std::move(key), {}, 0}; }

// Accepts only names that stand for a file directly in the shot directory, because pollKey joins
// the name to the directory and ".png" as it is. A fault is thrown for takeWithinBraces to catch.
ScriptItem shotItem(std::string_view name) {
  if (name.empty()) throw KeyScriptFault{translate("{shot NAME} needs a name")};
  const std::string quoted = "\"" + printableText(name) + "\"";
  for (const char character : name) {
    const auto byte = static_cast<unsigned char>(character);
    if (character == '/' || character == '\\' || byte < 32 || byte == 127) {
      throw KeyScriptFault{translate("shot name {1} must be a plain file name", {quoted})};
    }
  }
  // Refused anywhere in the name, so "a..b" fails as well.
  if (name.find("..") != std::string_view::npos) {
    throw KeyScriptFault{translate("shot name {1} must not contain \"..\"", {quoted})};
  }
  if (name.size() > kMaxShotNameBytes) {
    throw KeyScriptFault{
        translate("shot name longer than {1} bytes", {std::to_string(kMaxShotNameBytes)})};
  }
  // runHeadless writes the last screen under this name and would replace the shot.
  if (name == kEndShotName) {
    throw KeyScriptFault{
        translate("shot name {1} is kept for the last screen, {2}.png", {quoted, kEndShotName})};
  }
  return {ScriptItemKind::shot, {}, std::string(name), 0};
}

ScriptItem idleItem(std::string_view count) {
  if (count.empty()) throw KeyScriptFault{translate("{idle N} needs a number of polls")};
  const std::string item = "{idle " + printableText(count) + "}";
  std::int64_t polls = 0;
  for (const char character : count) {
    if (character < '0' || character > '9') {
      throw KeyScriptFault{translate("{1}: not a whole number of polls", {item})};
    }
    polls = polls * 10 + (character - '0');
    // Tested after each digit, so a long row of digits cannot overflow: with the limit of 1000000
    // that the help names, polls is at most 10000009 here.
    if (polls > kMaxIdlePolls) {
      throw KeyScriptFault{
          translate("{1}: more than {2} polls", {item, std::to_string(kMaxIdlePolls)})};
    }
  }
  return {ScriptItemKind::idle, {}, {}, polls};
}

// The item of the text between a pair of braces.
ScriptItem namedItem(std::string_view inside) {
  // A blank parts a command from its argument. Without one, {shot} is looked up as a key and
  // refused as unknown, while {shot } reaches shotItem and is told that a name is missing. Other
  // words with a blank fall through to the key names whole, so {Up } matches nothing.
  const std::size_t blank = inside.find(' ');
  if (blank != std::string_view::npos) {
    const std::string_view word = inside.substr(0, blank);
    // Still begins with the blank. The loops strip both ends but keep inner blanks, so a shot name
    // may consist of several words.
    std::string_view argument = inside.substr(blank);
    while (!argument.empty() && argument.front() == ' ') argument.remove_prefix(1);
    while (!argument.empty() && argument.back() == ' ') argument.remove_suffix(1);
    if (sameIgnoringCase(word, "shot")) return shotItem(argument);
    if (sameIgnoringCase(word, "idle")) return idleItem(argument);
  }
  for (const KeyName& key : kKeyNames) {
    if (sameIgnoringCase(inside, key.scriptName)) return keyItem(key.key.text());
  }
  throw KeyScriptFault{translate("unknown key name {1}", {"{" + printableText(inside) + "}"})};
}

const char* const kNeverClosed = translatable("'{' is never closed");
const char* const kNotAKey = translatable("not a key (a control character or broken UTF-8)");

}  // namespace

// Keeps the refusal as well as returning it, so that later calls of take and finish repeat the
// first fault instead of parsing on from a broken state.
Result<std::optional<ScriptItem>> KeyScriptParser::refuse(const std::string& fault,
                                                          std::int64_t at) {
  refusal = Refusal{faultAt(at, fault)};
  return *refusal;
}

// Moves the parser on by one byte. The result is an item when this byte completes one, an empty
// optional when it does not, or a refusal. What is unfinished stays in the parser between calls,
// so the script may arrive in pieces cut at any byte.
Result<std::optional<ScriptItem>> KeyScriptParser::take(char byte) {
  if (refusal) return *refusal;
  // The number of the character that starts with this byte. Continuation bytes do not advance the
  // count, so faults are placed by character and not by byte.
  const std::int64_t here = position;
  if (!isContinuationByte(byte)) ++position;
  switch (within) {
    case Within::braces:
    case Within::openingBraces:
      return takeWithinBraces(byte);
    case Within::utf8Letter:
      return takeUtf8Byte(byte);
    case Within::nothing:
      break;
  }
  const auto code = static_cast<unsigned char>(byte);
  // Line breaks only lay out the script; the Enter key has to be written {Enter}.
  if (byte == '\n' || byte == '\r') return std::optional<ScriptItem>();
  if (byte == '{') {
    within = Within::braces;
    itemPosition = here;
    pending.clear();
    return std::optional<ScriptItem>();
  }
  if (code >= 32 && code <= 126) return std::optional(keyItem(Text(1, byte)));
  // Printable ASCII never comes here: what is left below 0x80 are control
  // characters.
  if (code < 0x80) return refuse(translate(kNotAKey), here);
  // The first byte takes the same path as the later ones, so decodeUtf8 sees the letter from its
  // start.
  within = Within::utf8Letter;
  itemPosition = here;
  pending.clear();
  return takeUtf8Byte(byte);
}

// Gathers the text up to the closing brace and has namedItem read it. Faults are placed at the
// opening brace, not at the byte where they came to light.
Result<std::optional<ScriptItem>> KeyScriptParser::takeWithinBraces(char byte) {
  if (within == Within::openingBraces) {
    // "{{}" is the key "{"; "{{" followed by anything else never closes.
    if (byte != '}') return refuse(translate(kNeverClosed), itemPosition);
    within = Within::nothing;
    return std::optional(keyItem("{"));
  }
  // Only directly after the opening brace can a second one be a key; in "{a{" it is refused below.
  if (byte == '{' && pending.empty()) {
    within = Within::openingBraces;
    return std::optional<ScriptItem>();
  }
  if (byte == '{' || byte == '\r' || byte == '\n')
    return refuse(translate(kNeverClosed), itemPosition);
  if (byte != '}') {
    // Bounds what a forgotten '}' can gather. The closing brace is handled elsewhere, so a text of
    // exactly kMaxBracedBytes bytes still passes.
    if (pending.size() == kMaxBracedBytes) {
      return refuse(translate("no '}' within {1} bytes", {std::to_string(kMaxBracedBytes)}),
                    itemPosition);
    }
    pending.push_back(byte);
    return std::optional<ScriptItem>();
  }
  // Set before the item is read, so the next byte starts afresh. Empty braces get this far too and
  // are refused as an unknown key name.
  within = Within::nothing;
  try {
    return std::optional(namedItem(pending));
  } catch (const KeyScriptFault& fault) {
    return refuse(fault.message, itemPosition);
  }
}

// Decodes all bytes gathered so far after each new one. For "é", 0xC3 alone is truncated and
// waits; with 0xA9 it becomes U+00E9, which is code 130 in code page 437.
Result<std::optional<ScriptItem>> KeyScriptParser::takeUtf8Byte(char byte) {
  pending.push_back(byte);
  const Utf8Decoded decoded = decodeUtf8(pending);
  if (decoded.status == Utf8Status::truncated) return std::optional<ScriptItem>();
  if (decoded.status == Utf8Status::malformed) return refuse(translate(kNotAKey), itemPosition);
  within = Within::nothing;
  const int code = codeOfUnicode(decoded.character);
  if (code < 0)
    return refuse(
        translate("{1} is not a code page 437 character", {"\"" + printableText(pending) + "\""}),
        itemPosition);
  return std::optional(keyItem(Text(1, static_cast<char>(static_cast<unsigned char>(code)))));
}

// To be called after the last byte: only the end of the script shows that an open brace or a
// half-read letter will not be completed.
std::optional<Refusal> KeyScriptParser::finish() const {
  if (refusal) return refusal;
  switch (within) {
    case Within::braces:
    case Within::openingBraces:
      return Refusal{faultAt(itemPosition, translate(kNeverClosed))};
    case Within::utf8Letter:
      return Refusal{faultAt(itemPosition, translate(kNotAKey))};
    case Within::nothing:
      break;
  }
  return std::nullopt;
}

// The first fault discards the items read before it; a script is returned whole or not at all.
Result<std::vector<ScriptItem>> parseKeyScript(std::string_view script) {
  std::vector<ScriptItem> items;
  KeyScriptParser parser;
  for (const char byte : script) {
    Result<std::optional<ScriptItem>> taken = parser.take(byte);
    if (!taken.ok()) return Refusal{taken.refusal()};
    if (taken.value()) items.push_back(*std::move(taken).value());
  }
  if (std::optional<Refusal> refusal = parser.finish()) return *refusal;
  return items;
}

KeyScriptSource::KeyScriptSource(std::string script) : text(std::move(script)) {}

// Leaves -1 behind, so that the descriptor has one owner and is closed once.
KeyScriptSource::KeyScriptSource(KeyScriptSource&& other) noexcept
    : text(std::move(other.text)),
      textOffset(other.textOffset),
      descriptor(std::exchange(other.descriptor, -1)),
      seekable(other.seekable) {}

KeyScriptSource& KeyScriptSource::operator=(KeyScriptSource&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far would leak if it were just replaced. The self-assignment test
    // above keeps this from closing the one to be kept.
    if (descriptor >= 0) ::close(descriptor);
    text = std::move(other.text);
    textOffset = other.textOffset;
    descriptor = std::exchange(other.descriptor, -1);
    seekable = other.seekable;
  }
  return *this;
}

KeyScriptSource::~KeyScriptSource() {
  if (descriptor >= 0) ::close(descriptor);
}

// `opened` owns the descriptor as soon as it is set, so every early return after that closes it
// through the destructor. The errno in a returned error is read before that close can change it.
Result<KeyScriptSource> KeyScriptSource::open(const std::string& path) {
  // c_str() would be cut at the embedded zero and name another path.
  if (path.find('\0') != std::string::npos) return SystemError{EINVAL};
  // Non-blocking, so that a device or a pipe nobody writes to cannot stall
  // the opening. A plain file is then read blocking; a pipe stays
  // non-blocking and each read waits in poll (see read).
  KeyScriptSource opened;
  opened.descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (opened.descriptor < 0) return SystemError{errno};
  struct stat status {};
  if (::fstat(opened.descriptor, &status) != 0) return SystemError{errno};
  if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    return Refusal{S_ISDIR(status.st_mode) ? translatable("a directory")
                                           : translatable("neither a plain file nor a pipe")};
  }
  opened.seekable = S_ISREG(status.st_mode);
  if (opened.seekable) {
    const int flags = ::fcntl(opened.descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(opened.descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      return SystemError{errno};
    }
  }
  return opened;
}

// Reads from the text when there is no descriptor, else from the file or pipe. A count of 0 marks
// the end of the script, so the capacity must not be 0.
Result<std::size_t> KeyScriptSource::read(char* buffer, std::size_t capacity) {
  if (descriptor < 0) {
    const std::size_t count = std::min(capacity, text.size() - textOffset);
    std::memcpy(buffer, text.data() + textOffset, count);
    textOffset += count;
    return count;
  }
  for (;;) {
    if (!seekable) {
      // A read of a named pipe that no writer has opened yet would find its
      // end at once. Poll waits instead: for a writer and its bytes, or for
      // the last writer to close (the end). Signals end the wait as they end
      // the program.
      pollfd ready{descriptor, POLLIN, 0};
      if (::poll(&ready, 1, -1) < 0) {
        if (errno == EINTR) continue;
        return SystemError{errno};
      }
    }
    const ssize_t count = ::read(descriptor, buffer, capacity);
    if (count >= 0) return static_cast<std::size_t>(count);
    // Either error sends the loop round again; for a pipe that means another wait in poll, not a
    // busy loop.
    if (errno != EINTR && errno != EAGAIN) return SystemError{errno};
  }
}

bool KeyScriptSource::rewind() {
  if (descriptor < 0) {
    textOffset = 0;
    return true;
  }
  return seekable && ::lseek(descriptor, 0, SEEK_SET) == 0;
}

KeyScriptReader::KeyScriptReader(KeyScriptSource script)
    : source(std::move(script)), buffer(kBufferSize) {}

// Feeds buffered bytes to the parser until one completes an item, and refills the buffer when it
// runs dry. Bytes behind that item wait for the next call. An empty optional means that the script
// ended properly.
Result<std::optional<ScriptItem>> KeyScriptReader::next() {
  for (;;) {
    while (bufferStart < bufferEnd) {
      Result<std::optional<ScriptItem>> taken = parser.take(buffer[bufferStart++]);
      if (!taken.ok() || taken.value()) return taken;
    }
    if (ended) break;
    const Result<std::size_t> read = source.read(buffer.data(), buffer.size());
    // Passed on as a system error, so that callers can tell a failed read from a fault in the
    // script.
    if (!read.ok()) return SystemError{read.errorNumber()};
    bufferStart = 0;
    bufferEnd = read.value();
    ended = read.value() == 0;
  }
  if (std::optional<Refusal> refusal = parser.finish()) return *refusal;
  return std::optional<ScriptItem>();
}

// Reads the whole script for its faults and drops the items. runHeadless asks canRewind first,
// since a pipe would be used up by this.
Result<Done> KeyScriptReader::check() {
  for (;;) {
    Result<std::optional<ScriptItem>> read = next();
    if (!read.ok()) {
      if (read.systemFailed()) return SystemError{read.errorNumber()};
      return Refusal{read.refusal()};
    }
    if (!read.value()) break;
  }
  if (!source.rewind()) return SystemError{errno};
  // The parser, the buffer and the end mark go back together with the source; with `ended` left
  // set, next would report an empty script.
  parser = KeyScriptParser();
  bufferStart = bufferEnd = 0;
  ended = false;
  return Done{};
}

}  // namespace dalmoret

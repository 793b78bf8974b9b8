// SPDX-License-Identifier: MIT
#pragma once

// Key scripts of the headless host. Every character is one key: bytes 32-126
// as themselves, UTF-8 letters of code page 437 (such as "ñ") as their code.
// Line breaks are layout and ignored, so a script file may span lines. Braced
// names give the other keys and two actions:
//   {Enter} {Backspace} {Esc} {Tab} {Space} {{}     codes 13 8 27 9 32 and "{"
//   {F1}-{F10} {Home} {Up} {PgUp} {Left} {Right} {End} {Down} {PgDn} {Ins}
//   {Del}                                           code 0 and the scan code
//   {shot NAME}   write the screen as NAME.png; that poll sees no key
//   {idle N}      the next N polls see no key, N at most 1000000
// Names are matched ignoring case. A script is read as a stream: however long
// it is, only the item being read is kept.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/result.hpp"
#include "runtime/text.hpp"

namespace dalmoret {

enum class ScriptItemKind { key, shot, idle };

struct ScriptItem {
  ScriptItemKind kind;
  Text key;                    // kind key: the key text pollKey returns
  std::string shotName;        // kind shot: file name without ".png"
  std::int64_t idlePolls = 0;  // kind idle
  bool operator==(const ScriptItem&) const = default;
};

// The largest N of {idle N}: about a tenth of a second of headless polls.
constexpr std::int64_t kMaxIdlePolls = 1'000'000;

// The most bytes between a pair of braces, and the longest shot name (with
// ".png" it must still be a file name).
constexpr std::size_t kMaxBracedBytes = 300;
constexpr std::size_t kMaxShotNameBytes = 251;

// The name of the shot of the last screen; no {shot NAME} may take it.
constexpr std::string_view kEndShotName = "end";

// Reads a script one byte at a time. Refusals name the character position
// (from 1) and the fault; after a refusal the parser takes nothing more.
class KeyScriptParser {
 public:
  // Takes the next byte of the script: the item it completes, if any.
  Result<std::optional<ScriptItem>> take(char byte);
  // The end of the script: a refusal when it cuts an item short.
  std::optional<Refusal> finish() const;

 private:
  enum class Within { nothing, braces, openingBraces, utf8Letter };

  Result<std::optional<ScriptItem>> takeWithinBraces(char byte);
  Result<std::optional<ScriptItem>> takeUtf8Byte(char byte);
  Result<std::optional<ScriptItem>> refuse(const std::string& fault, std::int64_t at);

  Within within = Within::nothing;
  std::int64_t position = 1;      // of the next byte
  std::int64_t itemPosition = 0;  // where the unfinished item started
  std::string pending;            // its bytes so far (braced text or a UTF-8 letter)
  std::optional<Refusal> refusal;
};

// The items of a whole script held in memory, or the refusal of its first fault.
Result<std::vector<ScriptItem>> parseKeyScript(std::string_view script);

// Where a script's bytes come from: a text in memory (--keys) or an open
// plain file or pipe (--keys-file).
class KeyScriptSource {
 public:
  explicit KeyScriptSource(std::string text);
  KeyScriptSource(KeyScriptSource&& other) noexcept;
  KeyScriptSource& operator=(KeyScriptSource&& other) noexcept;
  KeyScriptSource(const KeyScriptSource&) = delete;
  KeyScriptSource& operator=(const KeyScriptSource&) = delete;
  ~KeyScriptSource();

  // Opens `path`, which must name a plain file or a pipe. Anything else (a
  // directory, a device, a socket) is refused without being read; the
  // refusal says what it is ("a directory").
  static Result<KeyScriptSource> open(const std::string& path);

  // The number of bytes read, 0 at the end of the script. Waits for bytes as
  // a pipe's reader does; a named pipe that no writer has opened yet is
  // waited on until one does, and ends when its last writer closes it.
  Result<std::size_t> read(char* buffer, std::size_t capacity);

  // Whether the script can be read a second time from its start (a text or a
  // plain file, not a pipe), and going back there.
  bool canRewind() const { return descriptor < 0 || seekable; }
  bool rewind();

 private:
  KeyScriptSource() = default;

  std::string text;
  std::size_t textOffset = 0;
  int descriptor = -1;
  bool seekable = false;
};

// A script's items, read from its source as they are needed.
class KeyScriptReader {
 public:
  explicit KeyScriptReader(KeyScriptSource source);

  // The next item, or none at the end of the script; a refusal for a fault
  // of the script, a system error when it cannot be read.
  Result<std::optional<ScriptItem>> next();

  // Reads the whole script once, without keeping it, and goes back to its
  // start: the first fault or read failure, if any. Only for a source that
  // canRewind().
  Result<Done> check();

  bool canRewind() const { return source.canRewind(); }

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  KeyScriptSource source;
  KeyScriptParser parser;
  std::vector<char> buffer;
  std::size_t bufferStart = 0;
  std::size_t bufferEnd = 0;
  bool ended = false;
};

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#pragma once

// The headless host's key script as it is read: from a text in memory, a
// plain file or a pipe, its items parsed as they are needed.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "keys/key_script.hpp"
#include "runtime/result.hpp"

namespace dalmoret {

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
  Result<Done> rewind();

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

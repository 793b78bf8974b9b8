// SPDX-License-Identifier: MIT
#include "hosts/headless/key_script_reader.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "runtime/translation.hpp"

namespace dalmoret {

KeyScriptSource::KeyScriptSource(std::string script) : text(std::move(script)) {}

KeyScriptSource::KeyScriptSource(KeyScriptSource&& other) noexcept
    : text(std::move(other.text)),
      textOffset(other.textOffset),
      descriptor(std::exchange(other.descriptor, -1)),
      seekable(other.seekable) {}

KeyScriptSource& KeyScriptSource::operator=(KeyScriptSource&& other) noexcept {
  if (this != &other) {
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

Result<KeyScriptSource> KeyScriptSource::open(const std::string& path) {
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
    if (errno != EINTR && errno != EAGAIN) return SystemError{errno};
  }
}

Result<Done> KeyScriptSource::rewind() {
  if (descriptor < 0) {
    textOffset = 0;
    return Done{};
  }
  if (!seekable) return SystemError{ESPIPE};
  if (::lseek(descriptor, 0, SEEK_SET) != 0) return SystemError{errno};
  return Done{};
}

KeyScriptReader::KeyScriptReader(KeyScriptSource script)
    : source(std::move(script)), buffer(kBufferSize) {}

Result<std::optional<ScriptItem>> KeyScriptReader::next() {
  for (;;) {
    while (bufferStart < bufferEnd) {
      Result<std::optional<ScriptItem>> taken = parser.take(buffer[bufferStart++]);
      if (!taken.ok() || taken.value()) return taken;
    }
    if (ended) break;
    const Result<std::size_t> read = source.read(buffer.data(), buffer.size());
    DALMORET_RETURN_IF_FAILED(read);
    bufferStart = 0;
    bufferEnd = read.value();
    ended = read.value() == 0;
  }
  const Result<Done> finished = parser.finish();
  DALMORET_RETURN_IF_FAILED(finished);
  return std::optional<ScriptItem>();
}

Result<Done> KeyScriptReader::check() {
  for (;;) {
    Result<std::optional<ScriptItem>> read = next();
    DALMORET_RETURN_IF_FAILED(read);
    if (!read.value()) break;
  }
  const Result<Done> rewound = source.rewind();
  DALMORET_RETURN_IF_FAILED(rewound);
  parser = KeyScriptParser();
  bufferStart = bufferEnd = 0;
  ended = false;
  return Done{};
}

}  // namespace dalmoret

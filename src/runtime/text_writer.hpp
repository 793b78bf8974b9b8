// SPDX-License-Identifier: MIT
#pragma once

// Where every writer of the program's texts writes: a position in a room of
// known size, and the end of that room. A writer takes one by value and
// returns it moved past what it wrote, so the position travels in registers
// from writer to writer; before it writes it reserves the most it may write.
// Builds with DALMORET_CHECK_TEXT_ROOM (the working, sanitizer and fuzz
// builds) stop the program, naming the shortfall, where a reservation passes
// the end of the room; the others trust the room their caller sized.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace dalmoret {

class [[nodiscard]] TextWriter {
 public:
  TextWriter(char* begin, char* end) : at(begin), limit(end) {}
  TextWriter(char* begin, std::size_t room) : at(begin), limit(begin + room) {}

  char* position() const { return at; }
  std::size_t roomLeft() const { return static_cast<std::size_t>(limit - at); }

  // The place of the next `count` bytes, for a writer that fills them
  // itself and then moves on with advance or advanceTo.
  char* reserve(std::size_t count) const {
    checkRoom(count);
    return at;
  }
  void advance(std::size_t count) {
    checkRoom(count);
    at += count;
  }
  // Moves on to `end`, the end of what was written in reserved room.
  void advanceTo(char* end) { advance(static_cast<std::size_t>(end - at)); }

  void put(char character) {
    checkRoom(1);
    *at++ = character;
  }
  void put(std::string_view text) {
    checkRoom(text.size());
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    at += text.size();
  }
  void putRepeated(char character, std::size_t count) {
    checkRoom(count);
    std::memset(at, character, count);
    at += count;
  }
  // The first `length` characters of a text held in a word, its first
  // character in the lowest byte: all eight bytes are stored in one write,
  // so eight bytes of room are needed whatever the length.
  void putWordText(std::uint64_t text, std::size_t length) {
    storeWordAt(0, text);
    at += length;
  }
  // A word's eight bytes `offset` bytes on, the position left where it is:
  // for a writer that builds its text in words within its reserved room.
  void storeWordAt(std::size_t offset, std::uint64_t word) const {
    checkRoom(offset + sizeof word);
    std::memcpy(at + offset, &word, sizeof word);
  }

 private:
  void checkRoom([[maybe_unused]] std::size_t count) const {
#if defined(DALMORET_CHECK_TEXT_ROOM)
    if (count > roomLeft()) roomExceeded(count);
#endif
  }
  [[noreturn]] void roomExceeded(std::size_t count) const;

  char* at;
  char* limit;
};

// Lets `write` (TextWriter -> TextWriter) write at most `room` bytes at the
// end of `text`.
template <typename Write>
void appendWritten(std::string& text, std::size_t room, Write write) {
  const std::size_t start = text.size();
  text.resize(start + room);
  char* const begin = text.data();
  const TextWriter written = write(TextWriter(begin + start, room));
  text.resize(static_cast<std::size_t>(written.position() - begin));
}

}  // namespace dalmoret

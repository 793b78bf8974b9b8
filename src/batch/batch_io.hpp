// SPDX-License-Identifier: MIT
#pragma once

// The batch calculator's input and output: file descriptors read and written
// in large blocks, every failure reported as the system's error number, and
// the buffer its results are assembled in.

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/result.hpp"
#include "runtime/text_writer.hpp"

namespace dalmoret {

// A short piece of output, at most kRoom bytes, kept in a fixed array so that
// appending it is one copy of a fixed size.
class ShortPiece {
 public:
  static constexpr std::size_t kRoom = 32;

  ShortPiece() = default;
  // Longer text is a mistake of the program; it raises std::length_error.
  explicit ShortPiece(std::string_view text);

  const char* data() const { return bytes.data(); }
  std::size_t size() const { return length; }

 private:
  std::array<char, kRoom> bytes{};
  std::size_t length = 0;
};

// An allocator that leaves the bytes of a growing buffer as they come: a
// block's buffer is reserved at once for all it may grow to, and setting it
// to zeros would touch every page before anything is written.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  explicit UnsetAllocator(const UnsetAllocator<U>& /*other*/) {}
  template <typename U>
  void construct(U* place) {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
  }
};

// A growing byte buffer. Appending copies straight into it; it keeps its
// memory when cleared, so a reused buffer stops allocating.
class OutputBuffer {
 public:
  void append(const char* bytes, std::size_t count) {
    if (count == 0) return;  // an empty text may have no bytes at all
    if (count > storage.size() - used) grow(count);
    std::memcpy(storage.data() + used, bytes, count);
    used += count;
  }
  void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }
  void append(const ShortPiece& piece) {
    if (ShortPiece::kRoom > storage.size() - used) grow(ShortPiece::kRoom);
    // The whole array: past the piece's end it lands in the spare room.
    std::memcpy(storage.data() + used, piece.data(), ShortPiece::kRoom);
    used += piece.size();
  }
  void append(char character) {
    if (used == storage.size()) grow(1);
    storage[used++] = character;
  }

  // Lets `write` (TextWriter -> TextWriter) put at most `most` bytes at the
  // end.
  template <typename Write>
  void appendWith(std::size_t most, Write write) {
    if (most > storage.size() - used) grow(most);
    char* const start = storage.data() + used;
    const TextWriter written = write(TextWriter(start, most));
    used += static_cast<std::size_t>(written.position() - start);
  }

  std::string_view view() const { return {storage.data(), used}; }
  std::size_t size() const { return used; }
  void clear() { used = 0; }

  // The bytes it holds before it must grow; growing to hold `count` bytes
  // now (std::bad_alloc when it cannot); giving all its memory back.
  std::size_t capacity() const { return storage.size(); }
  void reserve(std::size_t count) {
    if (count > storage.size()) storage.resize(count);
  }
  void release() {
    std::vector<char, UnsetAllocator<char>>().swap(storage);
    used = 0;
  }

 private:
  void grow(std::size_t count);

  std::vector<char, UnsetAllocator<char>> storage;
  std::size_t used = 0;
};

// Writes all of `bytes`, through partial and interrupted writes, waiting
// while a non-blocking descriptor is full. Fails with the error of the first
// write that failed.
Result<Done> writeAll(int descriptor, std::string_view bytes);

// Where `descriptor` is a pipe, asks for the largest pipe buffer the system
// allows a user (pipe-max-size, at most 4 MiB), so that a reader taking its
// time does not stop the batch every 64 kB and computing and moving the
// bytes overlap. Anything else, or a refusal, keeps the descriptor as it is.
void enlargePipe(int descriptor);

// Reads what is there, up to `capacity` bytes, waiting for at least one byte
// or the end of the input; retries an interrupted read and waits on a
// non-blocking descriptor. The count of bytes read, 0 at the end of the
// input.
Result<std::size_t> readSome(int descriptor, char* buffer, std::size_t capacity);

// False when a read would have to wait for the input to arrive (a terminal or
// a slow pipe); true when data, the end of the input or an error is there.
bool inputReady(int descriptor);

// Whether the descriptor is a terminal a user types at.
bool isTerminal(int descriptor);

// The processors this program may run on.
int availableProcessors();

}  // namespace dalmoret

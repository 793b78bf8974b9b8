// SPDX-License-Identifier: MIT
#pragma once

// Sequential reading of a picture file: the file opened with its failures
// turned into run-time errors, and the numbers read one item at a time.

#include <array>
#include <string_view>

#include "host/file_access.hpp"
#include "runtime/run_error.hpp"
#include "runtime/text.hpp"

namespace dalmoret {

// The run-time error a file outcome gives: 53 for a missing file, 76 for a
// missing directory, 70 for a locked file, 64 for a bad name, 7 without
// memory, 71/72/57 for device failures, 75 for any other refusal (a
// directory, a device or pipe, no permission).
ErrorNumber errorOfFileStatus(FileStatus status);

// Opens `fileName` (relative to the working directory) for reading; a failure
// raises its run-time error.
ReadableFile openPictureFile(const Text& fileName);

// Reads the numbers of a picture file one item at a time, from an open file or
// from text in memory. The text ends at its physical end or at the first
// Ctrl-Z; nothing after that is read.
class PictureNumberReader {
 public:
  // Reads from `file`, which must stay open while the reader is used.
  explicit PictureNumberReader(ReadableFile& file);
  // Reads from `content`, which must outlive the reader.
  explicit PictureNumberReader(std::string_view content);

  // The next item as a single. Raises 62 when the end comes before anything
  // but blanks, 6 for a number beyond the single range, 57 when reading fails.
  float readNumber();

  // True when no character remains. Looks at the next character only and
  // uses nothing up.
  bool atEnd();

 private:
  static constexpr int kEnd = -1;
  static constexpr int kCtrlZ = 26;
  static constexpr int kBufferSize = 4096;

  // The next character (0-255), or kEnd. Inline for the common case of a
  // character in the window; refills it otherwise.
  int peek() {
    if (position_ == window_.size() && !refill()) return kEnd;
    const int character = static_cast<unsigned char>(window_[position_]);
    if (character != kCtrlZ) return character;
    ended_ = true;
    window_ = {};
    position_ = 0;
    return kEnd;
  }
  // Uses up the character peek() gave.
  void advance() {
    if (position_ < window_.size()) ++position_;
  }
  // Fills the window with what follows; false at the end.
  bool refill();

  ReadableFile* file_ = nullptr;
  std::string_view window_;
  std::size_t position_ = 0;
  bool ended_ = false;
  std::array<char, kBufferSize> buffer_{};
};

// The store of a picture: positions 0 to 500, position 0 never filled.
constexpr int kPictureLastPosition = 500;
using PictureStore = std::array<float, kPictureLastPosition + 1>;

// Fills positions 1, 2, ... of `store` (all 0 beforehand) with at most 500
// numbers and returns n, the position of the last value read, or 501 when more
// numbers follow the 500th (which are left unread).
int loadPictureValues(PictureNumberReader& reader, PictureStore& store);

}  // namespace dalmoret

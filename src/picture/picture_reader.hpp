#pragma once

// Sequential reading of a picture file: the file opened with its failures
// sorted into run-time errors, and the numbers read one item at a time.

#include <array>
#include <string_view>

#include "screen/text.hpp"

namespace dalmoret {

// Owns an open file descriptor and closes it when it goes, on every path.
class FileOwner {
 public:
  explicit FileOwner(int descriptor) noexcept : descriptor_(descriptor) {}
  FileOwner(FileOwner&& other) noexcept;
  FileOwner& operator=(FileOwner&& other) noexcept;
  FileOwner(const FileOwner&) = delete;
  FileOwner& operator=(const FileOwner&) = delete;
  ~FileOwner();

  int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

// Opens `fileName` (relative to the working directory) for reading. Raises 53
// when no such file exists in an existing directory, 76 when the directory
// that would hold it does not exist, 70 when another program holds it locked,
// 71/72/57 for device failures, 75 for any other refusal (a directory, a
// device or pipe, no permission).
FileOwner openPictureFile(const Text& fileName);

// The run-time error for an opening failure with errno value `error`.
int openFailureError(int error, const Text& fileName);

// The run-time error for a failing read with errno value `error`.
int readFailureError(int error);

// Reads the numbers of a picture file one item at a time, from an open file or
// from text in memory. The text ends at its physical end or at the first
// Ctrl-Z; nothing after that is read.
class PictureNumberReader {
 public:
  // Reads from `file`, which must stay open while the reader is used.
  explicit PictureNumberReader(const FileOwner& file);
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
  static constexpr int kBufferSize = 4096;

  int peek();
  void advance();

  int descriptor_ = -1;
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

// SPDX-License-Identifier: MIT
#include "picture/picture_reader.hpp"

#include "host/host.hpp"
#include "runtime/number_scanner.hpp"
#include "runtime/run_error.hpp"

namespace dalmoret {
ErrorNumber errorOfFileStatus(FileStatus status) {
  switch (status) {
    case FileStatus::notFound:
      return ErrorNumber::fileNotFound;
    case FileStatus::directoryMissing:
      return ErrorNumber::pathNotFound;
    case FileStatus::locked:
      return ErrorNumber::accessDenied;
    case FileStatus::badName:
      return ErrorNumber::badFileName;
    case FileStatus::outOfMemory:
      return ErrorNumber::outOfMemory;
    case FileStatus::noMedium:
      return ErrorNumber::diskNotReady;
    case FileStatus::wrongMedium:
      return ErrorNumber::diskMediaError;
    case FileStatus::deviceFault:
      return ErrorNumber::deviceIoError;
    case FileStatus::ok:  // not a failure; callers never ask
    case FileStatus::notPlainFile:
    case FileStatus::refused:
      break;
  }
  return ErrorNumber::pathAccessError;
}

ReadableFile openPictureFile(const Text& fileName) {
  ReadableFile file;
  const FileStatus status = file.open(fileName);
  if (status != FileStatus::ok) raiseError(errorOfFileStatus(status));
  return file;
}

PictureNumberReader::PictureNumberReader(ReadableFile& file) : file_(&file) {}

PictureNumberReader::PictureNumberReader(std::string_view content) : window_(content) {}

bool PictureNumberReader::refill() {
  while (!ended_ && position_ == window_.size()) {
    if (file_ == nullptr) {
      ended_ = true;
      break;
    }
    currentHost().checkForInterrupt();
    std::size_t count = 0;
    const FileStatus status = file_->read(buffer_.data(), buffer_.size(), count);
    if (status != FileStatus::ok) raiseError(errorOfFileStatus(status));
    if (count == 0) {
      ended_ = true;
      break;
    }
    window_ = std::string_view(buffer_.data(), count);
    position_ = 0;
  }
  return !ended_;
}

bool PictureNumberReader::atEnd() { return peek() == kEnd; }

float PictureNumberReader::readNumber() {
  while (peek() == ' ') advance();
  if (peek() == kEnd) raiseError(ErrorNumber::inputPastEnd);

  // The item runs to a comma, a blank, a carriage return or the end. A line
  // feed stays in it (the number reading ignores it), a carriage return right
  // after a line feed is dropped, and NULs are dropped as if absent. Only
  // what the item's value needs is kept of its text, however long it is.
  NumberTextScanner item;
  bool afterLineFeed = false;
  int character = peek();
  for (; character != kEnd; character = peek()) {
    if (character == ',' || character == ' ') break;
    if (character == '\r') {
      if (!afterLineFeed) break;
      afterLineFeed = false;
      advance();
      continue;
    }
    advance();
    if (character == 0) continue;
    afterLineFeed = character == '\n';
    item.take(static_cast<char>(character));
  }

  if (character == ',') {
    advance();
  } else {
    while (peek() == ' ') advance();
    if (peek() == ',') {
      advance();
    } else if (peek() == '\r') {
      advance();
      if (peek() == '\n') advance();
    }
  }
  return item.storedValue();
}

int loadPictureValues(PictureNumberReader& reader, PictureStore& store) {
  for (int position = 1; position <= kPictureLastPosition; ++position) {
    store[static_cast<std::size_t>(position)] = reader.readNumber();
    if (reader.atEnd()) return position;
  }
  return kPictureLastPosition + 1;
}

}  // namespace dalmoret

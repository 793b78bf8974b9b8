// SPDX-License-Identifier: MIT
#pragma once

// Reading a file by name through the operating system, wrapped once. Every
// operation says what happened as a FileStatus; the layer that reads decides
// what each outcome means to the program.

#include <cstddef>
#include <string>

namespace dalmoret {

enum class FileStatus {
  ok,
  notFound,          // no such file in an existing directory
  directoryMissing,  // the directory that would hold it does not exist
  notPlainFile,      // a directory, device, pipe or socket
  locked,            // another program holds it locked
  badName,           // a name the system cannot take (a code 0 in it)
  outOfMemory,       // the system had no memory for the request
  noMedium,          // the drive holds no medium
  wrongMedium,       // the medium cannot be read
  deviceFault,       // the device failed
  refused,           // any other refusal, such as no permission
};

// What opening a name with the system error `error` means. Looks at the file
// system to tell a missing file from a missing directory.
FileStatus statusOfOpenFailure(int error, const std::string& path);

// What a failed read with the system error `error` means.
FileStatus statusOfReadFailure(int error);

// A plain file open for sequential reading; closed when it goes, on every path.
class ReadableFile {
 public:
  ReadableFile() = default;
  ReadableFile(ReadableFile&& other) noexcept;
  ReadableFile& operator=(ReadableFile&& other) noexcept;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;
  ~ReadableFile();

  // Opens `path` (relative to the working directory). Only a plain file that
  // no other program holds locked is opened; a pipe of that name cannot
  // stall the opening.
  FileStatus open(const std::string& path);

  // Reads up to `capacity` bytes into `buffer` and sets `count` to the bytes
  // read, 0 at the end of the file (and after a failure); retries an
  // interrupted read.
  FileStatus read(char* buffer, std::size_t capacity, std::size_t& count);

  bool isOpen() const { return descriptor >= 0; }

 private:
  int descriptor = -1;
};

}  // namespace dalmoret

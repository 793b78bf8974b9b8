// SPDX-License-Identifier: MIT
#include "host/file_access.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

namespace dalmoret {
namespace {

constexpr int kMaxLinkHops = 40;

// "dir/sub/name" -> "dir/sub/"; a name without a directory -> "".
std::string directoryPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows the name's own symbolic links (not those of its directories, which
// stat follows) so a dangling link is judged by where it points.
std::string finalTarget(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) break;
    const std::string targetPath(target, static_cast<std::size_t>(length));
    path = targetPath.front() == '/' ? targetPath : directoryPart(path) + targetPath;
  }
  return path;
}

bool containingDirectoryExists(const std::string& path) {
  const std::string directory = directoryPart(finalTarget(path));
  const char* const name = directory.empty() ? "." : directory.c_str();
  struct stat status {};
  return ::stat(name, &status) == 0 && S_ISDIR(status.st_mode);
}

// Failures of the drive or medium, while opening or reading; ok when not one.
FileStatus deviceStatus(int error) {
  switch (error) {
    case ENOMEDIUM:
      return FileStatus::noMedium;
    case EMEDIUMTYPE:
      return FileStatus::wrongMedium;
    case EIO:
    case ENXIO:
    case ENODEV:
      return FileStatus::deviceFault;
    default:
      return FileStatus::ok;
  }
}

}  // namespace

FileStatus statusOfOpenFailure(int error, const std::string& path) {
  if (const FileStatus device = deviceStatus(error); device != FileStatus::ok) return device;
  switch (error) {
    case ENOENT:
      return containingDirectoryExists(path) ? FileStatus::notFound : FileStatus::directoryMissing;
    case ENOTDIR:
      return FileStatus::directoryMissing;
    case EWOULDBLOCK:
    case EBUSY:
    case ETXTBSY:
      return FileStatus::locked;
    case ENOMEM:
      return FileStatus::outOfMemory;
    default:
      return FileStatus::refused;
  }
}

FileStatus statusOfReadFailure(int error) {
  const FileStatus device = deviceStatus(error);
  return device != FileStatus::ok ? device : FileStatus::deviceFault;
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)) {}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
  if (this != &other) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = std::exchange(other.descriptor, -1);
  }
  return *this;
}

ReadableFile::~ReadableFile() {
  if (descriptor >= 0) ::close(descriptor);
}

FileStatus ReadableFile::open(const std::string& path) {
  *this = ReadableFile();
  // A name with a code 0 in it would open some other, shorter name.
  if (path.find('\0') != std::string::npos) return FileStatus::badName;
  // Non-blocking, so a pipe of that name cannot stall the opening; it is
  // refused below like every other file that is not a plain file.
  ReadableFile file;
  file.descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file.descriptor < 0) return statusOfOpenFailure(errno, path);
  struct stat status {};
  if (::fstat(file.descriptor, &status) != 0) return statusOfReadFailure(errno);
  if (!S_ISREG(status.st_mode)) return FileStatus::notPlainFile;
  if (::flock(file.descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return FileStatus::locked;
  }
  *this = std::move(file);
  return FileStatus::ok;
}

FileStatus ReadableFile::read(char* buffer, std::size_t capacity, std::size_t& count) {
  count = 0;
  for (;;) {
    const ssize_t bytesRead = ::read(descriptor, buffer, capacity);
    if (bytesRead >= 0) {
      count = static_cast<std::size_t>(bytesRead);
      return FileStatus::ok;
    }
    if (errno != EINTR) return statusOfReadFailure(errno);
  }
}

}  // namespace dalmoret

#include "picture/picture_reader.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "screen/number.hpp"
#include "screen/run_error.hpp"

namespace dalmoret {
namespace {

constexpr int kCtrlZ = 26;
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

bool containingDirectoryExists(const Text& fileName) {
  const std::string directory = directoryPart(finalTarget(fileName));
  const char* const path = directory.empty() ? "." : directory.c_str();
  struct stat status {};
  return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// Errors of the drive or medium, while opening or reading; 0 when not one.
int deviceError(int error) {
  switch (error) {
    case ENOMEDIUM:
      return 71;
    case EMEDIUMTYPE:
      return 72;
    case EIO:
    case ENXIO:
    case ENODEV:
      return 57;
    default:
      return 0;
  }
}

}  // namespace

FileOwner::FileOwner(FileOwner&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

FileOwner& FileOwner::operator=(FileOwner&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

FileOwner::~FileOwner() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

int openFailureError(int error, const Text& fileName) {
  if (const int device = deviceError(error); device != 0) return device;
  switch (error) {
    case ENOENT:
      return containingDirectoryExists(fileName) ? 53 : 76;
    case ENOTDIR:
      return 76;
    case EWOULDBLOCK:
    case EBUSY:
    case ETXTBSY:
      return 70;
    case ENOMEM:
      return 7;
    default:
      return 75;
  }
}

int readFailureError(int error) {
  const int device = deviceError(error);
  return device != 0 ? device : 57;
}

FileOwner openPictureFile(const Text& fileName) {
  // A name with a code 0 in it would open some other, shorter name.
  if (fileName.find('\0') != Text::npos) throw RunError{64};
  // Non-blocking, so a pipe of that name cannot stall the opening; it is
  // refused below like every other file that is not a plain file.
  FileOwner file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.descriptor() < 0) throw RunError{openFailureError(errno, fileName)};
  struct stat status {};
  if (::fstat(file.descriptor(), &status) != 0) throw RunError{readFailureError(errno)};
  if (!S_ISREG(status.st_mode)) throw RunError{75};
  if (::flock(file.descriptor(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    throw RunError{70};
  return file;
}

PictureNumberReader::PictureNumberReader(const FileOwner& file) : descriptor_(file.descriptor()) {}

PictureNumberReader::PictureNumberReader(std::string_view content) : window_(content) {}

int PictureNumberReader::peek() {
  while (!ended_ && position_ == window_.size()) {
    if (descriptor_ < 0) {
      ended_ = true;
      break;
    }
    const ssize_t count = ::read(descriptor_, buffer_.data(), buffer_.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      throw RunError{readFailureError(errno)};
    }
    if (count == 0) {
      ended_ = true;
      break;
    }
    window_ = std::string_view(buffer_.data(), static_cast<std::size_t>(count));
    position_ = 0;
  }
  if (ended_) return kEnd;
  const int character = static_cast<unsigned char>(window_[position_]);
  if (character == kCtrlZ) {
    ended_ = true;
    return kEnd;
  }
  return character;
}

void PictureNumberReader::advance() {
  if (peek() != kEnd) ++position_;
}

bool PictureNumberReader::atEnd() { return peek() == kEnd; }

float PictureNumberReader::readNumber() {
  while (peek() == ' ') advance();
  if (peek() == kEnd) throw RunError{62};

  // The item runs to a comma, a blank, a carriage return or the end. A line
  // feed stays in it (the number reading ignores it), a carriage return right
  // after a line feed is dropped, and NULs are dropped as if absent.
  Text item;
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
    item.push_back(static_cast<char>(character));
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
  return storeSingle(textValue(item));
}

int loadPictureValues(PictureNumberReader& reader, PictureStore& store) {
  for (int position = 1; position <= kPictureLastPosition; ++position) {
    store[static_cast<std::size_t>(position)] = reader.readNumber();
    if (reader.atEnd()) return position;
  }
  return kPictureLastPosition + 1;
}

}  // namespace dalmoret

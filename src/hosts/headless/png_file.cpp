// SPDX-License-Identifier: MIT
#include "hosts/headless/png_file.hpp"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "render/screen_export.hpp"
#include "runtime/printable.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {
namespace {

// Far beyond any screen; keeps a corrupt file from asking for gigabytes.
constexpr png_uint_32 kMaxReadPixels = 16u * 1024u * 1024u;

// The errno comes in as an argument, so the caller picks the value to report before a later call
// can change it.
std::string systemFailure(const std::string& path, int error) {
  return translate("cannot write {1}: {2}", {printableText(path), std::strerror(error)});
}

// A new file beside `path`, created for writing without following any link;
// its name goes to `temporaryPath`.
int createBeside(const std::string& path, std::string& temporaryPath) {
  // The slash stays in the directory part: "shots/a.png" gives "shots/", "/a.png" gives "/", and a
  // bare "a.png" gives "", which means the current directory.
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  // The count goes on across calls, so one process does not try the same name twice in a row; the
  // process id keeps two running processes apart.
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = directory + ".dalmoret-shot-" + std::to_string(::getpid()) + "-" +
                    std::to_string(serial++) + ".tmp";
    const int descriptor =
        ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try. Success and any other error go straight
    // back, with errno still telling the caller why.
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  // All hundred names were taken, so errno is EEXIST here and writeScreenPng reports that.
  return -1;
}

// Writes all of `bytes`, going on after an interrupted or short write.
bool writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    // After a short write only the rest is sent again: of 10 bytes with 4 written, the next round
    // offers the last 6.
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

enum class Access { reading, writing };

std::string failureText(Access access, const std::string& path, const png_image& image) {
  // libpng leaves its reason as text inside the image structure; when there is none, the sentence
  // still gets a second part.
  const std::string reason = image.message[0] != '\0' ? image.message : translate("unknown error");
  return access == Access::writing
             ? translate("cannot write {1}: {2}", {printableText(path), reason})
             : translate("cannot read {1}: {2}", {printableText(path), reason});
}

}  // namespace

Result<Done> writeRgbPng(const RgbImage& image, const std::string& path) {
  // The pixel array goes to libpng as plain bytes in PNG_FORMAT_RGB order, so padding in Rgb would
  // shift every colour after the first pixel.
  static_assert(sizeof(Rgb) == 3, "Rgb must be three packed bytes");
  if (image.widthPx <= 0 || image.heightPx <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.widthPx * image.heightPx)) {
    return Refusal{translate("cannot write {1}: the image has no pixels or a wrong size",
                             {printableText(path)})};
  }
  // libpng wants the structure zeroed, with the version set, before its first use.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.widthPx);
  png.height = static_cast<png_uint_32>(image.heightPx);
  png.format = PNG_FORMAT_RGB;
  // On failure libpng removes the file it had begun.
  const int written =
      png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr);
  const std::string failure = failureText(Access::writing, path, png);
  png_image_free(&png);
  if (written == 0) return Refusal{failure};
  return Done{};
}

Result<Done> writeScreenPng(const ScreenView& view, const std::string& path) {
  const std::string bytes = screenPng(view);
  // An empty result from the encoder is reported as lack of memory, before any file is made.
  if (bytes.empty()) return Refusal{systemFailure(path, ENOMEM)};

  std::string temporaryPath;
  const int descriptor = createBeside(path, temporaryPath);
  if (descriptor < 0) return Refusal{systemFailure(path, errno)};
  const bool written = writeAll(descriptor, bytes);
  // An empty `failure` means all is well so far; each later step runs or reports only while it is
  // empty, so the first error is the one the user sees.
  std::string failure = written ? "" : systemFailure(path, errno);
  // The descriptor is closed even after a failed write. A close can also bring a late write error,
  // so its result counts before the rename.
  if (::close(descriptor) != 0 && failure.empty()) failure = systemFailure(path, errno);
  // The rename comes last, when the bytes are complete; until then a file already at `path` keeps
  // its old content.
  if (failure.empty() && ::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    failure = systemFailure(path, errno);
  }
  if (!failure.empty()) {
    ::unlink(temporaryPath.c_str());
    return Refusal{failure};
  }
  return Done{};
}

Result<RgbImage> readRgbPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    const std::string failure = failureText(Access::reading, path, png);
    png_image_free(&png);
    return Refusal{failure};
  }
  // Only the header has been read, so a huge picture is refused before its pixels get memory. Zero
  // height is ruled out before the division, and dividing avoids a product that could overflow: at
  // height 4096 the widest picture accepted is 4096.
  if (png.width == 0 || png.height == 0 || png.width > kMaxReadPixels / png.height) {
    png_image_free(&png);
    return Refusal{translate("cannot read {1}: the image is too large", {printableText(path)})};
  }
  // Set between the two libpng calls, this asks the second one to convert whatever the file holds
  // into three bytes a pixel.
  png.format = PNG_FORMAT_RGB;
  RgbImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  image.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
  const png_color black{0, 0, 0};
  // The row stride of 0 means rows packed without gaps, which matches the size given to `pixels`
  // above.
  if (png_image_finish_read(&png, &black, image.pixels.data(), 0, nullptr) == 0) {
    const std::string failure = failureText(Access::reading, path, png);
    png_image_free(&png);
    return Refusal{failure};
  }
  png_image_free(&png);
  return image;
}

}  // namespace dalmoret

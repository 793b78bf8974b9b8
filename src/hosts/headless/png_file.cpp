// SPDX-License-Identifier: MIT
#include "hosts/headless/png_file.hpp"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "runtime/printable.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {
namespace {

// Far beyond any screen; keeps a corrupt file from asking for gigabytes.
constexpr png_uint_32 kMaxReadPixels = 16u * 1024u * 1024u;

// libpng reports errors through these; the message goes to the buffer the
// write was set up with, and nothing is printed.
constexpr std::size_t kFailureSize = 200;

// Does not return: the longjmp lands at the setjmp in encodePalettePng, which frees the structs.
// The error pointer is the `failure` buffer given to png_create_write_struct, so it must hold
// kFailureSize bytes; a longer message is cut to 199 characters.
void onPngError(png_structp png, png_const_charp message) {
  std::snprintf(static_cast<char*>(png_get_error_ptr(png)), kFailureSize, "%s", message);
  png_longjmp(png, 1);
}

// Without a handler of its own, libpng would print warnings to stderr. Encoding goes on after one.
void onPngWarning(png_structp, png_const_charp) {}

// Encodes rows of four pixels a byte (the first in the high bits). Holds only
// plain data, since libpng's error path jumps out of it past destructors.
bool encodePalettePng(std::FILE* file, const PaletteImage& image, const std::uint8_t* packed,
                      std::size_t rowBytes, char* failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, onPngError, onPngWarning);
  if (png == nullptr) {
    std::snprintf(failure, kFailureSize, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // setjmp first gives 0; an error in a later libpng call returns here with 1 and takes the
  // cleanup branch. A null `info` is tested again inside, so that libpng's own message is not
  // overwritten.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    if (info == nullptr) std::snprintf(failure, kFailureSize, "out of memory");
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.widthPx),
               static_cast<png_uint_32>(image.heightPx), 2, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[4];
  for (std::size_t index = 0; index < 4; ++index) {
    palette[index] = {image.colours[index].red, image.colours[index].green,
                      image.colours[index].blue};
  }
  // The palette must be set before png_write_info, which writes it out with the header.
  png_set_PLTE(png, info, palette, 4);
  png_write_info(png, info);
  for (int y = 0; y < image.heightPx; ++y) {
    png_write_row(png, packed + static_cast<std::size_t>(y) * rowBytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Reads errno, so call it before anything else can change that. It names the final path, not the
// temporary one.
std::string systemFailure(const std::string& path) {
  return translate("cannot write {1}: {2}", {printableText(path), std::strerror(errno)});
}

// A new file beside `path`, created for writing without following any link;
// its name goes to `temporaryPath`.
int createBeside(const std::string& path, std::string& temporaryPath) {
  // The directory keeps its slash: "shots/a.png" gives "shots/", and "a.png" gives "", the current
  // directory. Staying in one directory lets the later rename replace the target in one step.
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  // Keeps counting across calls, so names differ within a process; the process id tells processes
  // apart.
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = directory + ".dalmoret-shot-" + std::to_string(::getpid()) + "-" +
                    std::to_string(serial++) + ".tmp";
    const int descriptor =
        ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken is tried again. Any other error returns at once, with errno still
    // set for the caller's message.
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

enum class Access { reading, writing };

std::string failureText(Access access, const std::string& path, const png_image& image) {
  const std::string reason = image.message[0] != '\0' ? image.message : translate("unknown error");
  return access == Access::writing
             ? translate("cannot write {1}: {2}", {printableText(path), reason})
             : translate("cannot read {1}: {2}", {printableText(path), reason});
}

}  // namespace

void writeRgbPng(const RgbImage& image, const std::string& path) {
  // The pixel vector goes to libpng as plain bytes, three a pixel with no gaps between rows (row
  // stride 0).
  static_assert(sizeof(Rgb) == 3, "Rgb must be three packed bytes");
  if (image.widthPx <= 0 || image.heightPx <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.widthPx * image.heightPx)) {
    throw PngError(translate("cannot write {1}: the image has no pixels or a wrong size",
                             {printableText(path)}));
  }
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
  // The return value decides, not the message, since libpng stores warnings there too.
  if (written == 0) throw PngError(failure);
}

void writeScreenPng(const ScreenView& view, const std::string& path) {
  const PaletteImage image = paletteScreen(view);
  const auto rowBytes = static_cast<std::size_t>(image.widthPx / 4);
  std::vector<std::uint8_t> packed(rowBytes * static_cast<std::size_t>(image.heightPx), 0);
  for (std::size_t pixel = 0; pixel < image.indexes.size(); ++pixel) {
    // The first of four pixels gets shift 6, the last shift 0: indexes 1, 2, 3, 0 become 01101100,
    // or 0x6C. Bytes run on from row to row, which relies on a width divisible by 4.
    const auto shift = static_cast<unsigned>(6 - 2 * (pixel % 4));
    packed[pixel / 4] =
        static_cast<std::uint8_t>(packed[pixel / 4] | image.indexes[pixel] << shift);
  }

  std::string temporaryPath;
  const int descriptor = createBeside(path, temporaryPath);
  if (descriptor < 0) throw PngError(systemFailure(path));
  std::FILE* file = ::fdopen(descriptor, "wb");
  if (file == nullptr) {
    // The text is made before close and unlink, which may change errno. Without a stream the
    // descriptor must still be closed by hand.
    const std::string failure = systemFailure(path);
    ::close(descriptor);
    ::unlink(temporaryPath.c_str());
    throw PngError(failure);
  }
  char encodingFailure[kFailureSize] = "";
  const bool encoded = encodePalettePng(file, image, packed.data(), rowBytes, encodingFailure);
  std::string failure;
  if (!encoded) {
    failure = translate("cannot write {1}: {2}", {printableText(path), encodingFailure});
  }
  // fclose runs even after a failed encoding and also closes the descriptor. It flushes buffered
  // bytes, so a full disk may show only here; an earlier encoding message is kept.
  if (std::fclose(file) != 0 && failure.empty()) failure = systemFailure(path);
  // Renames only a complete, closed file, so after any earlier failure the old file at `path` is
  // untouched.
  if (failure.empty() && ::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    failure = systemFailure(path);
  }
  if (!failure.empty()) {
    ::unlink(temporaryPath.c_str());
    throw PngError(failure);
  }
}

RgbImage readRgbPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
    const std::string failure = failureText(Access::reading, path, png);
    png_image_free(&png);
    throw PngError(failure);
  }
  // Only the header has been read so far, so the size is checked before any pixel memory is
  // allocated. Dividing avoids an overflowing product: at height 4096 the limit is 16777216 / 4096
  // = 4096, so width 4097 is refused. Accepted sizes also fit in int.
  if (png.width == 0 || png.height == 0 || png.width > kMaxReadPixels / png.height) {
    png_image_free(&png);
    throw PngError(translate("cannot read {1}: the image is too large", {printableText(path)}));
  }
  // Set between begin and finish, this makes libpng convert whatever the file holds to three bytes
  // a pixel.
  png.format = PNG_FORMAT_RGB;
  RgbImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  image.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
  const png_color black{0, 0, 0};
  if (png_image_finish_read(&png, &black, image.pixels.data(), 0, nullptr) == 0) {
    const std::string failure = failureText(Access::reading, path, png);
    png_image_free(&png);
    throw PngError(failure);
  }
  png_image_free(&png);
  return image;
}

}  // namespace dalmoret

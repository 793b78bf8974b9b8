// SPDX-License-Identifier: MIT
#include "entry/host_loader.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace dalmoret {
namespace {

struct LoadResult {
  const HostModule* module = nullptr;
  std::string failure;
};

std::filesystem::path programDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

const char* nameOf(HostName host) {
  switch (host) {
    case HostName::headless:
      return "headless";
    case HostName::terminal:
      return "terminal";
    case HostName::window:
      return "window";
  }
  return "";
}

// Reads exactly `size` bytes at `offset`, or says no.
bool readAt(int descriptor, void* into, std::size_t size, std::uint64_t offset) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t count = ::pread(descriptor, bytes, size, static_cast<off_t>(offset));
    if (count <= 0) return false;
    bytes += count;
    size -= static_cast<std::size_t>(count);
    offset += static_cast<std::uint64_t>(count);
  }
  return true;
}

// False when the file is a shared object of this machine's kind whose
// headers, or a segment the loader maps, lie past the end of the file: the
// loader would map it all the same, and the program would die of a bus error
// at the first touch of the missing part. A file that is no such object at
// all is left for dlopen to refuse in its own words.
bool wholeIfLoadable(const std::filesystem::path& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return true;
  struct stat status {};
  bool whole = ::fstat(descriptor, &status) == 0;
  const auto size = static_cast<std::uint64_t>(status.st_size);
  ElfW(Ehdr) header{};
  if (whole && readAt(descriptor, &header, sizeof header, 0) &&
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
      header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)) {
    const std::uint64_t tableEnd =
        header.e_phoff + std::uint64_t{header.e_phnum} * std::uint64_t{header.e_phentsize};
    whole = header.e_phentsize == sizeof(ElfW(Phdr)) && header.e_phoff <= size && tableEnd <= size;
    std::vector<ElfW(Phdr)> segments(whole ? header.e_phnum : 0);
    whole = whole && readAt(descriptor, segments.data(), segments.size() * sizeof(ElfW(Phdr)),
                            header.e_phoff);
    for (const ElfW(Phdr) & segment : segments) {
      if (!whole || segment.p_type != PT_LOAD) continue;
      whole = segment.p_offset <= size && segment.p_filesz <= size - segment.p_offset;
    }
  } else if (whole && size < sizeof header && size >= SELFMAG) {
    // The start of an object, cut before the end of its header.
    char magic[SELFMAG];
    whole = !(readAt(descriptor, magic, SELFMAG, 0) && std::memcmp(magic, ELFMAG, SELFMAG) == 0);
  }
  ::close(descriptor);
  return whole;
}

// A program in its build tree (the folder CMake made, with its
// CMakeCache.txt) loads the modules built beside it and nothing else; an
// installed program only those of its installation. So a build tree made in
// a shared folder such as /tmp never loads a module from ../lib there, which
// any user of the machine could have put in place.
bool inBuildTree(const std::filesystem::path& directory) {
  std::error_code error;
  return std::filesystem::is_regular_file(directory / "CMakeCache.txt", error);
}

LoadResult load(HostName host) {
  const std::filesystem::path directory = programDirectory();
  if (directory.empty()) return {nullptr, "the program cannot tell where it is installed"};
  const std::string fileName = std::string("dalmoret-") + nameOf(host) + ".so";
  const std::filesystem::path path = inBuildTree(directory)
                                         ? directory / fileName
                                         : directory / DALMORET_HOST_MODULE_DIR / fileName;
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) {
    if (!wholeIfLoadable(path)) {
      return {nullptr, "its module cannot be loaded: " + path.string() + " is cut short"};
    }
    // Every symbol resolved now, so a module that does not fit fails here
    // with a message rather than later in the middle of a run. The module
    // stays loaded until the program ends.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* reason = ::dlerror();
      return {nullptr, std::string("its module cannot be loaded: ") +
                           (reason != nullptr ? reason : path.string())};
    }
    // The one conversion POSIX promises for dlsym's answer.
    const auto entry =
        reinterpret_cast<HostModuleEntry>(::dlsym(handle, kHostModuleEntry));  // NOLINT
    const HostModule* module = entry == nullptr ? nullptr : entry();
    if (module == nullptr || module->interface != kHostModuleInterface ||
        module->version == nullptr || std::string_view(module->version) != DALMORET_VERSION) {
      return {nullptr, "its module " + path.string() + " belongs to another build of dalmoret"};
    }
    return {module, {}};
  }
  return {nullptr,
          "this installation has no " + std::string(nameOf(host)) + " module (" + fileName + ")"};
}

}  // namespace

const HostModule* hostModule(HostName host, std::string& failure) {
  static std::array<std::optional<LoadResult>, 3> loaded;
  std::optional<LoadResult>& result = loaded.at(static_cast<std::size_t>(host));
  if (!result) result = load(host);
  failure = result->failure;
  return result->module;
}

}  // namespace dalmoret

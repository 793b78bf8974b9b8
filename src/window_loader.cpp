// SPDX-License-Identifier: MIT
#include "window_loader.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace dalmoret {
namespace {

struct LoadResult {
  const WindowModule* module = nullptr;
  std::string failure;
};

std::filesystem::path programDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

LoadResult load() {
  const std::filesystem::path directory = programDirectory();
  if (directory.empty()) return {nullptr, "the program cannot tell where it is installed"};
  const std::filesystem::path candidates[] = {
      directory / DALMORET_WINDOW_MODULE_DIR / DALMORET_WINDOW_MODULE_NAME,
      directory / DALMORET_WINDOW_MODULE_NAME,
  };
  for (const std::filesystem::path& path : candidates) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) continue;
    // Every symbol resolved now, so a module that does not fit fails here
    // with a message rather than later in the middle of a run. The module
    // stays loaded until the program ends.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* reason = ::dlerror();
      return {nullptr, std::string("its module cannot be loaded: ") +
                           (reason != nullptr ? reason : path.string())};
    }
    using Entry = const WindowModule* (*)();
    // The one conversion POSIX promises for dlsym's answer.
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, kWindowModuleEntry));  // NOLINT
    const WindowModule* module = entry == nullptr ? nullptr : entry();
    if (module == nullptr || module->interface != kWindowModuleInterface ||
        std::string_view(module->version) != DALMORET_VERSION) {
      return {nullptr, "its module " + path.string() + " belongs to another build of dalmoret"};
    }
    return {module, {}};
  }
  return {nullptr, std::string("this installation has no window module (") +
                       DALMORET_WINDOW_MODULE_NAME + ")"};
}

}  // namespace

const WindowModule* windowModule(std::string& failure) {
  static const LoadResult loaded = load();
  failure = loaded.failure;
  return loaded.module;
}

}  // namespace dalmoret

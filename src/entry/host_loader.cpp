// SPDX-License-Identifier: MIT
#include "entry/host_loader.hpp"

#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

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

LoadResult load(HostName host) {
  const std::filesystem::path directory = programDirectory();
  if (directory.empty()) return {nullptr, "the program cannot tell where it is installed"};
  const std::string fileName = std::string("dalmoret-") + nameOf(host) + ".so";
  const std::filesystem::path candidates[] = {
      directory / DALMORET_HOST_MODULE_DIR / fileName,
      directory / fileName,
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
    // The one conversion POSIX promises for dlsym's answer.
    const auto entry =
        reinterpret_cast<HostModuleEntry>(::dlsym(handle, kHostModuleEntry));  // NOLINT
    const HostModule* module = entry == nullptr ? nullptr : entry();
    if (module == nullptr || module->interface != kHostModuleInterface ||
        std::string_view(module->version) != DALMORET_VERSION) {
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

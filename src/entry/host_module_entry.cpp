// SPDX-License-Identifier: MIT
#include "entry/host_module_entry.hpp"

#include <exception>
#include <iostream>
#include <new>

#include "program/program.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {

int runHostModule(HostRun run, int optionCount, const char* const* options,
                  const char* defaultPictureDir) noexcept {
  int status = exitCode(ExitStatus::failure);
  try {
    startTranslations();
    const std::vector<std::string> arguments(options, options + optionCount);
    status = run(arguments, defaultPictureDir, runProgramOnHost);
  } catch (const std::bad_alloc&) {
    std::cerr << "dalmoret: " << translate("out of memory") << "\n";
  } catch (const std::exception& failure) {
    std::cerr << "dalmoret: " << failure.what() << "\n";
  }
  std::cout.flush();
  std::cerr.flush();
  return status;
}

int hostModuleCanRun(bool (*available)()) noexcept {
  try {
    return available() ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#include "entry/host_module_entry.hpp"

#include <exception>
#include <iostream>
#include <new>
#include <vector>

#include "runtime/exit_status.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {

// Carries a call over the C boundary into a host: the option words become a CommandLine again, the
// given runner takes it, and a refusal or standard exception ends as a message and a status.
int runHostModule(RunMode host, HostRun run, int optionCount, const char* const* options,
                  const char* defaultPictureDir) noexcept {
  // Holds until the run or a refusal replaces it, so the handlers below need only print.
  int status = exitCode(ExitStatus::failure);
  try {
    startTranslations();
    const Result<CommandLine> line =
        readHostOptionWords(host, std::vector<std::string>(options, options + optionCount));
    if (line.ok()) {
      status = run(line.value(), defaultPictureDir);
    } else {
      // Only a program of another build hands over words its module refuses.
      std::cerr << "dalmoret: " << line.refusal() << "\n";
      status = exitCode(ExitStatus::usage);
    }
  } catch (const std::bad_alloc&) {
    std::cerr << "dalmoret: " << translate("out of memory") << "\n";
  } catch (const std::exception& failure) {
    std::cerr << "dalmoret: " << failure.what() << "\n";
  }
  std::cout.flush();
  std::cerr.flush();
  return status;
}

// A check that throws a standard exception counts as a host that cannot run here.
int hostModuleCanRun(bool (*available)()) noexcept {
  try {
    return available() ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace dalmoret

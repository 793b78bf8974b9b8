// SPDX-License-Identifier: MIT
// A key script of any content, run through the headless host with the whole
// program on the program's own pictures. Scripts that would idle longer than
// a moment are left out, so that each run stays short.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "hosts/headless/headless_host.hpp"
#include "keys/key_script.hpp"
#include "program/program.hpp"

namespace {

constexpr std::int64_t kMostIdlePolls = 100000;

bool idlesBriefly(const std::string& script) {
  const dalmoret::Result<std::vector<dalmoret::ScriptItem>> items =
      dalmoret::parseKeyScript(script);
  if (!items.ok()) return true;
  std::int64_t polls = 0;
  for (const dalmoret::ScriptItem& item : items.value()) polls += item.idlePolls;
  return polls <= kMostIdlePolls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  if (!idlesBriefly(script)) return -1;
  std::ostringstream out;
  std::ostringstream err;
  dalmoret::HeadlessOptions options;
  options.keys = script;
  const int status =
      dalmoret::runHeadless(options, DALMORET_PICTURE_DIR, dalmoret::runProgramOnHost, out, err);
  dalmoret::fuzz::require(status >= 0 && status <= 3, "the exit status is 0, 1, 2 or 3");
  dalmoret::fuzz::require(status == 0 || !err.str().empty(), "a failure says what it is");
  return 0;
}

// SPDX-License-Identifier: MIT
#pragma once

// The options of `dalmoret --design`, as the command line read them: each
// value kept as typed, for the design's reader to check with the same field
// names and messages as a JSON request. A value not given is absent, so the
// reader fills the default.

#include <optional>
#include <string>
#include <vector>

namespace dalmoret {

enum class DesignForm { plain, json, html };

struct DesignOptions {
  DesignForm form = DesignForm::plain;        // --json, --html
  std::optional<std::string> primary;         // --primary; absent: JSON Lines on standard input
  bool dualPrimary = false;                   // --dual-primary
  std::optional<std::string> hz;              // --hz
  std::vector<std::string> secondaries;       // each --secondary V:I[:LOAD], in order
  std::optional<std::string> flux;            // --flux
  std::optional<std::string> currentDensity;  // --current-density
  std::optional<std::string> insulation;      // --insulation
  std::optional<std::string> materialGroup;   // --material-group
  std::optional<std::string> thermalClass;    // --class
  std::optional<std::string> ambient;         // --ambient
  std::optional<std::string> lamination;      // --lamination
};

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#pragma once

// The options of the terminal host, read from the words after "--terminal".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/result.hpp"

namespace dalmoret {

// --graphics=auto|kitty|sixel|iterm|blocks.
enum class GraphicsChoice { automatic, kitty, sixel, iterm, blocks };
std::optional<GraphicsChoice> graphicsChoiceOf(std::string_view name);

struct TerminalOptions {
  std::string pictureDir;
  bool pictureDirGiven = false;  // --pictures DIR: the directory must be there
  GraphicsChoice graphics = GraphicsChoice::automatic;
};

// `--pictures DIR` (once) and `--graphics=WHICH` (the last one counts);
// `defaultPictureDir` when --pictures is not given. The refusal names the
// word that is not one of them.
Result<TerminalOptions> parseTerminalOptions(const std::vector<std::string>& arguments,
                                             const std::string& defaultPictureDir);

}  // namespace dalmoret

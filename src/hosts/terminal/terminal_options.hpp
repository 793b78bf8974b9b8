// SPDX-License-Identifier: MIT
#pragma once

// The options of the terminal host, as the command line reads them.

#include <optional>
#include <string>
#include <string_view>

namespace dalmoret {

// --graphics=auto|kitty|sixel|iterm|blocks.
enum class GraphicsChoice { automatic, kitty, sixel, iterm, blocks };

inline std::optional<GraphicsChoice> graphicsChoiceOf(std::string_view name) {
  if (name == "auto") return GraphicsChoice::automatic;
  if (name == "kitty") return GraphicsChoice::kitty;
  if (name == "sixel") return GraphicsChoice::sixel;
  if (name == "iterm") return GraphicsChoice::iterm;
  if (name == "blocks") return GraphicsChoice::blocks;
  return std::nullopt;
}

struct TerminalOptions {
  // --pictures DIR, which must then be there; absent: the program's own.
  std::optional<std::string> pictureDir;
  GraphicsChoice graphics = GraphicsChoice::automatic;

  bool operator==(const TerminalOptions&) const = default;
};

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#include "hosts/terminal/terminal_options.hpp"

#include "runtime/printable.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {

// Names must match exactly, case included; parseTerminalOptions turns an empty result into its
// refusal.
std::optional<GraphicsChoice> graphicsChoiceOf(std::string_view name) {
  if (name == "auto") return GraphicsChoice::automatic;
  if (name == "kitty") return GraphicsChoice::kitty;
  if (name == "sixel") return GraphicsChoice::sixel;
  if (name == "iterm") return GraphicsChoice::iterm;
  if (name == "blocks") return GraphicsChoice::blocks;
  return std::nullopt;
}

Result<TerminalOptions> parseTerminalOptions(const std::vector<std::string>& arguments,
                                             const std::string& defaultPictureDir) {
  TerminalOptions options;
  options.pictureDir = defaultPictureDir;
  constexpr std::string_view kGraphicsOption = "--graphics=";
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    // A second --pictures, or one with no word after it, fails this test and is refused below,
    // since it does not start with --graphics= either. The word after it is taken as the directory
    // whatever it looks like.
    if (argument == "--pictures" && !options.pictureDirGiven && index + 1 < arguments.size()) {
      options.pictureDir = arguments[++index];
      options.pictureDirGiven = true;
      continue;
    }
    // The prefix is 11 characters long, so "--graphics=kitty" leaves "kitty". Both a foreign word
    // and an unknown name end up empty here.
    const std::optional<GraphicsChoice> chosen =
        argument.starts_with(kGraphicsOption)
            ? graphicsChoiceOf(std::string_view(argument).substr(kGraphicsOption.size()))
            : std::nullopt;
    if (!chosen) {
      // The first bad word ends the parsing, and the options read before it are dropped.
      return Refusal{translate(
          "the terminal takes only --pictures DIR and --graphics=auto|kitty|sixel|iterm|blocks, "
          "not {1}",
          {"'" + printableText(argument) + "'"})};
    }
    options.graphics = *chosen;
  }
  return options;
}

}  // namespace dalmoret

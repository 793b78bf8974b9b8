// SPDX-License-Identifier: MIT
#pragma once

// Files the program makes for the user, in the user's own folders: never
// over a file that is there, and opened with the desktop's opener.

#include <string>
#include <string_view>

#include "runtime/result.hpp"

namespace dalmoret {

enum class UserFolder : std::uint8_t { documents, pictures };

// The folder the desktop names for documents or pictures (XDG_DOCUMENTS_DIR
// or XDG_PICTURES_DIR of user-dirs.dirs in XDG_CONFIG_HOME, by default
// ~/.config), else ~/Documents or ~/Pictures where that is a folder, else the
// home folder itself. Empty when there is no home folder.
std::string userFolder(UserFolder folder);

// Writes `bytes` to a new file `stem`.`extension` in `folder`, or, when a
// file (or a link) of that name is there, to `stem`-2, -3, ... The folder
// is made when it is missing. Returns the file's path. No file is left
// behind when the writing fails.
Result<std::string> createNewFile(const std::string& folder, std::string_view stem,
                                  std::string_view extension, std::string_view bytes);

// Asks the desktop to open `path` with the user's chosen program
// (xdg-open, found on PATH), without waiting for it and without a shell:
// the path is one argument. False when there is no desktop (neither DISPLAY
// nor WAYLAND_DISPLAY is set) or no opener.
bool openWithDesktop(const std::string& path);

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#pragma once

// The keys a host keeps for itself. They never reach the program, whose
// screens stay as they are: F2 saves the printable sheet of the design last
// shown in the documents folder (and opens it where there is a desktop), F3
// saves a picture of the screen in the pictures folder, and in the window F4
// copies the screen's text to the clipboard.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/host.hpp"
#include "runtime/result.hpp"

namespace dalmoret {

enum class HostAction : std::uint8_t { none, saveSheet, savePicture, copyText };

// Whether the host has a clipboard to copy to.
enum class Clipboard : std::uint8_t { none, offered };

// The action of a key text; none for every key meant for the program.
HostAction hostActionOf(std::string_view key, Clipboard clipboard);

// One line naming the host's keys, in the user's language, plain ASCII.
std::string hostKeysHint(Clipboard clipboard);

// Whether a saved sheet is handed to the desktop's opener.
enum class Opening : std::uint8_t { none, withDesktop };

// Saves the printable sheet of `design` (none when no design has been shown
// yet) as a new file in the documents folder and, with Opening::withDesktop,
// opens it. Returns the file's path.
Result<std::string> saveDesignSheet(const std::optional<TypedDesign>& design, Opening opening);

// Saves the screen as a new PNG file in the pictures folder; decoded, it
// gives renderScreen(view), as the headless host's shots do. Returns the
// file's path.
Result<std::string> saveScreenPicture(const ScreenView& view);

// The sentence that tells the user how an action went: the file saved, the
// text copied, or why not.
std::string hostActionNote(HostAction action, const Result<std::string>& outcome);

}  // namespace dalmoret

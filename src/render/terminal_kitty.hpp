// SPDX-License-Identifier: MIT
#pragma once

// The kitty graphics protocol: images sent as PNG, kept by the terminal
// under an id and shown over the cells, apart from the text. Every command
// asks the terminal to answer nothing, so no reply reaches the keyboard.
// Pure: no terminal is needed.

#include <string>
#include <string_view>

namespace dalmoret {

// Sends `png` under `id` (1 or more, replacing what was kept under it) and
// shows it at the cursor over `columns` x `rows` cells, above images of a
// lower `zIndex`; the cursor stays where it was. The base64 is cut into
// chunks of at most 4096 bytes, as the protocol asks.
std::string kittyImage(std::string_view png, int id, int columns, int rows, int zIndex);
// Shows the image kept under `id` at the cursor again.
std::string kittyPlacement(int id, int columns, int rows, int zIndex);
// Takes the image kept under `id` off the screen; the terminal keeps it.
std::string kittyPlacementRemoval(int id);
// Takes every image off the screen and out of the terminal's memory.
std::string kittyRemoveEverything();

// The same commands for a terminal inside tmux: each escape string wrapped
// so that tmux passes it through to the terminal outside (which tmux does
// only with its allow-passthrough option on).
std::string tmuxPassthrough(std::string_view commands);

}  // namespace dalmoret

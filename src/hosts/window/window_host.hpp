// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "host/host.hpp"
#include "render/window_geometry.hpp"

namespace dalmoret {

// The window's options, as the command line reads them.
struct WindowOptions {
  bool fullscreen = false;                // --fullscreen
  Scaling scaling = Scaling::sharp;       // --scaling=sharp|nearest|square
  std::optional<std::string> pictureDir;  // --pictures DIR

  bool operator==(const WindowOptions&) const = default;
};

// True when a window can be opened: there is an X11 or Wayland display (or
// SDL_VIDEODRIVER names a video driver) and SDL can use it.
bool windowAvailable();

// Runs the program in a window. `defaultPictureDir` is where the picture
// files are when --pictures is not given. Exit status: the program's own, 0
// when the user closes the window, 1 when the picture directory cannot be
// used, 2 when no window can be opened.
int runWindow(const WindowOptions& options, const std::string& defaultPictureDir,
              ProgramRunner runProgram);

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "render/window_geometry.hpp"
#include "runtime/result.hpp"

namespace dalmoret {

struct WindowOptions {
  bool fullscreen = false;
  Scaling scaling = Scaling::sharp;
  std::optional<std::string> pictureDir;
};

// Reads --fullscreen, --scaling=sharp|nearest|square and --pictures DIR.
Result<WindowOptions> readWindowOptions(const std::vector<std::string>& arguments);

// True when a window can be opened: there is an X11 or Wayland display (or
// SDL_VIDEODRIVER names a video driver) and SDL can use it.
bool windowAvailable();

// Runs the program in a window. `arguments` are the window options;
// `defaultPictureDir` is where the picture files are when --pictures is not
// given. Exit status: the program's own, 0 when the user closes the window,
// 1 when the picture directory cannot be used, 2 for a usage error or when no
// window can be opened.
int runWindow(const std::vector<std::string>& arguments, const std::string& defaultPictureDir,
              ProgramRunner runProgram);

}  // namespace dalmoret

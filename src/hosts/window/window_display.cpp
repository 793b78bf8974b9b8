// SPDX-License-Identifier: MIT
#include "hosts/window/window_display.hpp"

#include <SDL_syswm.h>
#include <poll.h>

#include <cerrno>

namespace dalmoret {

// Finds the X11 socket behind an SDL window and sleeps on it; a failed lookup or another display
// system gives -1, which makes waitForDisplay use SDL's wait.
int x11ConnectionOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version before filling the struct, so it must be set first.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_FALSE) return -1;
  if (info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
}

bool waitForDisplay(int x11Connection, int milliseconds) {
  if (x11Connection < 0) return SDL_WaitEventTimeout(nullptr, milliseconds) != 0;
  pollfd ready{x11Connection, POLLIN, 0};
  int result = 0;
  do {
    result = ::poll(&ready, 1, milliseconds);
  } while (result < 0 && errno == EINTR);
  return result > 0;
}

}  // namespace dalmoret

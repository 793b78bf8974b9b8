// SPDX-License-Identifier: MIT
#pragma once

// Sleeping until the display has something for the window. Kept apart from
// the rest of the host because the X11 headers it needs define names (such as
// KeyPress) that the host uses for its own.

#include <SDL.h>

namespace dalmoret {

// The window's X11 display connection, or -1 on another display system.
int x11ConnectionOf(SDL_Window* window);

// Waits up to `milliseconds` for the display to send something; true when it
// did (the next SDL_PumpEvents takes it), false when the time ran out. With an
// X11 connection this sleeps on the connection itself, which keeps SDL from
// waking its own window with messages that may reach it once it is gone;
// elsewhere SDL's own wait is used.
bool waitForDisplay(int x11Connection, int milliseconds);

}  // namespace dalmoret

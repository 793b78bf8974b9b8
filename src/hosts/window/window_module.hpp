// SPDX-License-Identifier: MIT
#pragma once

// The window host as a module of its own (dalmoret-window.so), so that only a
// run in a window loads SDL and the libraries behind it. The program loads
// the module when the window is chosen and finds this one entry point in it;
// everything else the module uses (the layers below it) it takes from the
// program itself, so there is one copy of each layer's state.

#include <string>
#include <vector>

#include "host/host.hpp"

namespace dalmoret {

// Changes whenever WindowModule changes shape; a module of another build is
// refused rather than called.
constexpr int kWindowModuleInterface = 1;

// The name the module's entry point has in its symbol table.
constexpr const char* kWindowModuleEntry = "dalmoretWindowModule";

struct WindowModule {
  int interface;        // kWindowModuleInterface of the module's build
  const char* version;  // the program version of the module's build
  bool (*windowAvailable)();
  int (*runWindow)(const std::vector<std::string>& arguments, const std::string& defaultPictureDir,
                   ProgramRunner runProgram);
};

}  // namespace dalmoret

// The module's entry point: the window host's operations, for the program to call.
extern "C" const dalmoret::WindowModule* dalmoretWindowModule();

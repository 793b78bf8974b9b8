// SPDX-License-Identifier: MIT
#pragma once

namespace dalmoret {

// "DATOS INICIALES": fills entries 0-3 of the result lines from the design
// and prints entries 0-6 (4-6 as a previous pass left them), under the grid;
// returns after a key.
void showInitialDataScreen();

// "DATOS CALCULADOS": shortens three fields of the design, fills entries 0-6
// and prints entries 0-7 under the grid; returns after a key.
void showCalculatedDataScreen();

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#pragma once

namespace dalmoret {

// The first screen of every pass: frame, title picture, the two credit
// columns, the maker line on row 24 and a key wait.
void showTitleScreen();

}  // namespace dalmoret

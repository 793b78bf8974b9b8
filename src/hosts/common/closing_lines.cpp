// SPDX-License-Identifier: MIT
#include "hosts/common/closing_lines.hpp"

#include <cstddef>
#include <vector>

#include "runtime/text.hpp"

namespace dalmoret {

std::string closingScreenLines(const ScreenView& view) {
  const int columns = view.textColumns == kMaxTextColumns ? kMaxTextColumns : 40;
  std::vector<std::string> rows;
  for (int row = 0; row < kTextRows; ++row) {
    Text text(reinterpret_cast<const char*>(view.cells + row * kMaxTextColumns),
              static_cast<std::size_t>(columns));
    // Code 0 shows as a blank, and a terminal would not keep it as a byte.
    for (char& code : text) {
      if (code == '\0') code = ' ';
    }
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(toUtf8(text));
  }
  std::size_t first = 0;
  while (first < rows.size() && rows[first].empty()) ++first;
  std::size_t end = rows.size();
  while (end > first && rows[end - 1].empty()) --end;
  std::string lines;
  for (std::size_t row = first; row < end; ++row) lines += rows[row] + "\n";
  return lines;
}

}  // namespace dalmoret

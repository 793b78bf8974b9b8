// SPDX-License-Identifier: MIT
#pragma once

// In-process runs of the program for tests: a host fed from a key script that
// can look at the screen at every poll, reading text back from the graphics
// screen's pixels, and a temporary working directory of picture files.
// Header-only so that the test programs of several folders can share it.

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "font/font.hpp"
#include "host/host.hpp"
#include "keys/key_script.hpp"
#include "runtime/text.hpp"
#include "screen/screen.hpp"

namespace dalmoret::testing {

// Thrown by ScriptedHost when a poll finds the script used up.
struct ScriptUsedUp {};

// One step of a key script: a key text, one poll that sees no key (empty key),
// or a named screen shot handed to the shot callback (no poll is used).
struct ScriptStep {
  Text key;
  std::string shot;
};

// Key scripts in the headless host's syntax ({Enter}, {F1}, {idle N},
// {shot NAME}, ...). Here a shot uses no poll: it is taken at the next poll,
// before that poll's key.
inline std::deque<ScriptStep> parseScript(std::string_view script) {
  std::deque<ScriptStep> steps;
  const Result<std::vector<ScriptItem>> items = parseKeyScript(script);
  if (!items.ok()) throw std::invalid_argument(items.refusal());
  for (const ScriptItem& item : items.value()) {
    switch (item.kind) {
      case ScriptItemKind::key:
        steps.push_back({item.key, {}});
        break;
      case ScriptItemKind::shot:
        steps.push_back({{}, item.shotName});
        break;
      case ScriptItemKind::idle:
        for (std::int64_t count = item.idlePolls; count > 0; --count) steps.push_back({});
        break;
    }
  }
  return steps;
}

class ScriptedHost : public Host {
 public:
  explicit ScriptedHost(std::string_view script) : steps(parseScript(script)) {}

  std::string pollKey(const ScreenView& screen) override {
    ++polls;
    if (onPoll) onPoll(screen);
    while (!steps.empty() && !steps.front().shot.empty()) {
      if (onShot) onShot(screen, steps.front().shot);
      steps.pop_front();
    }
    if (steps.empty()) throw ScriptUsedUp{};
    Text key = steps.front().key;
    steps.pop_front();
    return key;
  }
  void beep() override { ++beeps; }

  std::deque<ScriptStep> steps;
  int polls = 0;
  int beeps = 0;
  // Called at every poll, before the key is taken.
  std::function<void(const ScreenView&)> onPoll;
  // Called for every {shot NAME} when a poll reaches it.
  std::function<void(const ScreenView&, const std::string&)> onShot;
};

// The character shown in a cell of the graphics screen (row and column from
// 1): its code when the cell holds exactly that glyph in colour 3 on colour 0,
// otherwise kUnreadableCell. A blank cell reads as " ".
constexpr char kUnreadableCell = '\x7f';

inline char cellCharacter(int row, int column) {
  const auto& pixels = screenState().pixels;
  Glyph shown{};
  for (int line = 0; line < 8; ++line) {
    for (int bit = 0; bit < 8; ++bit) {
      const std::size_t at = static_cast<std::size_t>(((row - 1) * 8 + line) * kScreenWidthPx +
                                                      (column - 1) * 8 + bit);
      if (pixels[at] == 3) {
        shown[static_cast<std::size_t>(line)] |= static_cast<std::uint8_t>(0x80 >> bit);
      } else if (pixels[at] != 0) {
        return kUnreadableCell;
      }
    }
  }
  const auto& font = glyphFont();
  // Printable codes first, so that a blank cell reads as a blank.
  for (int code = 32; code < 256 + 32; ++code) {
    const int folded = code % 256;
    if (font[static_cast<std::size_t>(folded)] == shown) return static_cast<char>(folded);
  }
  return kUnreadableCell;
}

inline Text cellsText(int row, int firstColumn, int count) {
  Text text;
  for (int column = firstColumn; column < firstColumn + count; ++column)
    text += cellCharacter(row, column);
  return text;
}

inline Text rowText(int row) { return cellsText(row, 1, 40); }

// A row of 40 blanks with `text` (UTF-8) from `column` on.
inline Text rowWith(const char* text, int column) {
  const Text shown = fromUtf8(text);
  Text row(40, ' ');
  row.replace(static_cast<std::size_t>(column - 1), shown.size(), shown);
  return row;
}

// Text of the text screen (mode 0): `count` columns of a row from column 1.
inline Text textScreenRow(int row, int count) {
  const auto& cells = screenState().cells;
  return Text(reinterpret_cast<const char*>(cells.data()) + (row - 1) * kMaxTextColumns,
              static_cast<std::size_t>(count));
}

// Makes a fresh temporary directory the working directory for its lifetime and
// restores the previous one afterwards.
class PictureDirectory {
 public:
  PictureDirectory() : previous(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "dalmoret-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory = pattern;
    std::filesystem::current_path(directory);
  }
  ~PictureDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(directory, ignored);
  }
  PictureDirectory(const PictureDirectory&) = delete;
  PictureDirectory& operator=(const PictureDirectory&) = delete;

  // Copies trans.cga, prima.cga and secu1.cga from `sourceDir`.
  void copyPictures(const std::filesystem::path& sourceDir) const {
    for (const char* name : {"trans.cga", "prima.cga", "secu1.cga"})
      std::filesystem::copy_file(sourceDir / name, directory / name,
                                 std::filesystem::copy_options::overwrite_existing);
  }
  const std::filesystem::path& path() const { return directory; }

 private:
  std::filesystem::path previous;
  std::filesystem::path directory;
};

// The small fixture pictures the program's goldens are drawn with.
inline std::filesystem::path fixturePictureDir() {
  return std::filesystem::path(DALMORET_TEST_DATA_DIR) / "program-pictures";
}

}  // namespace dalmoret::testing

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

#include "platform/host.hpp"
#include "screen/font.hpp"
#include "screen/screen.hpp"
#include "screen/text.hpp"

namespace dalmoret::testing {

// Thrown by ScriptedHost when a poll finds the script used up.
struct ScriptUsedUp {};

// One step of a key script: a key text, one poll that sees no key (empty key),
// or a named screen shot handed to the shot callback (no poll is used).
struct ScriptStep {
  Text key;
  std::string shot;
};

inline Text extendedKey(int scanCode) {
  Text key(2, '\0');
  key[1] = static_cast<char>(scanCode);
  return key;
}

// Key scripts: every character is a key; braces name the others: {Enter},
// {Backspace}, {Esc}, {Tab}, {F1}, {Up}, {Left}, {{} for "{", {idle N} for N
// polls without a key, {shot NAME} for a screen shot.
inline std::deque<ScriptStep> parseScript(std::string_view script) {
  static const std::map<std::string, Text, std::less<>> kNamedKeys{{"Enter", "\r"},
                                                                   {"Backspace", "\b"},
                                                                   {"Esc", "\x1b"},
                                                                   {"Tab", "\t"},
                                                                   {"{", "{"},
                                                                   {"F1", extendedKey(59)},
                                                                   {"Up", extendedKey(72)},
                                                                   {"Left", extendedKey(75)},
                                                                   {"Del", extendedKey(83)}};
  std::deque<ScriptStep> steps;
  std::size_t at = 0;
  while (at < script.size()) {
    if (script[at] != '{') {
      steps.push_back({Text(1, script[at]), {}});
      ++at;
      continue;
    }
    const std::size_t close = script.find('}', at + 2);
    if (close == std::string_view::npos) throw std::invalid_argument("unclosed brace in script");
    const std::string name(script.substr(at + 1, close - at - 1));
    at = close + 1;
    if (name.rfind("idle ", 0) == 0) {
      for (int count = std::stoi(name.substr(5)); count > 0; --count) steps.push_back({});
    } else if (name.rfind("shot ", 0) == 0) {
      steps.push_back({{}, name.substr(5)});
    } else if (const auto key = kNamedKeys.find(name); key != kNamedKeys.end()) {
      steps.push_back({key->second, {}});
    } else {
      throw std::invalid_argument("unknown key name in script: " + name);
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

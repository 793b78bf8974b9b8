// SPDX-License-Identifier: MIT
#pragma once

// Key scripts: a run's keys written as text, for the headless host's
// --keys and --keys-file and for tests. Every character is one key: bytes 32-126
// as themselves, UTF-8 letters of code page 437 (such as "ñ") as their code.
// Line breaks are layout and ignored, so a script file may span lines. Braced
// names give the other keys and two actions:
//   {Enter} {Backspace} {Esc} {Tab} {Space} {{}     codes 13 8 27 9 32 and "{"
//   {F1}-{F10} {Home} {Up} {PgUp} {Left} {Right} {End} {Down} {PgDn} {Ins}
//   {Del}                                           code 0 and the scan code
//   {shot NAME}   write the screen as NAME.png; that poll sees no key
//   {idle N}      the next N polls see no key, N at most 1000000
// Names are matched ignoring case. The parser takes a script a byte at a
// time, so however long it is, only the item being read is kept.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/result.hpp"
#include "runtime/text.hpp"

namespace dalmoret {

enum class ScriptItemKind { key, shot, idle };

struct ScriptItem {
  ScriptItemKind kind;
  Text key;                    // kind key: the key text pollKey returns
  std::string shotName;        // kind shot: file name without ".png"
  std::int64_t idlePolls = 0;  // kind idle
  bool operator==(const ScriptItem&) const = default;
};

// The largest N of {idle N}: about a tenth of a second of headless polls.
constexpr std::int64_t kMaxIdlePolls = 1'000'000;

// The most bytes between a pair of braces, and the longest shot name (with
// ".png" it must still be a file name).
constexpr std::size_t kMaxBracedBytes = 300;
constexpr std::size_t kMaxShotNameBytes = 251;

// The name of the shot of the last screen; no {shot NAME} may take it.
constexpr std::string_view kEndShotName = "end";

// Reads a script one byte at a time. Refusals name the character position
// (from 1) and the fault; after a refusal the parser takes nothing more.
class KeyScriptParser {
 public:
  // Takes the next byte of the script: the item it completes, if any.
  Result<std::optional<ScriptItem>> take(char byte);
  // The end of the script: refused when it cuts an item short, or after a
  // refusal.
  Result<Done> finish() const;

 private:
  enum class Within { nothing, braces, openingBraces, utf8Letter };

  Result<std::optional<ScriptItem>> takeWithinBraces(char byte);
  Result<std::optional<ScriptItem>> takeUtf8Byte(char byte);
  Result<std::optional<ScriptItem>> refuse(const std::string& fault, std::int64_t at);

  Within within = Within::nothing;
  std::int64_t position = 1;      // of the next byte
  std::int64_t itemPosition = 0;  // where the unfinished item started
  std::string pending;            // its bytes so far (braced text or a UTF-8 letter)
  std::optional<Refusal> refusal;
};

// The items of a whole script held in memory, or the refusal of its first fault.
Result<std::vector<ScriptItem>> parseKeyScript(std::string_view script);

}  // namespace dalmoret

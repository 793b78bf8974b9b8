#pragma once

// Key scripts of the headless host. Every character is one key: bytes 32-126
// as themselves, UTF-8 letters of code page 437 (such as "ñ") as their code.
// Line breaks are layout and ignored, so a script file may span lines. Braced
// names give the other keys and two actions:
//   {Enter} {Backspace} {Esc} {Tab} {Space} {{}     codes 13 8 27 9 32 and "{"
//   {F1}-{F10} {Home} {Up} {PgUp} {Left} {Right} {End} {Down} {PgDn} {Ins}
//   {Del}                                           code 0 and the scan code
//   {shot NAME}   write the screen as NAME.png; that poll sees no key
//   {idle N}      the next N polls see no key
// Names are matched ignoring case.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/parsed.hpp"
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

// The largest N of {idle N}.
constexpr std::int64_t kMaxIdlePolls = 1'000'000'000;

// The items of a script, or a refusal naming the character position (from 1)
// and the fault.
Parsed<std::vector<ScriptItem>> parseKeyScript(std::string_view script);

}  // namespace dalmoret

/*
 * Turns the text of a key script into a list of items: keys, screenshots and idle stretches.
 * parseKeyScript walks the text with one cursor and chooses a reader by the byte under it: line
 * breaks are passed over, braces go to readBraced and namedItem, printable ASCII stands for
 * itself, and the rest must decode to a code page 437 character. The readers report a fault by
 * throwing through fail, and parseKeyScript catches it, so one fault refuses the whole script and
 * no partial list comes back.
 */
#include "platform/headless/key_script.hpp"

#include <array>
#include <cctype>
#include <utility>

namespace dalmoret {
namespace {

// Unwinds a parse to parseKeyScript, which turns it into the refusal.
struct KeyScriptFault {
  std::string message;
};

struct KeyName {
  std::string_view name;
  bool extended;  // code 0 first, then `code` as the scan code
  int code;
};

// Matching ignores case and takes the first hit. {Enter} becomes the one-character text 13, {F1}
// the two characters 0 and 59.
constexpr std::array<KeyName, 25> kKeyNames{{
    {"Enter", false, 13}, {"Backspace", false, 8}, {"Esc", false, 27}, {"Tab", false, 9},
    {"Space", false, 32}, {"F1", true, 59},        {"F2", true, 60},   {"F3", true, 61},
    {"F4", true, 62},     {"F5", true, 63},        {"F6", true, 64},   {"F7", true, 65},
    {"F8", true, 66},     {"F9", true, 67},        {"F10", true, 68},  {"Home", true, 71},
    {"Up", true, 72},     {"PgUp", true, 73},      {"Left", true, 75}, {"Right", true, 77},
    {"End", true, 79},    {"Down", true, 80},      {"PgDn", true, 81}, {"Ins", true, 82},
    {"Del", true, 83},
}};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t index = 0; index < a.size(); ++index) {
    if (std::tolower(static_cast<unsigned char>(a[index])) !=
        std::tolower(static_cast<unsigned char>(b[index]))) {
      return false;
    }
  }
  return true;
}

// Characters of a UTF-8 text: the bytes that are not continuation bytes.
int characterCount(std::string_view utf8) {
  int count = 0;
  for (const char byte : utf8) {
    // The two bytes of "ñ", C3 B1, count once: B1 masked with C0 is 80, the mark of a continuation
    // byte.
    if ((static_cast<unsigned char>(byte) & 0xC0u) != 0x80u) ++count;
  }
  return count;
}

[[noreturn]] void fail(const std::string& fault, int position) {
  throw KeyScriptFault{"key script, character " + std::to_string(position) + ": " + fault};
}

ScriptItem keyItem(Text key) { return {ScriptItemKind::key, std::move(key), {}, 0}; }

ScriptItem shotItem(std::string_view name, int position) {
  if (name.empty()) fail("{shot NAME} needs a name", position);
  for (const char character : name) {
    const auto byte = static_cast<unsigned char>(character);
    // The unsigned byte lets UTF-8 names through; as a signed char their bytes could compare below
    // 32.
    if (character == '/' || character == '\\' || byte < 32 || byte == 127) {
      fail("shot name \"" + std::string(name) + "\" must be a plain file name", position);
    }
  }
  if (name.find("..") != std::string_view::npos) {
    fail("shot name \"" + std::string(name) + "\" must not contain \"..\"", position);
  }
  return {ScriptItemKind::shot, {}, std::string(name), 0};
}

ScriptItem idleItem(std::string_view count, int position) {
  if (count.empty()) fail("{idle N} needs a number of polls", position);
  std::int64_t polls = 0;
  for (const char character : count) {
    if (character < '0' || character > '9') {
      fail("{idle " + std::string(count) + "}: not a whole number of polls", position);
    }
    polls = polls * 10 + (character - '0');
    // Testing after each digit keeps polls at or below the limit before the next multiplication,
    // so even a very long number cannot overflow. 1000000000 passes; 1000000001 is refused at its
    // last digit.
    if (polls > kMaxIdlePolls) {
      fail("{idle " + std::string(count) + "}: more than " + std::to_string(kMaxIdlePolls) +
               " polls",
           position);
    }
  }
  return {ScriptItemKind::idle, {}, {}, polls};
}

// The item of the text between a pair of braces.
ScriptItem namedItem(std::string_view inside, int position) {
  // Only the first blank separates, so {shot  a b } gives the name "a b". Without a blank, {shot}
  // is looked up as a key name and refused.
  const std::size_t blank = inside.find(' ');
  if (blank != std::string_view::npos) {
    const std::string_view word = inside.substr(0, blank);
    std::string_view argument = inside.substr(blank);
    while (!argument.empty() && argument.front() == ' ') argument.remove_prefix(1);
    while (!argument.empty() && argument.back() == ' ') argument.remove_suffix(1);
    if (sameIgnoringCase(word, "shot")) return shotItem(argument, position);
    if (sameIgnoringCase(word, "idle")) return idleItem(argument, position);
  }
  // A blank is part of what is compared here, so {Enter } matches no name.
  for (const KeyName& key : kKeyNames) {
    if (!sameIgnoringCase(inside, key.name)) continue;
    Text text;
    if (key.extended) text.push_back('\0');
    text.push_back(static_cast<char>(key.code));
    return keyItem(text);
  }
  fail("unknown key name {" + std::string(inside) + "}", position);
}

// Where the reading stands: a byte offset and the character position (from 1)
// of that byte.
struct ScriptCursor {
  std::string_view script;
  std::size_t offset = 0;
  int position = 1;
};

void skip(ScriptCursor& cursor, std::size_t bytes) {
  // Counted before the offset moves, since the characters are read from the old offset. `bytes`
  // must end on a character boundary inside the script.
  cursor.position += characterCount(cursor.script.substr(cursor.offset, bytes));
  cursor.offset += bytes;
}

ScriptItem readBraced(ScriptCursor& cursor) {
  const int position = cursor.position;
  // Tested before the search for '}', which would otherwise find "{" as the name and report an
  // unclosed brace.
  if (cursor.script.substr(cursor.offset, 3) == "{{}") {
    skip(cursor, 3);
    return keyItem("{");
  }
  const std::size_t close = cursor.script.find('}', cursor.offset + 1);
  if (close == std::string_view::npos) fail("'{' is never closed", position);
  const std::string_view inside =
      cursor.script.substr(cursor.offset + 1, close - cursor.offset - 1);
  // In "{Enter{Esc}" the first '}' belongs to the second name; the fault is reported at the first
  // brace.
  if (inside.find_first_of("{\r\n") != std::string_view::npos) {
    fail("'{' is never closed", position);
  }
  ScriptItem item = namedItem(inside, position);
  skip(cursor, close + 1 - cursor.offset);
  return item;
}

Text readUtf8Letter(ScriptCursor& cursor) {
  const Utf8Decoded decoded = decodeUtf8(cursor.script.substr(cursor.offset));
  // Printable ASCII never comes here: what is left below 0x80 are control characters.
  if (decoded.status != Utf8Status::complete || decoded.character < 0x80) {
    fail("not a key (a control character or broken UTF-8)", cursor.position);
  }
  const int code = codeOfUnicode(decoded.character);
  if (code < 0) {
    fail("\"" + std::string(cursor.script.substr(cursor.offset, decoded.length)) +
             "\" is not a code page 437 character",
         cursor.position);
  }
  skip(cursor, decoded.length);
  return Text(1, static_cast<char>(static_cast<unsigned char>(code)));
}

}  // namespace

Parsed<std::vector<ScriptItem>> parseKeyScript(std::string_view script) try {
  std::vector<ScriptItem> items;
  ScriptCursor cursor{script};
  while (cursor.offset < script.size()) {
    const auto byte = static_cast<unsigned char>(script[cursor.offset]);
    // Ignored as keys, but still counted in the positions that faults report.
    if (byte == '\n' || byte == '\r') {
      skip(cursor, 1);
    } else if (byte == '{') {
      // Has to come before the printable range, which includes '{'. A '}' outside braces is an
      // ordinary key.
      items.push_back(readBraced(cursor));
    } else if (byte >= 32 && byte <= 126) {
      items.push_back(keyItem(Text(1, static_cast<char>(byte))));
      skip(cursor, 1);
    } else {
      items.push_back(keyItem(readUtf8Letter(cursor)));
    }
  }
  return items;
} catch (const KeyScriptFault& fault) {
  return Refusal{fault.message};
}

}  // namespace dalmoret

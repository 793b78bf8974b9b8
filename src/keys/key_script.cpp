// SPDX-License-Identifier: MIT
#include "keys/key_script.hpp"

#include <cctype>
#include <utility>

#include "keys/key_names.hpp"
#include "runtime/printable.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {
namespace {

// Turns a key script into items one byte at a time. KeyScriptParser::take sends each byte by its
// current state: plain ASCII completes a key at once, while braced text and UTF-8 letters collect
// in a shared buffer until their last byte arrives. Braced text then goes to namedItem, which
// tries the two actions before the key names. A refusal stays in the parser, so later calls to
// take and finish return it again. Callers must call finish after the last byte, since only that
// finds an item cut short.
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

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u; }

std::string faultAt(std::int64_t position, const std::string& fault) {
  return translate("key script, character {1}: {2}", {std::to_string(position), fault});
}

ScriptItem keyItem(Text key) { return {ScriptItemKind::key, std::move(key), {}, 0}; }

// The item of a braced text: its refusal says what is wrong with it, and the
// parser adds where it stands.
Result<ScriptItem> shotItem(std::string_view name) {
  if (name.empty()) return Refusal{translate("{shot NAME} needs a name")};
  const std::string quoted = "\"" + printableText(name) + "\"";
  for (const char character : name) {
    const auto byte = static_cast<unsigned char>(character);
    // Bytes from 128 up pass, so a name may hold UTF-8 letters.
    if (character == '/' || character == '\\' || byte < 32 || byte == 127) {
      return Refusal{translate("shot name {1} must be a plain file name", {quoted})};
    }
  }
  // Refused anywhere in the name, so "a..b" fails as well as "..".
  if (name.find("..") != std::string_view::npos) {
    return Refusal{translate("shot name {1} must not contain \"..\"", {quoted})};
  }
  if (name.size() > kMaxShotNameBytes) {
    return Refusal{
        translate("shot name longer than {1} bytes", {std::to_string(kMaxShotNameBytes)})};
  }
  if (name == kEndShotName) {
    return Refusal{
        translate("shot name {1} is kept for the last screen, {2}.png", {quoted, kEndShotName})};
  }
  return ScriptItem{ScriptItemKind::shot, {}, std::string(name), 0};
}

Result<ScriptItem> idleItem(std::string_view count) {
  if (count.empty()) return Refusal{translate("{idle N} needs a number of polls")};
  const std::string item = "{idle " + printableText(count) + "}";
  std::int64_t polls = 0;
  for (const char character : count) {
    if (character < '0' || character > '9') {
      return Refusal{translate("{1}: not a whole number of polls", {item})};
    }
    polls = polls * 10 + (character - '0');
    // Checked after every digit, so the value is at most 1000000 before the next step and at most
    // 10000009 after it: no length of digits can overflow. Leading zeros are harmless: "007" gives
    // 7.
    if (polls > kMaxIdlePolls) {
      return Refusal{translate("{1}: more than {2} polls", {item, std::to_string(kMaxIdlePolls)})};
    }
  }
  return ScriptItem{ScriptItemKind::idle, {}, {}, polls};
}

// The item of the text between a pair of braces.
Result<ScriptItem> namedItem(std::string_view inside) {
  const std::size_t blank = inside.find(' ');
  // Only text with a space can be an action. "{shot }" reaches shotItem with an empty name, but
  // "{shot}" falls to the key names and is refused as unknown.
  if (blank != std::string_view::npos) {
    const std::string_view word = inside.substr(0, blank);
    std::string_view argument = inside.substr(blank);
    while (!argument.empty() && argument.front() == ' ') argument.remove_prefix(1);
    while (!argument.empty() && argument.back() == ' ') argument.remove_suffix(1);
    if (sameIgnoringCase(word, "shot")) return shotItem(argument);
    if (sameIgnoringCase(word, "idle")) return idleItem(argument);
  }
  // Compares the untrimmed text, so "{Enter }" is not a key name.
  for (const KeyName& key : kKeyNames) {
    if (sameIgnoringCase(inside, key.scriptName)) return keyItem(key.key.text());
  }
  return Refusal{translate("unknown key name {1}", {"{" + printableText(inside) + "}"})};
}

const char* const kNeverClosed = translatable("'{' is never closed");
const char* const kNotAKey = translatable("not a key (a control character or broken UTF-8)");

}  // namespace

Result<std::optional<ScriptItem>> KeyScriptParser::refuse(const std::string& fault,
                                                          std::int64_t at) {
  // Kept as well as returned, so that take stops at its first line from now on and finish cannot
  // report success.
  refusal = Refusal{faultAt(at, fault)};
  return *refusal;
}

Result<std::optional<ScriptItem>> KeyScriptParser::take(char byte) {
  if (refusal) return *refusal;
  const std::int64_t here = position;
  // Positions count characters, not bytes: the two bytes of "ñ" advance this once. Line breaks
  // count too, although they give no key.
  if (!isContinuationByte(byte)) ++position;
  switch (within) {
    case Within::braces:
    case Within::openingBraces:
      return takeWithinBraces(byte);
    case Within::utf8Letter:
      return takeUtf8Byte(byte);
    case Within::nothing:
      break;
  }
  const auto code = static_cast<unsigned char>(byte);
  // Reached only outside an item; a line break between braces is refused in takeWithinBraces.
  if (byte == '\n' || byte == '\r') return std::optional<ScriptItem>();
  if (byte == '{') {
    within = Within::braces;
    itemPosition = here;
    pending.clear();
    return std::optional<ScriptItem>();
  }
  if (code >= 32 && code <= 126) return std::optional(keyItem(Text(1, byte)));
  // Printable ASCII never comes here: what is left below 0x80 are control
  // characters.
  if (code < 0x80) return refuse(translate(kNotAKey), here);
  within = Within::utf8Letter;
  itemPosition = here;
  pending.clear();
  // The first byte takes the same path as the rest, so a byte that cannot start a letter is
  // refused by the decoder there.
  return takeUtf8Byte(byte);
}

Result<std::optional<ScriptItem>> KeyScriptParser::takeWithinBraces(char byte) {
  if (within == Within::openingBraces) {
    // "{{}" is the key "{"; "{{" followed by anything else never closes.
    if (byte != '}') return refuse(translate(kNeverClosed), itemPosition);
    within = Within::nothing;
    return std::optional(keyItem("{"));
  }
  // Only a brace directly after the first one can begin "{{}"; a later one, as in "{F1{", is
  // refused below.
  if (byte == '{' && pending.empty()) {
    within = Within::openingBraces;
    return std::optional<ScriptItem>();
  }
  if (byte == '{' || byte == '\r' || byte == '\n')
    return refuse(translate(kNeverClosed), itemPosition);
  if (byte != '}') {
    // Exactly 300 bytes may come before the closing brace; the next byte other than '}' is
    // refused. This bounds what an unclosed brace can make the parser store.
    if (pending.size() == kMaxBracedBytes) {
      return refuse(translate("no '}' within {1} bytes", {std::to_string(kMaxBracedBytes)}),
                    itemPosition);
    }
    pending.push_back(byte);
    return std::optional<ScriptItem>();
  }
  within = Within::nothing;
  Result<ScriptItem> item = namedItem(pending);
  // namedItem knows only the fault, so the position of the opening brace is added here.
  if (!item.ok()) return refuse(item.refusal(), itemPosition);
  return std::optional(std::move(item).value());
}

Result<std::optional<ScriptItem>> KeyScriptParser::takeUtf8Byte(char byte) {
  pending.push_back(byte);
  // Decodes the whole letter again with each byte: for "ñ", 0xC3 alone is truncated and waits, and
  // 0xB1 then completes it as code 164.
  const Utf8Decoded decoded = decodeUtf8(pending);
  if (decoded.status == Utf8Status::truncated) return std::optional<ScriptItem>();
  if (decoded.status == Utf8Status::malformed) return refuse(translate(kNotAKey), itemPosition);
  within = Within::nothing;
  const int code = codeOfUnicode(decoded.character);
  if (code < 0)
    return refuse(
        translate("{1} is not a code page 437 character", {"\"" + printableText(pending) + "\""}),
        itemPosition);
  return std::optional(keyItem(Text(1, static_cast<char>(static_cast<unsigned char>(code)))));
}

Result<Done> KeyScriptParser::finish() const {
  if (refusal) return *refusal;
  switch (within) {
    case Within::braces:
    case Within::openingBraces:
      return Refusal{faultAt(itemPosition, translate(kNeverClosed))};
    case Within::utf8Letter:
      return Refusal{faultAt(itemPosition, translate(kNotAKey))};
    case Within::nothing:
      break;
  }
  return Done{};
}

Result<std::vector<ScriptItem>> parseKeyScript(std::string_view script) {
  std::vector<ScriptItem> items;
  KeyScriptParser parser;
  for (const char byte : script) {
    Result<std::optional<ScriptItem>> taken = parser.take(byte);
    DALMORET_RETURN_IF_FAILED(taken);
    // Most bytes of a braced item complete nothing and give an empty optional, which adds no item.
    if (taken.value()) items.push_back(*std::move(taken).value());
  }
  const Result<Done> finished = parser.finish();
  DALMORET_RETURN_IF_FAILED(finished);
  return items;
}

}  // namespace dalmoret

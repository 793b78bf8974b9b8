// SPDX-License-Identifier: MIT
#include "runtime/json_reader.hpp"

#include <cmath>
#include <cstdlib>

#include "runtime/translation.hpp"

namespace dalmoret {

namespace {

// Recursive descent over one view of the source, with a single cursor `at` that all steps share
// and move forward. parseWhole starts parseValue, which picks a step by the first character; the
// array and object steps call back into it for their contents. A step that meets a problem lets
// fail build the message from the cursor as it stands, and callers hand the false straight up. The
// cursor must therefore be on the offending character before fail is called, which is why some
// steps rewind it first.
class JsonParser {
 public:
  // Keeps a view, not a copy, so the source must outlive the parser. The strings in the result are
  // copies and do not depend on it.
  explicit JsonParser(std::string_view source) : text(source) {}

  Result<JsonValue> parseWhole() {
    JsonValue value;
    skipSpace();
    if (!parseValue(value, 0)) return Refusal{problem};
    skipSpace();
    // For "1 2" the cursor stops at offset 2 here, and the message says character 3.
    if (at < text.size()) {
      fail(translatable("JSON: more after the value, at character {1}"));
      return Refusal{problem};
    }
    return value;
  }

 private:
  // The position is the byte offset plus one, so a two-byte UTF-8 character counts as two.
  // Returning false lets a caller fail and return in one statement.
  bool fail(const char* english) {
    problem = translate(english, {std::to_string(at + 1)});
    return false;
  }

  void skipSpace() {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
      ++at;
    }
  }

  bool literal(std::string_view word) {
    // substr stops at the end of the text, so a cut-off "nul" compares unequal. "nullx" passes
    // here, and the caller then refuses the x.
    if (text.substr(at, word.size()) != word) {
      return fail(translatable("JSON: not a value at character {1}"));
    }
    at += word.size();
    return true;
  }

  // Expects white space already skipped and a freshly made `value`, as only the fields of the kind
  // found are written. `depth` counts the arrays and objects around this value.
  bool parseValue(JsonValue& value, int depth) {
    if (at == text.size()) return fail(translatable("JSON: a value is missing at character {1}"));
    switch (text[at]) {
      case 'n':
        value.kind = JsonKind::null;
        return literal("null");
      case 't':
        value.kind = JsonKind::boolean;
        value.boolean = true;
        return literal("true");
      case 'f':
        // The flag stays at its default, false.
        value.kind = JsonKind::boolean;
        return literal("false");
      case '"':
        value.kind = JsonKind::string;
        return parseString(value.text);
      case '[':
        value.kind = JsonKind::array;
        // The outermost array has depth 1, so 64 levels are read and the 65th is refused.
        return parseArray(value, depth + 1);
      case '{':
        value.kind = JsonKind::object;
        return parseObject(value, depth + 1);
      default:
        // Anything else is tried as a number, whose first check refuses characters that cannot
        // start a value.
        value.kind = JsonKind::number;
        return parseNumber(value.number);
    }
  }

  // Reports only whether it moved, leaving the caller to choose the message.
  bool digits() {
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > start;
  }

  bool parseNumber(double& number) {
    const std::size_t start = at;
    if (text[at] == '-') ++at;
    // A leading zero stands alone: "01" ends after the 0, and the caller refuses the 1.
    if (at < text.size() && text[at] == '0') {
      ++at;
    } else if (!digits()) {
      // Back over a minus sign, so "-x" is reported at the minus.
      at = start;
      return fail(translatable("JSON: not a value at character {1}"));
    }
    if (at < text.size() && text[at] == '.') {
      ++at;
      if (!digits()) return fail(translatable("JSON: a digit is missing at character {1}"));
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
      ++at;
      if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
      if (!digits()) return fail(translatable("JSON: a digit is missing at character {1}"));
    }
    // The C library reads the checked text (numbers keep the C locale).
    const std::string token(text.substr(start, at - start));
    // The copy supplies the terminating zero that strtod needs and a view may lack, and keeps
    // strtod from reading past the token.
    number = std::strtod(token.c_str(), nullptr);
    // "1e400" becomes infinite and is refused; a number too small for a double, such as "1e-400",
    // is accepted.
    if (!std::isfinite(number)) {
      at = start;
      return fail(translatable("JSON: the number at character {1} is too large"));
    }
    return true;
  }

  // Shifts bind tighter than & and |. For 0x20AC the three-byte branch gives E2, 82, AC.
  static void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool hexQuad(unsigned& code) {
    // Checked first, so the loop can read four characters without testing for the end.
    if (text.size() - at < 4) return fail(translatable("JSON: a bad escape at character {1}"));
    code = 0;
    for (int digit = 0; digit < 4; ++digit) {
      const char c = text[at];
      unsigned value = 0;
      if (c >= '0' && c <= '9') {
        value = static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value = static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value = static_cast<unsigned>(c - 'A' + 10);
      } else {
        return fail(translatable("JSON: a bad escape at character {1}"));
      }
      // "00e9" builds up as 0, 0, 0xE, 0xE9.
      code = code << 4 | value;
      ++at;
    }
    return true;
  }

  // Entered with the cursor just past the backslash.
  bool parseEscape(std::string& out) {
    if (at == text.size())
      return fail(translatable("JSON: a string is not closed at character {1}"));
    const char c = text[at++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        // Back onto the unknown letter, for the message.
        --at;
        return fail(translatable("JSON: a bad escape at character {1}"));
    }
    unsigned code = 0;
    if (!hexQuad(code)) return false;
    // A low surrogate is valid only as the second half of a pair, which is read below.
    if (code >= 0xDC00 && code <= 0xDFFF) {
      return fail(translatable("JSON: a bad escape at character {1}"));
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
      unsigned low = 0;
      if (text.substr(at, 2) != "\\u")
        return fail(translatable("JSON: a bad escape at character {1}"));
      at += 2;
      if (!hexQuad(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) {
        return fail(translatable("JSON: a bad escape at character {1}"));
      }
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(out, code);
    return true;
  }

  // The length of the UTF-8 sequence at `at`, 0 where it is not one.
  std::size_t utf8Length() const {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned lowest = 0;
    // C0 and C1 could only start overlong forms, and leads above F4 exceed 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      lowest = 0x10000;
    } else {
      return 0;
    }
    if (text.size() - at < length) return 0;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    unsigned code = lead & (0x7FU >> length);
    for (std::size_t next = 1; next < length; ++next) {
      const auto byte = static_cast<unsigned char>(text[at + next]);
      if ((byte & 0xC0) != 0x80) return 0;
      code = code << 6 | (byte & 0x3FU);
    }
    // Refuses overlong forms (E0 80 AF decodes to 0x2F, below 0x800), values past the Unicode
    // range and encoded surrogates.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
  }

  bool parseString(std::string& out) {
    ++at;  // the opening quote
    out.clear();
    while (true) {
      if (at == text.size()) {
        return fail(translatable("JSON: a string is not closed at character {1}"));
      }
      // The comparisons below cast to unsigned because char may be signed, which would make UTF-8
      // bytes negative and have them taken for control characters.
      const char c = text[at];
      if (c == '"') {
        ++at;
        return true;
      }
      if (c == '\\') {
        ++at;
        if (!parseEscape(out)) return false;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        return fail(translatable("JSON: a control character in a string at character {1}"));
      } else if (static_cast<unsigned char>(c) < 0x80) {
        out += c;
        ++at;
      } else {
        const std::size_t length = utf8Length();
        if (length == 0) return fail(translatable("JSON: not UTF-8 at character {1}"));
        out.append(text.substr(at, length));
        at += length;
      }
    }
  }

  bool parseArray(JsonValue& value, int depth) {
    if (depth > kJsonDepthLimit)
      return fail(translatable("JSON: nested too deeply at character {1}"));
    ++at;
    skipSpace();
    // Only an empty array may close here. After a comma the loop demands a value, so "[1,]" is
    // refused at character 4.
    if (at < text.size() && text[at] == ']') {
      ++at;
      return true;
    }
    while (true) {
      // Added first and filled in place. The reference stays valid because nested values grow
      // their own vectors, not this one.
      value.items.emplace_back();
      skipSpace();
      if (!parseValue(value.items.back(), depth)) return false;
      skipSpace();
      if (at < text.size() && text[at] == ',') {
        ++at;
        continue;
      }
      if (at < text.size() && text[at] == ']') {
        ++at;
        return true;
      }
      return fail(translatable("JSON: a comma or ] is missing at character {1}"));
    }
  }

  bool parseObject(JsonValue& value, int depth) {
    if (depth > kJsonDepthLimit)
      return fail(translatable("JSON: nested too deeply at character {1}"));
    ++at;
    skipSpace();
    if (at < text.size() && text[at] == '}') {
      ++at;
      return true;
    }
    while (true) {
      skipSpace();
      if (at == text.size() || text[at] != '"') {
        return fail(translatable("JSON: a name in quotes is missing at character {1}"));
      }
      // Kept so that a repeated name is reported at its opening quote.
      const std::size_t nameAt = at;
      std::string name;
      if (!parseString(name)) return false;
      if (value.member(name) != nullptr) {
        at = nameAt;
        return fail(translatable("JSON: a name given twice at character {1}"));
      }
      skipSpace();
      if (at == text.size() || text[at] != ':') {
        return fail(translatable("JSON: a colon is missing at character {1}"));
      }
      ++at;
      skipSpace();
      value.members.push_back({std::move(name), JsonValue{}});
      if (!parseValue(value.members.back().value, depth)) return false;
      skipSpace();
      if (at < text.size() && text[at] == ',') {
        ++at;
        continue;
      }
      if (at < text.size() && text[at] == '}') {
        ++at;
        return true;
      }
      return fail(translatable("JSON: a comma or } is missing at character {1}"));
    }
  }

  std::string_view text;
  // Stays within 0 to text.size(); substr and the subtractions from size() rely on that.
  std::size_t at = 0;
  // Set by fail, and meaningful only once a step has returned false.
  std::string problem;
};

}  // namespace

// The pointer leads into `members` and is invalid once that vector reallocates or is destroyed.
// The kind is not checked: a value without members gives nullptr.
const JsonValue* JsonValue::member(std::string_view name) const {
  for (const JsonMember& each : members) {
    if (each.name == name) return &each.value;
  }
  return nullptr;
}

Result<JsonValue> readJson(std::string_view text) { return JsonParser(text).parseWhole(); }

const char* jsonKindName(JsonKind kind) {
  switch (kind) {
    case JsonKind::null:
      return translate("null");
    case JsonKind::boolean:
      return translate("a boolean");
    case JsonKind::number:
      return translate("a number");
    case JsonKind::string:
      return translate("a string");
    case JsonKind::array:
      return translate("a list");
    case JsonKind::object:
      return translate("an object");
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

}  // namespace dalmoret

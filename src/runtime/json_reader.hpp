// SPDX-License-Identifier: MIT
#pragma once

// A small, strict reader of one JSON text (RFC 8259): no comments, no
// trailing commas, no leading zeros, no NaN or infinities, strings in UTF-8
// with their escapes, nothing but white space after the value. An object
// keeps its members in the order they stand; a name given twice is refused,
// as a reader could not tell which one was meant. Numbers are read to the
// nearest double of the decimal as typed ("0.1" is 0.1).

#include <string>
#include <string_view>
#include <vector>

#include "runtime/result.hpp"

namespace dalmoret {

enum class JsonKind { null, boolean, number, string, array, object };

struct JsonMember;

struct JsonValue {
  JsonKind kind = JsonKind::null;
  bool boolean = false;
  double number = 0;
  std::string text;                 // string
  std::vector<JsonValue> items;     // array
  std::vector<JsonMember> members;  // object, in order

  // The member named `name`, or nullptr.
  const JsonValue* member(std::string_view name) const;
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

// Arrays and objects nest at most this deep, so a hostile line cannot
// exhaust the stack.
inline constexpr int kJsonDepthLimit = 64;

// The value of `text`, or a refusal naming what is wrong and the character
// (counted from 1) where it was found.
Result<JsonValue> readJson(std::string_view text);

// The kind's name as messages use it: "null", "a boolean", "a number", ...
const char* jsonKindName(JsonKind kind);

}  // namespace dalmoret

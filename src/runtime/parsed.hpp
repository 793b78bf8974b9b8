#pragma once

// The one way a parser of outside input (a command line, a key script, a
// line of a batch) answers: the value it read, or a refusal that says in a
// sentence what is wrong with the input.

#include <string>
#include <utility>
#include <variant>

namespace dalmoret {

struct Refusal {
  std::string message;
};

template <typename Value>
class Parsed {
 public:
  Parsed(Value value) : content(std::move(value)) {}        // NOLINT: a parser returns its value
  Parsed(Refusal refusal) : content(std::move(refusal)) {}  // NOLINT: or its refusal

  bool ok() const { return std::holds_alternative<Value>(content); }
  // Only when ok().
  const Value& value() const& { return std::get<Value>(content); }
  Value&& value() && { return std::get<Value>(std::move(content)); }
  // Only when not ok().
  const std::string& refusal() const { return std::get<Refusal>(content).message; }

 private:
  std::variant<Value, Refusal> content;
};

}  // namespace dalmoret

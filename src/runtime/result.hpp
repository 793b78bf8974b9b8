// SPDX-License-Identifier: MIT
#pragma once

// The one way an operation that can fail answers: the value it made, or a
// refusal that says in a sentence what is wrong with the input (a command
// line, a key script, a line of a batch), or the system's error number for a
// call that failed (a file that cannot be opened or written).

#include <cstring>
#include <string>
#include <utility>
#include <variant>

namespace dalmoret {

struct Refusal {
  std::string message;
};

// An errno value.
struct SystemError {
  int number;
};

// The value of an operation that has nothing to give back but its success.
struct Done {};

// What a failed Result holds, whatever its value would have been: a refusal
// or a system error, carried on unchanged by an operation that fails because
// one it called failed.
using Failure = std::variant<Refusal, SystemError>;

template <typename Value>
class [[nodiscard]] Result {
 public:
  Result(Value value) : content(std::move(value)) {}  // NOLINT: an operation returns its value
  Result(Refusal refusal) : content(std::move(refusal)) {}  // NOLINT: or its refusal
  Result(SystemError error) : content(error) {}             // NOLINT: or the system's error
  Result(Failure failure) {  // NOLINT: or the failure of an operation it called
    std::visit([this](auto&& kind) { content = std::forward<decltype(kind)>(kind); },
               std::move(failure));
  }

  bool ok() const { return std::holds_alternative<Value>(content); }
  // Only when ok().
  const Value& value() const& { return std::get<Value>(content); }
  Value&& value() && { return std::get<Value>(std::move(content)); }
  // True when it failed with a system error, not a refusal.
  bool systemFailed() const { return std::holds_alternative<SystemError>(content); }
  // Only when systemFailed().
  int errorNumber() const { return std::get<SystemError>(content).number; }
  // Only when not ok(): the refusal, or the system's description of its error.
  std::string refusal() const {
    if (systemFailed()) return std::strerror(errorNumber());
    return std::get<Refusal>(content).message;
  }
  // Only when not ok(): the failure as it is, to be answered by a Result of
  // another value.
  Failure failure() const {
    if (systemFailed()) return std::get<SystemError>(content);
    return std::get<Refusal>(content);
  }

 private:
  std::variant<Value, Refusal, SystemError> content;
};

// Ends the calling operation, which answers with a Result of any value, with
// the failure of `result` (a name, evaluated more than once) when it failed.
#define DALMORET_RETURN_IF_FAILED(result)          \
  do {                                             \
    if (!(result).ok()) return (result).failure(); \
  } while (false)

}  // namespace dalmoret

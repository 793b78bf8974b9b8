// SPDX-License-Identifier: MIT
#include "runtime/result.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace dalmoret {
namespace {

// Gives each outcome a Result can hold: "missing" yields a system error, empty text or a non-digit
// a refusal, and plain digits the count.
Result<int> parsedCount(const std::string& text) {
  if (text == "missing") return SystemError{ENOENT};
  // Without this check std::stoi would throw on empty text and read "2x" as 2.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return Refusal{"not a count: " + text};
  }
  return std::stoi(text);
}

// Fails as parsedCount failed, with its kind and words kept.
Result<std::string> doubledCount(const std::string& text) {
  const Result<int> count = parsedCount(text);
  // The int result's failure leaves here as a string result, before value() is asked for.
  DALMORET_RETURN_IF_FAILED(count);
  return std::to_string(count.value() * 2);
}

TEST(Result, CarriesAFailureOnToAnotherValueUnchanged) {
  const Result<std::string> doubled = doubledCount("21");
  ASSERT_TRUE(doubled.ok());
  EXPECT_EQ(doubled.value(), "42");

  const Result<std::string> refused = doubledCount("2x");
  ASSERT_FALSE(refused.ok());
  EXPECT_FALSE(refused.systemFailed());
  EXPECT_EQ(refused.refusal(), "not a count: 2x");

  const Result<std::string> missing = doubledCount("missing");
  ASSERT_TRUE(missing.systemFailed());
  EXPECT_EQ(missing.errorNumber(), ENOENT);
  // refusal() answers for a system failure too, with the system's words for its number.
  EXPECT_EQ(missing.refusal(), std::strerror(ENOENT));
}

}  // namespace
}  // namespace dalmoret

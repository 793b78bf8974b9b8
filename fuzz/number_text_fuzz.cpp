// SPDX-License-Identifier: MIT
// Number texts both ways. The first four bytes are a single: numberText of it
// has the screen's form, and textValue reads it back as the single nearest to
// the decimal it shows, close to the value written. The whole input is also a
// text that the picture reader's scanner must read exactly as textValue does.

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "fuzz_input.hpp"
#include "runtime/number.hpp"
#include "runtime/number_scanner.hpp"
#include "runtime/run_error.hpp"

namespace {

using dalmoret::fuzz::require;

// A stored single's bits, or the run-time error as a negative number.
long long storedOrError(const dalmoret::Text& text, bool scanned) {
  try {
    if (!scanned)
      return std::bit_cast<std::uint32_t>(dalmoret::storeSingle(dalmoret::textValue(text)));
    dalmoret::NumberTextScanner scanner;
    for (const char character : text) scanner.take(character);
    return std::bit_cast<std::uint32_t>(scanner.storedValue());
  } catch (const dalmoret::RunError& error) {
    return -error.number;
  }
}

void checkRoundTrip(float value) {
  const dalmoret::Text text = dalmoret::numberText(value);
  require(text.size() >= 2 && text.size() <= 13, "a number text has 2 to 13 characters");
  require(text[0] == (value < 0 ? '-' : ' '), "a number text starts with its sign");
  const float read = dalmoret::storeSingle(dalmoret::textValue(text));
  // The single nearest to the decimal shown, read independently.
  float nearest = 0;
  const std::string digits = text.substr(1);
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), nearest);
  require(result.ptr == digits.data() + digits.size(), "a number text is one decimal number");
  if (result.ec == std::errc()) {
    require(read == (value < 0 ? -nearest : nearest),
            "textValue gives the single nearest the text");
  }
  // Seven digits, rounded: within a unit of the seventh digit.
  require(std::fabs(read - value) <= 1e-6f * std::fabs(value) + 0x1p-149f,
          "a number text reads back close to its value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 4) {
    float value = 0;
    std::memcpy(&value, data, sizeof value);
    if (std::isfinite(value)) checkRoundTrip(value);
  }
  const dalmoret::Text text(reinterpret_cast<const char*>(data), size);
  require(storedOrError(text, true) == storedOrError(text, false),
          "the scanner reads a text exactly as textValue does");
  return 0;
}

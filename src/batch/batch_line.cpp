// SPDX-License-Identifier: MIT
#include "batch/batch_line.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_design.hpp"
#include "runtime/number.hpp"
#include "runtime/printable.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {

namespace {

bool isBlank(char character) { return character == ' ' || character == '\t' || character == '\r'; }

bool isDigit(char character) { return character >= '0' && character <= '9'; }

// The decimal separators a value may use.
enum class Decimals { point, pointOrComma };

// How a line's values are separated.
enum class Separators { blanksOrCommas, blanks, semicolons };

struct Reading {
  std::vector<std::string_view> values;
  Decimals decimals;
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The values between blanks, or between commas with or without blanks
// around them; an empty value is refused.
Result<std::vector<std::string_view>> splitAtBlanksOrCommas(std::string_view line) {
  std::vector<std::string_view> values;
  std::size_t at = 0;
  auto skipBlanks = [&] {
    while (at < line.size() && isBlank(line[at])) ++at;
  };
  skipBlanks();
  while (at < line.size()) {
    if (line[at] == ',') return Refusal{translate("a value is missing before a comma")};
    const std::size_t start = at;
    while (at < line.size() && !isBlank(line[at]) && line[at] != ',') ++at;
    values.push_back(line.substr(start, at - start));
    skipBlanks();
    if (at < line.size() && line[at] == ',') {
      ++at;
      skipBlanks();
      if (at == line.size()) return Refusal{translate("a value is missing after the last comma")};
    }
  }
  return values;
}

std::vector<std::string_view> splitAtBlanks(std::string_view line) {
  std::vector<std::string_view> values;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && isBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !isBlank(line[at])) ++at;
    if (at > start) values.push_back(line.substr(start, at - start));
  }
  return values;
}

Result<std::vector<std::string_view>> splitAtSemicolons(std::string_view line) {
  std::vector<std::string_view> values;
  for (;;) {
    const std::size_t end = line.find(';');
    const std::string_view value = trimmed(line.substr(0, end));
    if (value.empty()) {
      if (end == std::string_view::npos) {
        return Refusal{translate("a value is missing after the last semicolon")};
      }
      return Refusal{translate("a value is missing before a semicolon")};
    }
    values.push_back(value);
    if (end == std::string_view::npos) return values;
    line.remove_prefix(end + 1);
  }
}

// A comma between two digits, which may be a decimal comma.
bool hasCommaBetweenDigits(std::string_view line) {
  for (std::size_t at = 1; at + 1 < line.size(); ++at) {
    if (line[at] == ',' && isDigit(line[at - 1]) && isDigit(line[at + 1])) return true;
  }
  return false;
}

// Blanks alone between two values, with no comma beside them.
bool hasBlankSeparator(std::string_view line) {
  line = trimmed(line);
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (!isBlank(line[at])) continue;
    const std::size_t start = at;
    while (at < line.size() && isBlank(line[at])) ++at;
    if (line[start - 1] != ',' && line[at] != ',') return true;
  }
  return false;
}

// A value from 0 to 9999: digits with at most one decimal separator, a
// point with a digit on at least one side (".5", "5."), a comma between two
// digits. Read as the number model reads typed digits, stored as a single.
std::optional<float> valueOf(std::string_view text, Decimals decimals) {
  std::string number;
  int wholeDigits = 0;
  bool separatorSeen = false;
  bool digitSeen = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char character = text[at];
    const bool decimalComma = character == ',' && decimals == Decimals::pointOrComma && at > 0 &&
                              at + 1 < text.size() && isDigit(text[at - 1]) &&
                              isDigit(text[at + 1]);
    if (isDigit(character)) {
      digitSeen = true;
      // Leading zeros do not count towards the four digits.
      if (!separatorSeen && (wholeDigits > 0 || character != '0')) ++wholeDigits;
      number += character;
    } else if ((character == '.' || decimalComma) && !separatorSeen) {
      separatorSeen = true;
      number += '.';
    } else {
      return std::nullopt;
    }
  }
  // More whole digits would be above the range, however many there are.
  if (!digitSeen || wholeDigits > 4) return std::nullopt;
  const Extended value = textValue(number);
  if (value > kLargestBatchValue) return std::nullopt;
  return storeSingle(value);
}

// The design of a reading, or why it gives none.
Result<BatchInputs> designOf(const Reading& reading) {
  std::vector<float> numbers;
  for (std::string_view value : reading.values) {
    const std::optional<float> number = valueOf(value, reading.decimals);
    if (!number) {
      return Refusal{translate("{1} is not a number from 0 to {2}",
                               {echoValue(value), std::to_string(kLargestBatchValue)})};
    }
    numbers.push_back(*number);
  }
  if (numbers.size() != 3) {
    return Refusal{translate(
        "expected three values (primary voltage, secondary voltage, secondary current), found {1}",
        {std::to_string(numbers.size())})};
  }
  return BatchInputs{numbers[0], numbers[1], numbers[2]};
}

std::string shownValues(const std::vector<std::string_view>& values) {
  std::string shown;
  for (std::string_view value : values) {
    if (!shown.empty()) shown += " | ";
    shown += printableText(value);
  }
  return shown;
}

// The full reading of a line, which finds the reason for any refusal.
Result<BatchInputs> parseInFull(std::string_view line) {
  if (line.find(';') != std::string_view::npos) {
    const Result<std::vector<std::string_view>> values = splitAtSemicolons(line);
    DALMORET_RETURN_IF_FAILED(values);
    return designOf({values.value(), Decimals::pointOrComma});
  }
  const Result<std::vector<std::string_view>> separated = splitAtBlanksOrCommas(line);
  if (!hasCommaBetweenDigits(line) || !hasBlankSeparator(line)) {
    DALMORET_RETURN_IF_FAILED(separated);
    return designOf({separated.value(), Decimals::point});
  }
  const Reading decimalCommas{splitAtBlanks(line), Decimals::pointOrComma};
  Result<BatchInputs> design = designOf(decimalCommas);
  if (design.ok() || !separated.ok() || !designOf({separated.value(), Decimals::point}).ok()) {
    return design;
  }
  return Refusal{translate(
      "{1} can be read two ways: {2} values with a decimal comma ({3}) or {4} values with commas "
      "between them ({5}); write decimals with a point, or separate every value the same way",
      {echoValue(trimmed(line)), std::to_string(decimalCommas.values.size()),
       shownValues(decimalCommas.values), std::to_string(separated.value().size()),
       shownValues(separated.value())})};
}

}  // namespace

bool isSkippedLine(std::string_view line) {
  line = trimmed(line);
  return line.empty() || line.front() == '#';
}

Result<BatchInputs> parseDesignLine(std::string_view line) {
  // The usual line, whole numbers between blanks or commas, read in one pass
  // without allocating; anything else, a refusal included, takes the full
  // reading.
  int numbers[3];
  std::size_t at = 0;
  bool blankSeparator = false;
  bool commaBetweenDigits = false;
  auto skipBlanks = [&] {
    while (at < line.size() && isBlank(line[at])) ++at;
  };
  skipBlanks();
  for (int& number : numbers) {
    if (&number != numbers) {
      const std::size_t beforeSeparator = at;
      skipBlanks();
      if (at < line.size() && line[at] == ',') {
        const bool blankBefore = at != beforeSeparator;
        ++at;
        const std::size_t afterComma = at;
        skipBlanks();
        commaBetweenDigits = commaBetweenDigits || (!blankBefore && at == afterComma);
      } else if (at == beforeSeparator) {
        return parseInFull(line);
      } else {
        blankSeparator = true;
      }
    }
    const std::size_t start = at;
    number = 0;
    while (at < line.size() && isDigit(line[at]) && number <= kLargestBatchValue) {
      number = number * 10 + (line[at] - '0');
      ++at;
    }
    if (at == start || number > kLargestBatchValue) return parseInFull(line);
  }
  skipBlanks();
  if (at != line.size() || (blankSeparator && commaBetweenDigits)) return parseInFull(line);
  return BatchInputs{static_cast<float>(numbers[0]), static_cast<float>(numbers[1]),
                     static_cast<float>(numbers[2])};
}

}  // namespace dalmoret

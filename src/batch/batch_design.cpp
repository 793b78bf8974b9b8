#include "batch/batch_design.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "runtime/printable.hpp"
#include "runtime/run_error.hpp"

namespace dalmoret {

namespace {

// Longest piece of a refused value echoed in a message.
constexpr std::size_t kLongestEcho = 20;

bool isBlank(char character) { return character == ' ' || character == '\t' || character == '\r'; }

bool isDigit(char character) { return character >= '0' && character <= '9'; }

// Splits a line into its values: separated by blanks, or by one comma with
// blanks around it.
Parsed<std::vector<std::string_view>> splitValues(std::string_view line) {
  std::vector<std::string_view> values;
  std::size_t at = 0;
  auto skipBlanks = [&] {
    while (at < line.size() && isBlank(line[at])) ++at;
  };
  skipBlanks();
  while (at < line.size()) {
    if (line[at] == ',') return Refusal{"a value is missing before a comma"};
    const std::size_t start = at;
    while (at < line.size() && !isBlank(line[at]) && line[at] != ',') ++at;
    values.push_back(line.substr(start, at - start));
    skipBlanks();
    if (at < line.size() && line[at] == ',') {
      ++at;
      skipBlanks();
      if (at == line.size()) return Refusal{"a value is missing after the last comma"};
    }
  }
  return values;
}

// A whole number from 0 to 9999 written in digits only (leading zeros allowed).
std::optional<int> wholeNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char character : text) {
    if (!isDigit(character)) return std::nullopt;
    value = value * 10 + (character - '0');
    if (value > kLargestBatchValue) return std::nullopt;
  }
  return value;
}

// The full reading of a line, which finds the reason for any refusal.
Parsed<BatchInputs> parseInFull(std::string_view line) {
  const Parsed<std::vector<std::string_view>> values = splitValues(line);
  if (!values.ok()) return Refusal{values.refusal()};
  std::vector<int> numbers;
  for (std::string_view value : values.value()) {
    const std::optional<int> number = wholeNumber(value);
    if (!number) {
      return Refusal{echoValue(value) + " is not a whole number from 0 to " +
                     std::to_string(kLargestBatchValue)};
    }
    numbers.push_back(*number);
  }
  if (numbers.size() != 3) {
    return Refusal{
        "expected three values (primary voltage, secondary voltage, secondary current), found " +
        std::to_string(numbers.size())};
  }
  return BatchInputs{numbers[0], numbers[1], numbers[2]};
}

}  // namespace

std::string echoValue(std::string_view value) {
  std::size_t cut = std::min(value.size(), kLongestEcho);
  // Not inside a letter: back to its first byte (a UTF-8 letter has at most
  // three more).
  for (int back = 0; back < 3 && cut > 0 && cut < value.size(); ++back) {
    if ((static_cast<unsigned char>(value[cut]) & 0xC0u) != 0x80u) break;
    --cut;
  }
  return "'" + printableText(value.substr(0, cut)) + (cut < value.size() ? "...'" : "'");
}

Parsed<BatchInputs> parseDesignLine(std::string_view line) {
  // The usual line, read in one pass without allocating; anything unusual,
  // a refusal included, takes the full reading.
  int numbers[3];
  std::size_t at = 0;
  auto skipBlanks = [&] {
    while (at < line.size() && isBlank(line[at])) ++at;
  };
  skipBlanks();
  for (int& number : numbers) {
    if (&number != numbers) {
      const std::size_t beforeSeparator = at;
      skipBlanks();
      if (at < line.size() && line[at] == ',') {
        ++at;
        skipBlanks();
      } else if (at == beforeSeparator) {
        return parseInFull(line);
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
  if (at != line.size()) return parseInFull(line);
  return BatchInputs{numbers[0], numbers[1], numbers[2]};
}

BatchDesign computeBatchDesign(const BatchInputs& inputs) {
  BatchDesign result;
  result.inputs = inputs;
  DesignValues& design = result.design;
  design.primaryVoltage = static_cast<float>(inputs.primaryVoltage);
  design.secondaryVoltage = static_cast<float>(inputs.secondaryVoltage);
  design.secondaryCurrent = static_cast<float>(inputs.secondaryCurrent);
  std::size_t& step = result.completedSteps;
  try {
    for (; step < kDesignSteps.size(); ++step) {
      if (!kDesignSteps[step].run(design)) result.tableGaps |= std::uint32_t{1} << step;
    }
  } catch (const RunError& error) {
    result.error = error.number;
  }
  return result;
}

}  // namespace dalmoret

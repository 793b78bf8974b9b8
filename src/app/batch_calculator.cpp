// The batch calculator: designs computed without a screen, for scripts and
// for checking. Each design starts from a fresh record (every field 0), so
// one line never depends on the lines before it.

#include "app/batch_calculator.hpp"

#include <array>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/result_lines.hpp"
#include "app/shortest_decimal.hpp"
#include "design/design_values.hpp"
#include "runtime/parsed.hpp"
#include "runtime/run_error.hpp"
#include "runtime/text.hpp"

namespace dalmoret {

namespace {

constexpr std::string_view kName = "dalmoret --calc: ";
constexpr std::string_view kUsage =
    "usage: dalmoret --calc [--json] [V1 V2 I]\n"
    "\n"
    "Computes the transformer for primary voltage V1, secondary voltage V2 and\n"
    "secondary current I, whole numbers from 0 to 9999. Without numbers, reads one\n"
    "design per line of standard input: three numbers separated by blanks or\n"
    "commas; blank lines are skipped. A refused line is reported on standard error\n"
    "and skipped, and the exit status is then 2.\n"
    "\n"
    "  --json   one JSON object per design instead of the two result screens\n"
    "  --help   this text\n";
constexpr std::string_view kShortUsage = "usage: dalmoret --calc [--json] [V1 V2 I]\n";

// The entry field takes at most four digits.
constexpr int kLargestValue = 9999;
// Longer lines are refused without being kept in memory.
constexpr std::size_t kLongestLine = 1000;
// Longest piece of a refused value echoed in a message.
constexpr std::size_t kLongestEcho = 20;

enum class OutputForm { kPlain, kJson };

struct Inputs {
  int primaryVoltage = 0;
  int secondaryVoltage = 0;
  int secondaryCurrent = 0;
};

struct Outcome {
  DesignValues design;  // as computeDesign left it, before the screens shorten fields
  int error = 0;        // the run-time error that stopped the chain, 0 when none
  std::array<Text, 4> initialData;
  std::array<Text, 7> calculatedData;
};

bool isBlank(char character) { return character == ' ' || character == '\t' || character == '\r'; }

bool isDigit(char character) { return character >= '0' && character <= '9'; }

// A refused value as it may be shown on standard error: bytes that are not
// printable ASCII appear as \xNN, and a long value is cut.
std::string echo(std::string_view value) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string shown = "'";
  for (std::size_t index = 0; index < value.size() && index < kLongestEcho; ++index) {
    const auto code = static_cast<unsigned char>(value[index]);
    if (code >= 0x20 && code < 0x7f && code != '\\') {
      shown += static_cast<char>(code);
    } else {
      shown += "\\x";
      shown += kHexDigits[code >> 4];
      shown += kHexDigits[code & 0xf];
    }
  }
  if (value.size() > kLongestEcho) shown += "...";
  return shown + "'";
}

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
    if (value > kLargestValue) return std::nullopt;
  }
  return value;
}

// Reads the three inputs from one line.
Parsed<Inputs> parseInputs(std::string_view line) {
  const Parsed<std::vector<std::string_view>> values = splitValues(line);
  if (!values.ok()) return Refusal{values.refusal()};
  std::vector<int> numbers;
  for (std::string_view value : values.value()) {
    const std::optional<int> number = wholeNumber(value);
    if (!number) {
      return Refusal{echo(value) + " is not a whole number from 0 to " +
                     std::to_string(kLargestValue)};
    }
    numbers.push_back(*number);
  }
  if (numbers.size() != 3) {
    return Refusal{
        "expected three values (primary voltage, secondary voltage, secondary current), found " +
        std::to_string(numbers.size())};
  }
  return Inputs{numbers[0], numbers[1], numbers[2]};
}

Outcome calculate(const Inputs& inputs) {
  Outcome outcome;
  DesignValues& design = outcome.design;
  design.primaryVoltage = static_cast<float>(inputs.primaryVoltage);
  design.secondaryVoltage = static_cast<float>(inputs.secondaryVoltage);
  design.secondaryCurrent = static_cast<float>(inputs.secondaryCurrent);
  try {
    computeDesign(design);
    outcome.initialData = initialDataLines(design);
    // The screen shows three fields shortened; the record keeps them whole.
    DesignValues shown = design;
    shortenShownFields(shown);
    outcome.calculatedData = calculatedDataLines(shown);
  } catch (const RunError& error) {
    outcome.error = error.number;
    // Step 1 always completes, so the initial data stand even after a failure.
    outcome.initialData = initialDataLines(design);
  }
  return outcome;
}

void printPlain(const Outcome& outcome, std::ostream& output) {
  output << "DATOS INICIALES\n";
  for (const Text& line : outcome.initialData) output << toUtf8(line) << '\n';
  if (outcome.error != 0) {
    output << "Error " << outcome.error;
    const Text message = errorMessage(outcome.error);
    if (!message.empty()) output << ": " << toUtf8(message);
    output << '\n';
    return;
  }
  output << "DATOS CALCULADOS\n";
  for (const Text& line : outcome.calculatedData) output << toUtf8(line) << '\n';
}

std::string jsonString(std::string_view utf8) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string json = "\"";
  for (char character : utf8) {
    const auto code = static_cast<unsigned char>(character);
    if (character == '"' || character == '\\') {
      json += '\\';
      json += character;
    } else if (code < 0x20) {
      json += "\\u00";
      json += kHexDigits[code >> 4];
      json += kHexDigits[code & 0xf];
    } else {
      json += character;
    }
  }
  return json + "\"";
}

// The shortest decimal that reads back to the same single.
std::string jsonNumber(float value) { return shortestDecimal(value); }

template <std::size_t kCount>
std::string jsonLines(const std::array<Text, kCount>& lines) {
  std::string json = "[";
  for (std::size_t index = 0; index < kCount; ++index) {
    if (index > 0) json += ',';
    json += jsonString(toUtf8(lines[index]));
  }
  return json + "]";
}

void printJson(const Inputs& inputs, const Outcome& outcome, std::ostream& output) {
  output << "{\"input\":[" << inputs.primaryVoltage << ',' << inputs.secondaryVoltage << ','
         << inputs.secondaryCurrent << "],\"error\":" << outcome.error
         << ",\"message\":" << jsonString(toUtf8(errorMessage(outcome.error))) << ",\"design\":{";
  bool first = true;
  for (const DesignField& field : kDesignFields) {
    if (!first) output << ',';
    first = false;
    output << '"' << field.name << "\":" << jsonNumber(outcome.design.*field.field);
  }
  output << '}';
  if (outcome.error == 0) {
    output << ",\"initialData\":" << jsonLines(outcome.initialData)
           << ",\"calculatedData\":" << jsonLines(outcome.calculatedData);
  } else {
    output << ",\"initialData\":null,\"calculatedData\":null";
  }
  output << "}\n";
}

// Reads one line without its line feed. A line longer than kLongestLine is
// consumed to its end but not kept; `tooLong` tells. False at the end of input.
bool readLine(std::istream& input, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  bool any = false;
  std::istream::int_type next;
  while ((next = input.get()) != std::istream::traits_type::eof()) {
    any = true;
    const char character = std::istream::traits_type::to_char_type(next);
    if (character == '\n') return true;
    if (line.size() < kLongestLine) {
      line += character;
    } else {
      tooLong = true;
    }
  }
  return any;
}

bool isBlankLine(std::string_view line) {
  for (char character : line) {
    if (!isBlank(character)) return false;
  }
  return true;
}

}  // namespace

int runBatchCalculator(const std::vector<std::string>& arguments, std::istream& input,
                       std::ostream& output, std::ostream& errors) {
  OutputForm form = OutputForm::kPlain;
  std::string commandLineValues;
  bool valuesGiven = false;
  for (const std::string& argument : arguments) {
    const bool isOption = argument.size() > 1 && argument[0] == '-' && !isDigit(argument[1]);
    if (argument == "--json") {
      form = OutputForm::kJson;
    } else if (argument == "--help" || argument == "-h") {
      output << kUsage;
      return 0;
    } else if (isOption) {
      errors << kName << "unknown option " << echo(argument) << "\n" << kShortUsage;
      return 2;
    } else {
      commandLineValues += argument;
      commandLineValues += ' ';
      valuesGiven = true;
    }
  }

  auto compute = [&](const Inputs& inputs) {
    const Outcome outcome = calculate(inputs);
    if (form == OutputForm::kJson) {
      printJson(inputs, outcome, output);
    } else {
      printPlain(outcome, output);
    }
  };

  int status = 0;
  if (valuesGiven) {
    const Parsed<Inputs> inputs = parseInputs(commandLineValues);
    if (!inputs.ok()) {
      errors << kName << inputs.refusal() << "\n" << kShortUsage;
      return 2;
    }
    compute(inputs.value());
  } else {
    std::string line;
    bool tooLong = false;
    bool printedAny = false;
    for (long lineNumber = 1; readLine(input, line, tooLong); ++lineNumber) {
      if (!tooLong && isBlankLine(line)) continue;
      const Parsed<Inputs> inputs =
          tooLong
              ? Refusal{"the line is longer than " + std::to_string(kLongestLine) + " characters"}
              : parseInputs(line);
      if (!inputs.ok()) {
        errors << kName << "line " << lineNumber << ": " << inputs.refusal() << "; skipped\n";
        status = 2;
        continue;
      }
      // Plain designs are set apart by an empty line; JSON has one per line.
      if (printedAny && form == OutputForm::kPlain) output << '\n';
      compute(inputs.value());
      printedAny = true;
    }
    if (input.bad()) {
      errors << kName << "standard input could not be read to its end\n";
      status = 2;
    }
  }

  output.flush();
  if (!output) {
    errors << kName << "the results could not be written\n";
    return 1;
  }
  return status;
}

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#include "batch/batch_line.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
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

// Where a comma may be a value's decimal separator: nowhere; only before a
// digit ("0,5", ",5"), where blanks separate the values; or wherever a point
// may stand ("5,"), in a cell of its own (between semicolons, in quotes, in
// a field of the page).
enum class Decimals { point, commaBeforeDigit, pointOrComma };

struct Cell {
  std::string_view text;
  Decimals decimals;
};

struct Reading {
  std::vector<std::string_view> values;
  Decimals decimals;
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A spreadsheet ends a row with a separator, or several for empty cells:
// those (and the blanks between them) end the line.
std::string_view withoutTrailingSeparators(std::string_view line) {
  line = trimmed(line);
  while (!line.empty() && (line.back() == ',' || line.back() == ';')) {
    line = trimmed(line.substr(0, line.size() - 1));
  }
  return line;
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
    if (value.empty()) return Refusal{translate("a value is missing before a semicolon")};
    values.push_back(value);
    if (end == std::string_view::npos) return values;
    line.remove_prefix(end + 1);
  }
}

// A comma before a digit that follows a digit or a blank: a decimal comma
// where blanks separate the values. A comma that starts the line is an empty
// cell before it.
bool hasCommaBeforeDigit(std::string_view line) {
  for (std::size_t at = 1; at + 1 < line.size(); ++at) {
    if (line[at] == ',' && isDigit(line[at + 1]) &&
        (isDigit(line[at - 1]) || isBlank(line[at - 1]))) {
      return true;
    }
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

// Below any single but zero, and above the largest value.
constexpr int kSmallestPower = -60;
constexpr int kLargestPower = 4;

std::string notANumber(std::string_view text) {
  return translate("{1} is not a number from 0 to {2}",
                   {echoValue(text), std::to_string(kLargestBatchValue)});
}

// A value from 0 to 9999: digits with at most one decimal separator (a point
// with a digit on at least one side, ".5" or "5.", or a comma where
// `decimals` lets it stand), then an exponent as the program writes one
// ("1e-04", "3.3E+08"). Read as the number model reads typed digits, stored
// as a single. One, two or three digits, then a separator and three more
// ("1.000", "1,250") are refused: one reader takes the separator for a
// decimal one and another for one between thousands. The value also as
// the double nearest its decimal, for the winding design.
struct TypedValue {
  float single;
  double typed;
};
Result<TypedValue> valueOf(std::string_view text, Decimals decimals, LineReading reading) {
  std::string number;
  int wholeDigits = 0;  // not counting leading zeros
  int leadingZeros = 0;
  int fractionDigits = 0;
  char separator = 0;
  bool digitSeen = false;
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    const char character = text[at];
    const bool nextIsDigit = at + 1 < text.size() && isDigit(text[at + 1]);
    const bool decimalComma =
        character == ',' && (decimals == Decimals::pointOrComma ||
                             (decimals == Decimals::commaBeforeDigit && nextIsDigit));
    if (isDigit(character)) {
      digitSeen = true;
      if (separator != 0) {
        ++fractionDigits;
      } else if (wholeDigits > 0 || character != '0') {
        ++wholeDigits;
      } else {
        ++leadingZeros;
      }
      number += character;
    } else if ((character == '.' || decimalComma) && separator == 0) {
      separator = character;
      number += '.';
    } else {
      break;
    }
  }
  if (!digitSeen) return Refusal{notANumber(text)};
  // The exponent: at most a few digits count, for the range is checked
  // from the power of ten.
  long exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    const std::size_t digitsStart = at;
    for (; at < text.size() && isDigit(text[at]); ++at) {
      if (exponent < 1000) exponent = exponent * 10 + (text[at] - '0');
    }
    if (at == digitsStart) return Refusal{notANumber(text)};
    if (negative) exponent = -exponent;
  } else if (separator != 0 && fractionDigits == 3 && wholeDigits > 0 && wholeDigits <= 3 &&
             leadingZeros == 0) {
    const std::string_view whole = text.substr(0, static_cast<std::size_t>(wholeDigits));
    std::string_view fraction = text.substr(static_cast<std::size_t>(wholeDigits) + 1, 3);
    const std::string thousands = std::string(whole) + std::string(fraction);
    while (fraction.back() == '0') {
      fraction.remove_suffix(1);
      if (fraction.empty()) break;
    }
    const std::string decimal =
        std::string(whole) + (fraction.empty() ? "" : "." + std::string(fraction));
    const char* const refusal =
        separator == '.' ? translatable(
                               "{1} can be read two ways: {2} with a decimal point or {3} "
                               "with a point between thousands; write {2} or {3}")
                         : translatable(
                               "{1} can be read two ways: {2} with a decimal comma or {3} "
                               "with a comma between thousands; write {2} or {3}");
    return Refusal{translate(refusal, {echoValue(text), decimal, thousands})};
  }
  if (at != text.size()) return Refusal{notANumber(text)};
  // The power of ten of the first digit that is not a zero, and so whether
  // the value is above the range or below every single.
  if (number.find_first_not_of("0.") == std::string::npos) return TypedValue{0.0F, 0.0};
  const std::size_t firstSignificant = number.find_first_not_of("0.");
  const std::size_t point = number.find('.');
  const long digitsBefore =
      point == std::string::npos || point > firstSignificant
          ? static_cast<long>((point == std::string::npos ? number.size() : point) -
                              firstSignificant)
          : -static_cast<long>(firstSignificant - point - 1);
  const long power = digitsBefore + exponent;
  if (power > kLargestPower) return Refusal{notANumber(text)};
  if (power < kSmallestPower) return TypedValue{0.0F, 0.0};
  if (exponent != 0) number += "E" + std::to_string(exponent);
  const Extended value = textValue(number);
  if (value > kLargestBatchValue) return Refusal{notANumber(text)};
  if (reading == LineReading::singles) return TypedValue{storeSingle(value), 0.0};
  // The C library reads the checked digits (numbers keep the C locale).
  return TypedValue{storeSingle(value), std::strtod(number.c_str(), nullptr)};
}

// The design of a reading, or why it gives none.
// The design of a line's cells, `cellAt(index)` the cell at `index` of
// `count`: every cell is read, so that a bad value is named before a wrong
// count, and only the first three are kept, so that nothing is allocated.
template <typename CellAt>
Result<BatchInputs> designOf(std::size_t count, CellAt cellAt, LineReading lineReading) {
  std::array<TypedValue, 3> numbers{};
  for (std::size_t index = 0; index < count; ++index) {
    const Cell cell = cellAt(index);
    const Result<TypedValue> number = valueOf(cell.text, cell.decimals, lineReading);
    DALMORET_RETURN_IF_FAILED(number);
    if (index < numbers.size()) numbers[index] = number.value();
  }
  if (count != numbers.size()) {
    return Refusal{translate(
        "expected three values (primary voltage, secondary voltage, secondary current), found {1}",
        {std::to_string(count)})};
  }
  return BatchInputs{numbers[0].single, numbers[1].single, numbers[2].single,
                     numbers[0].typed,  numbers[1].typed,  numbers[2].typed};
}

Result<BatchInputs> designOf(const Reading& reading, LineReading lineReading) {
  return designOf(
      reading.values.size(),
      [&](std::size_t index) {
        return Cell{reading.values[index], reading.decimals};
      },
      lineReading);
}

std::string shownValues(const std::vector<std::string_view>& values) {
  std::string shown;
  for (std::string_view value : values) {
    if (!shown.empty()) shown += " | ";
    shown += printableText(value);
  }
  return shown;
}

bool sameInputs(const BatchInputs& first, const BatchInputs& second) {
  return first.primaryVoltage == second.primaryVoltage &&
         first.secondaryVoltage == second.secondaryVoltage &&
         first.secondaryCurrent == second.secondaryCurrent;
}

// A line with cells in double quotes, as a spreadsheet exports them: the
// cells between semicolons if there is one outside the quotes, else between
// commas if there is one, else between blanks. A quoted cell is one value,
// whose comma is a decimal comma; a doubled quote inside it stands for a
// quote.
Result<BatchInputs> parseQuoted(std::string_view line, LineReading lineReading) {
  char separator = ' ';
  bool inQuotes = false;
  for (const char character : line) {
    if (character == '"') inQuotes = !inQuotes;
    if (inQuotes) continue;
    if (character == ';') separator = ';';
    if (character == ',' && separator == ' ') separator = ',';
  }
  if (inQuotes) return Refusal{translate("a quote is not closed")};
  auto isSeparator = [&](char character) {
    return separator == ' ' ? isBlank(character) : character == separator;
  };
  // Each cell's text without its quotes, and how its commas are read.
  std::vector<std::pair<std::string, Decimals>> texts;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at == line.size()) break;
    const std::size_t start = at;
    if (line[at] == '"') {
      std::string text;
      for (++at; at < line.size(); ++at) {
        if (line[at] != '"') {
          text += line[at];
        } else if (at + 1 < line.size() && line[at + 1] == '"') {
          text += '"';
          ++at;
        } else {
          ++at;
          break;
        }
      }
      // Between blanks, a blank must follow; else blanks, then the separator.
      if (separator != ' ') {
        while (at < line.size() && isBlank(line[at])) ++at;
      }
      if (at < line.size() && !isSeparator(line[at])) {
        while (at < line.size() && !isSeparator(line[at])) ++at;
        return Refusal{notANumber(trimmed(line.substr(start, at - start)))};
      }
      texts.emplace_back(std::string(trimmed(text)), Decimals::pointOrComma);
    } else {
      while (at < line.size() && !isSeparator(line[at])) ++at;
      const std::string_view text = trimmed(line.substr(start, at - start));
      if (text.empty()) {
        return Refusal{separator == ';' ? translate("a value is missing before a semicolon")
                                        : translate("a value is missing before a comma")};
      }
      texts.emplace_back(std::string(text),
                         separator == ',' ? Decimals::point : Decimals::pointOrComma);
    }
    if (at < line.size()) ++at;  // the separator
  }
  return designOf(
      texts.size(),
      [&](std::size_t index) {
        return Cell{texts[index].first, texts[index].second};
      },
      lineReading);
}

// The full reading of a line, which finds the reason for any refusal.
Result<BatchInputs> parseInFull(std::string_view line, LineReading lineReading) {
  line = withoutTrailingSeparators(line);
  if (line.find('"') != std::string_view::npos) return parseQuoted(line, lineReading);
  if (line.find(';') != std::string_view::npos) {
    const Result<std::vector<std::string_view>> values = splitAtSemicolons(line);
    DALMORET_RETURN_IF_FAILED(values);
    return designOf({values.value(), Decimals::pointOrComma}, lineReading);
  }
  const Result<std::vector<std::string_view>> separated = splitAtBlanksOrCommas(line);
  if (!hasCommaBeforeDigit(line) || !hasBlankSeparator(line)) {
    DALMORET_RETURN_IF_FAILED(separated);
    return designOf({separated.value(), Decimals::point}, lineReading);
  }
  // Blanks between the values and a comma before a digit: the comma may be
  // a decimal comma ("230 12 0,5") or a separator ("230 12 ,5"). The line
  // is read one way only when the other gives no design or the same one; a
  // line whose decimal-comma reading fails is never read with commas as
  // separators ("12 1,5").
  const Reading decimalCommas{splitAtBlanks(line), Decimals::commaBeforeDigit};
  Result<BatchInputs> design = designOf(decimalCommas, lineReading);
  const Result<BatchInputs> commaSeparated =
      separated.ok() ? designOf({separated.value(), Decimals::point}, lineReading)
                     : Result<BatchInputs>{separated.failure()};
  if (!commaSeparated.ok() || (design.ok() && sameInputs(design.value(), commaSeparated.value()))) {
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

Result<BatchInputs> parseDesignLine(std::string_view line, LineReading reading) {
  // The usual line, whole numbers between blanks or commas, read in one pass
  // without allocating; anything else, a refusal included, takes the full
  // reading.
  int numbers[3];
  std::size_t at = 0;
  bool blankSeparator = false;
  bool commaBeforeDigit = false;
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
        const std::size_t afterComma = at;
        skipBlanks();
        commaBeforeDigit = commaBeforeDigit || at == afterComma;
      } else if (at == beforeSeparator) {
        return parseInFull(line, reading);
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
    if (at == start || number > kLargestBatchValue) return parseInFull(line, reading);
  }
  skipBlanks();
  if (at != line.size() || (blankSeparator && commaBeforeDigit)) return parseInFull(line, reading);
  return BatchInputs{static_cast<float>(numbers[0]),  static_cast<float>(numbers[1]),
                     static_cast<float>(numbers[2]),  static_cast<double>(numbers[0]),
                     static_cast<double>(numbers[1]), static_cast<double>(numbers[2])};
}

Result<float> parseDesignValue(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return Refusal{translate("a value is missing")};
  const Result<TypedValue> value = valueOf(text, Decimals::pointOrComma, LineReading::singles);
  DALMORET_RETURN_IF_FAILED(value);
  return value.value().single;
}

}  // namespace dalmoret

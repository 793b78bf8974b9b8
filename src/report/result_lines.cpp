// SPDX-License-Identifier: MIT
#include "report/result_lines.hpp"

#include "runtime/number.hpp"

namespace dalmoret {

namespace {

// Makes the lines of both result screens from their tables of forms, and cuts long numbers in the
// design itself, so that a field holds the value its shortened text spells. calculatedDataLines
// formats the fields as they stand, so shortenShownFields has to run before it for the cuts to
// show.
template <std::size_t kCount>
std::array<Text, kCount> resultLines(const ResultLineForm (&forms)[kCount],
                                     const DesignValues& design) {
  std::array<Text, kCount> lines;
  for (std::size_t index = 0; index < kCount; ++index) {
    const ResultLineForm& form = forms[index];
    lines[index] = form.label + numberText(design.*form.field) + form.unit;
  }
  return lines;
}

}  // namespace

TextWriter writeFittedNumberText(TextWriter out, float& field, int maximumLength) {
  const TextWriter start = out;
  out = writeNumberText(out, field);
  const auto length = static_cast<std::size_t>(out.position() - start.position());
  if (length <= static_cast<std::size_t>(maximumLength)) return out;
  // The cut drops digits without rounding: 1234.567 cut to 7 characters reads back as 1234.56. The
  // new text is then written from `start`, over the first one.
  field = storeSingle(textValue(Text(start.position(), static_cast<std::size_t>(maximumLength))));
  return writeNumberText(start, field);
}

void fitNumber(float& field, int maximumLength) {
  char text[kLongestNumberText];
  // Only the change to `field` is wanted; the text goes into a scratch buffer.
  static_cast<void>(
      writeFittedNumberText(TextWriter(text, kLongestNumberText), field, maximumLength));
}

std::array<Text, 4> initialDataLines(const DesignValues& design) {
  return resultLines(kInitialDataForms, design);
}

void shortenShownFields(DesignValues& design) {
  for (const ResultLineForm& form : kCalculatedDataForms) {
    if (form.shownLength > 0) fitNumber(design.*form.field, form.shownLength);
  }
}

std::array<Text, 7> calculatedDataLines(const DesignValues& design) {
  return resultLines(kCalculatedDataForms, design);
}

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#include "batch/batch_format.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "batch/design_request.hpp"
#include "report/result_lines.hpp"
#include "runtime/decimal_text.hpp"
#include "runtime/number.hpp"
#include "runtime/run_error.hpp"
#include "runtime/text.hpp"
#include "runtime/translation.hpp"
#include "sheet/design_text.hpp"
#include "winding/winding_design.hpp"

namespace dalmoret {

namespace {

// The values the screens leave out, shown by the plain form with --all.
constexpr ResultLineForm kExtraForms[] = {
    {"Potencia Primario    ", &DesignValues::primaryPower, " VA"},
    {"Seccion Nucleo       ", &DesignValues::coreSection, " cm\xFD"},
    {"Ancho Nucleo         ", &DesignValues::coreWidth, " mm"},
    {"Espiras por Voltio   ", &DesignValues::turnsPerVolt, ""},
    {"Seccion Secundario   ", &DesignValues::secondaryWireSection, " mm\xFD"},
    {"Corriente Primario   ", &DesignValues::primaryCurrent, " A"},
    {"Seccion Primario     ", &DesignValues::primaryWireSection, " mm\xFD"},
};

// The note a plain design gets where a look-up found no row: {1} is the key's
// value, {2} the value the field keeps. Each names the table, the key as the
// user knows it and the field by its label on the screens (or with --all).
struct NoteForm {
  // Ties a note to a step: the constructor gives the note to the step of kDesignSteps that writes
  // this same field, so a note whose field no step writes is not kept.
  float DesignValues::*field;
  const char* english;
};

// These texts are UTF-8 already and go through translate(), not toUtf8() as the labels above do.
// Their wording repeats labels of the result lines, so a label changed there has to be changed
// here too.
constexpr NoteForm kNoteForms[] = {
    {&DesignValues::primaryPower,
     translatable("Note: the efficiency table has no row for a power of {1} VA; "
                  "\"Potencia Primario\" stays {2}")},
    {&DesignValues::laminationNumber,
     translatable("Note: the lamination table has no row for a core width of {1} mm; "
                  "\"Laminacion Nro\" stays {2}")},
    {&DesignValues::coreWeight,
     translatable("Note: the weight table has no row for lamination number {1}; "
                  "\"Peso en Kgs\" stays {2}")},
    {&DesignValues::bobbinNumber,
     translatable("Note: the bobbin table has no row for a core width of {1} mm; "
                  "\"Carrete Nro\" stays {2}")},
    {&DesignValues::primaryWireDiameter,
     translatable("Note: the wire table has no row for a primary wire section of {1} mm²; "
                  "\"Alambre Primario φ\" stays {2}")},
};

// A note cut where its values go, once, rather than each time it is written.
std::vector<NotePart> noteParts(std::string_view note) {
  // "a {1} b {2}" becomes {"a ", 1}, {" b ", 2} and {"", 0}. The last part has slot 0 even when
  // its text is empty, which is the end mark appendNote stops at. A brace that opens neither {1}
  // nor {2} also ends the cutting, and the whole rest is kept as text.
  std::vector<NotePart> parts;
  for (;;) {
    const std::size_t open = note.find('{');
    const bool slot = open + 2 < note.size() && note[open + 2] == '}' &&
                      (note[open + 1] == '1' || note[open + 1] == '2');
    parts.push_back(
        {std::string(note.substr(0, slot ? open : note.size())), slot ? note[open + 1] - '0' : 0});
    if (!slot) return parts;
    // Past the three characters of the slot, "{1}" or "{2}", so that the next round searches the
    // text after it.
    note.remove_prefix(open + 3);
  }
}

// A plain range test: unlike std::isdigit it does not depend on the locale, and it takes the
// negative char values that UTF-8 bytes may have.
bool isDigit(char character) { return character >= '0' && character <= '9'; }

// The longest text of a long.
constexpr std::size_t kLongestLong = 20;

std::string_view fieldName(float DesignValues::*field) {
  for (const DesignField& named : kDesignFields) {
    if (named.field == field) return named.name;
  }
  return {};
}

// The first step that writes the field, or kDesignSteps.size() when no step does, as for a typed
// value. That result is not an index: it may be compared with completedSteps but not used to reach
// a step.
std::size_t stepOf(float DesignValues::*field) {
  for (std::size_t step = 0; step < kDesignSteps.size(); ++step) {
    if (kDesignSteps[step].field == field) return step;
  }
  return kDesignSteps.size();
}

std::string jsonString(std::string_view utf8) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string json = "\"";
  for (char character : utf8) {
    // Taken as unsigned so that the bytes of a UTF-8 letter, 0x80 and above, are not mistaken for
    // control characters where char is signed; they are copied as they are.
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

// `text` as one CSV field, each character as `shown` gives it, quoted when
// it then holds the separator, a quote or a line end (a quote inside
// doubled): at most 2 + 2 · text.size() bytes.
template <typename Shown>
TextWriter writeCsvField(TextWriter out, std::string_view text, char separator, Shown shown) {
  // A first pass, because the opening quote has to be written before the character that makes it
  // necessary is reached. Both passes look at the character as `shown` gives it, so what is tested
  // is what is written.
  const bool quoted = std::any_of(text.begin(), text.end(), [&](char character) {
    const char seen = shown(character);
    return seen == separator || seen == '"' || seen == '\r' || seen == '\n';
  });
  if (quoted) out.put('"');
  for (const char character : text) {
    const char seen = shown(character);
    // a"b is written "a""b", six bytes of the eight allowed for three characters.
    if (quoted && seen == '"') out.put('"');
    out.put(seen);
  }
  if (quoted) out.put('"');
  return out;
}

// A CSV field, quoted when it holds the separator, a quote or a line end.
std::string csvField(std::string_view text, char separator) {
  std::string field;
  // The room covers the worst case, a text made of quotes alone: each is doubled and two more
  // enclose them.
  appendWritten(field, 2 + 2 * text.size(), [&](TextWriter out) {
    return writeCsvField(out, text, separator, [](char character) { return character; });
  });
  return field;
}

void appendWhole(OutputBuffer& out, long value) {
  out.appendWith(kLongestLong, [&](TextWriter at) {
    // Twenty characters hold the lowest 64-bit value, -9223372036854775808, sign included, so
    // to_chars does not run out of room and its error code needs no test. It writes no terminating
    // zero; the returned end tells the writer how far it got.
    char* const start = at.reserve(kLongestLong);
    at.advanceTo(std::to_chars(start, start + kLongestLong, value).ptr);
    return at;
  });
}

// For the JSON figures, which need a decimal point whatever the CSV style; appendNumber is the
// variant that can change the sign.
void appendShortest(OutputBuffer& out, float value) {
  out.appendWith(kLongestShortestSingle,
                 [&](TextWriter at) { return writeShortestDecimal(at, value); });
}

}  // namespace

// Does the work that is the same for every design, so that the write methods, all const, mostly
// copy. Separator and decimal sign are chosen together and so always differ: a number on its own
// never needs quotes in a CSV row.
BatchFormatter::BatchFormatter(BatchForm chosen, BatchSheet sheetChosen, CsvStyle csvStyle)
    : form(chosen),
      sheet(sheetChosen),
      csvSeparator(csvStyle == CsvStyle::semicolonsAndCommas ? ';' : ','),
      csvDecimal(csvStyle == CsvStyle::semicolonsAndCommas ? ',' : '.') {
  const bool json = form == BatchForm::json;
  // Plain lines end with their unit and a line feed; JSON lines are strings
  // whose quotes open in the prefix and close in the suffix.
  auto encode = [&](const ResultLineForm& line) {
    const std::string label = toUtf8(line.label);
    const std::string unit = toUtf8(line.unit);
    if (json) {
      const std::string quotedLabel = jsonString(label);
      const std::string quotedUnit = jsonString(unit);
      // The label loses its closing quote and the unit its opening one, so prefix, number and
      // suffix join into a single JSON string: "Ancho Nucleo         , then 32, then  mm".
      // Escaping is done before the cut. A label or unit longer than ShortPiece::kRoom bytes once
      // encoded throws out of the constructor.
      return EncodedLine{
          ShortPiece(std::string_view(quotedLabel).substr(0, quotedLabel.size() - 1)), line.field,
          ShortPiece(std::string_view(quotedUnit).substr(1)), line.shownLength, stepOf(line.field)};
    }
    return EncodedLine{ShortPiece(label), line.field, ShortPiece(unit + "\n"), line.shownLength,
                       stepOf(line.field)};
  };
  for (const ResultLineForm& line : kInitialDataForms) initialLines.push_back(encode(line));
  for (const ResultLineForm& line : kCalculatedDataForms) calculatedLines.push_back(encode(line));
  for (const ResultLineForm& line : kExtraForms) extraLines.push_back(encode(line));

  for (int number = 0; number < static_cast<int>(messages.size()); ++number) {
    const std::string message = toUtf8(errorMessage(number));
    // Each message is stored ready to append: with its leading colon for the plain forms, or
    // nothing when there is no text; in quotes for JSON, where an empty message becomes ""; and
    // quoted for CSV only if it needs it. The writers must not quote it again.
    std::string& written = messages[static_cast<std::size_t>(number)];
    switch (form) {
      case BatchForm::plain:
      case BatchForm::plainWithAll:
        written = message.empty() ? "" : ": " + message;
        break;
      case BatchForm::json:
        written = jsonString(message);
        break;
      case BatchForm::csv:
        written = csvField(message, csvSeparator);
        break;
    }
  }
  for (std::size_t step = 0; step < kDesignSteps.size(); ++step) {
    stepFieldNames[step] = fieldName(kDesignSteps[step].field);
    // A step without a key is not a look-up; its key name stays empty and must not be asked for a
    // gap.
    if (kDesignSteps[step].key != nullptr) stepKeyNames[step] = fieldName(kDesignSteps[step].key);
    for (const NoteForm& note : kNoteForms) {
      // Translated before it is cut, so a translation may place {2} before {1}: each part carries
      // its slot number, and appendNote does not rely on their order. The note keeps the language
      // in force when the formatter was made.
      if (note.field == kDesignSteps[step].field) notes[step] = noteParts(translate(note.english));
    }
  }

  for (std::size_t index = 0; index < std::size(kDesignFields); ++index) {
    // The first key also opens the "design" object, which writeJson closes after the last field.
    // With primaryVoltage that piece takes 28 of the 32 bytes of a ShortPiece; a later name may
    // have up to 28 characters before the constructor throws.
    jsonFieldKeys[index] = ShortPiece((index == 0 ? ",\"design\":{\"" : ",\"") +
                                      std::string(kDesignFields[index].name) + "\":");
  }

  if (form == BatchForm::plain || form == BatchForm::plainWithAll) separatorText.push_back('\n');
  if (form == BatchForm::csv) {
    headerText += "line";
    headerText += csvSeparator;
    for (const DesignField& field : kDesignFields) {
      headerText += field.name;
      headerText += csvSeparator;
    }
    for (const char* name : {"error", "message", "stoppedAt"}) {
      headerText += name;
      headerText += csvSeparator;
    }
    headerText += "tableGaps";
    headerText += csvSeparator;
    headerText += "refused";
    if (sheet.shown) {
      // Marks where the sheet's part of the header begins, so that the separators of the columns
      // before it are left out of the count.
      const std::size_t start = headerText.size();
      appendWritten(headerText, kDesignCsvHeaderRoom,
                    [&](TextWriter out) { return writeDesignCsvHeader(out, csvSeparator); });
      const auto sheetSeparators = static_cast<std::size_t>(std::count(
          headerText.begin() + static_cast<std::ptrdiff_t>(start), headerText.end(), csvSeparator));
      // No separator was put after "refused", so the sheet's header brings one before each of its
      // columns, and counting separators counts columns: ",a,b" gives 2. One more stands for
      // sheet.warningSentences, so a refused row gets 3.
      headerText += csvSeparator;
      headerText += "sheet.warningSentences";
      noSheetColumns.assign(1 + sheetSeparators, csvSeparator);
    }
    headerText += '\n';
  }
}

void BatchFormatter::write(const BatchDesign& design, long line, OutputBuffer& out) const {
  switch (form) {
    case BatchForm::plain:
    case BatchForm::plainWithAll:
      writePlain(design, out);
      break;
    case BatchForm::json:
      writeJson(design, line, out);
      break;
    case BatchForm::csv:
      writeCsv(design, line, out);
      break;
  }
}

void BatchFormatter::writeRefused(long line, std::string_view reason, OutputBuffer& out) const {
  if (form == BatchForm::json) {
    // The plain forms match neither branch and leave the buffer untouched; writesRefusals() tells
    // a caller so beforehand.
    out.append("{\"line\":");
    appendWhole(out, line);
    out.append(",\"refused\":");
    out.append(jsonString(reason));
    out.append("}\n");
  } else if (form == BatchForm::csv) {
    appendWhole(out, line);
    // The design's fields, the error, message, stopping step and gaps empty.
    constexpr std::size_t kEmptyColumns = std::size(kDesignFields) + 4;
    // These separators and the one after the loop must match the header up to "refused". For 18
    // fields they are 22 + 1 = 23: one after "line", 18 after the fields, four after error,
    // message, stoppedAt and tableGaps. A column added to the header has to be added here and in
    // writeCsv.
    for (std::size_t column = 0; column < kEmptyColumns; ++column) out.append(csvSeparator);
    out.append(csvSeparator);
    out.append(csvField(reason, csvSeparator));
    out.append(noSheetColumns);
    out.append('\n');
  }
}

void BatchFormatter::appendLine(const EncodedLine& line, DesignValues& values, OutputBuffer& out) {
  out.append(line.prefix);
  // A reference, since the fitted writer may change the field itself. Callers therefore pass a
  // copy of the design, and print from the record whatever must stay whole.
  float& field = values.*line.field;
  out.appendWith(kLongestNumberText, [&](TextWriter at) {
    return line.shownLength > 0 ? writeFittedNumberText(at, field, line.shownLength)
                                : writeNumberText(at, field);
  });
  out.append(line.suffix);
}

void BatchFormatter::writePlain(const BatchDesign& design, OutputBuffer& out) const {
  // The screen shows three fields shortened; the record keeps them whole.
  DesignValues shown = design.design;
  out.append("DATOS INICIALES\n");
  for (const EncodedLine& line : initialLines) appendLine(line, shown, out);
  // A stopped design gets its error in place of the whole second screen, even if some of its
  // values were computed; with --all, those among the extra lines still appear below.
  if (design.stopped()) {
    out.append("Error ");
    appendWhole(out, design.error);
    // The remainder keeps the index within the 256 messages whatever the error number is; the
    // number printed before it is the full one.
    out.append(messages[static_cast<std::size_t>(design.error) % messages.size()]);
    out.append('\n');
  } else {
    out.append("DATOS CALCULADOS\n");
    for (const EncodedLine& line : calculatedLines) appendLine(line, shown, out);
  }
  if (form == BatchForm::plainWithAll) {
    // A second copy, because printing the screens may have shortened fields in `shown`.
    DesignValues whole = design.design;
    out.append("DATOS ADICIONALES\n");
    for (const EncodedLine& line : extraLines) {
      // A step that did not run left its field without a result. With completedSteps at 4, the
      // lines of steps 0 to 3 are written and that of step 4, which raised the error, is not.
      if (line.step < design.completedSteps) appendLine(line, whole, out);
    }
  }
  for (std::size_t step = 0; step < design.completedSteps; ++step) {
    // Given the record and not `shown`, so a note quotes the value the look-up really used, which
    // may have more digits than the line on the screen.
    if (design.hasGap(step)) appendNote(step, design.design, out);
  }
  // Written for a stopped design too: the sheet is worked out from the typed values and does not
  // depend on how far the chain came.
  if (sheet.shown) writeSheet(design, out);
}

void BatchFormatter::appendNote(std::size_t step, const DesignValues& design,
                                OutputBuffer& out) const {
  for (const NotePart& part : notes[step]) {
    out.append(part.text);
    if (part.slot == 0) break;
    // Slot 1 reads through the step's key, which is null for a step that is not a look-up; hence
    // this is called only for steps with their gap bit set.
    const float value =
        design.*(part.slot == 1 ? kDesignSteps[step].key : kDesignSteps[step].field);
    appendNumber(value, '.', out);
  }
  out.append('\n');
}

void BatchFormatter::writeJson(const BatchDesign& design, long line, OutputBuffer& out) const {
  // Both lists print from this one copy, initial data first, so a field shortened there stays
  // shortened in the calculated data. The "design" object and the gaps read the record and keep
  // full values.
  DesignValues shown = design.design;
  auto writeLines = [&](const std::vector<EncodedLine>& lines) {
    out.append('[');
    for (const EncodedLine& encoded : lines) {
      // Compares addresses to find the first element, which works because the loop variable is a
      // reference; a copy would put a comma before the first line as well.
      if (&encoded != &lines.front()) out.append(',');
      appendLine(encoded, shown, out);
    }
    out.append(']');
  };
  out.append('{');
  if (line > 0) {
    out.append("\"line\":");
    appendWhole(out, line);
    out.append(',');
  }
  out.append("\"input\":[");
  appendShortest(out, design.inputs.primaryVoltage);
  out.append(',');
  appendShortest(out, design.inputs.secondaryVoltage);
  out.append(',');
  appendShortest(out, design.inputs.secondaryCurrent);
  out.append("],\"error\":");
  appendWhole(out, design.error);
  out.append(",\"message\":");
  out.append(messages[static_cast<std::size_t>(design.error) % messages.size()]);
  if (design.stopped()) {
    out.append(",\"stoppedAt\":\"");
    // completedSteps is an index only when the chain stopped. After a full run it equals the
    // number of steps, one past the last name.
    out.append(stepFieldNames[design.completedSteps]);
    out.append('"');
  }
  // Every field is written, also those whose step did not run, so the object has the same keys for
  // each design. CSV leaves such fields empty instead; a JSON reader has to look at "stoppedAt".
  for (std::size_t index = 0; index < std::size(kDesignFields); ++index) {
    out.append(jsonFieldKeys[index]);
    appendShortest(out, design.design.*kDesignFields[index].field);
  }
  out.append('}');
  if (design.stopped()) {
    // Both keys stay present with null, while "stoppedAt" and "tableGaps" are left out when they
    // have nothing to tell.
    out.append(",\"initialData\":null,\"calculatedData\":null");
  } else {
    out.append(",\"initialData\":");
    writeLines(initialLines);
    out.append(",\"calculatedData\":");
    writeLines(calculatedLines);
  }
  if (design.tableGaps != 0) {
    out.append(",\"tableGaps\":[");
    bool first = true;
    for (std::size_t step = 0; step < design.completedSteps; ++step) {
      if (!design.hasGap(step)) continue;
      if (!first) out.append(',');
      first = false;
      out.append("{\"field\":\"");
      out.append(stepFieldNames[step]);
      out.append("\",\"key\":\"");
      out.append(stepKeyNames[step]);
      out.append("\",\"value\":");
      appendShortest(out, design.design.*kDesignSteps[step].key);
      out.append('}');
    }
    out.append(']');
  }
  // Before the closing brace: in JSON the sheet is a further member of this object and brings its
  // own leading comma.
  if (sheet.shown) writeSheet(design, out);
  out.append("}\n");
}

void BatchFormatter::appendNumber(float value, char decimal, OutputBuffer& out) {
  out.appendWith(kLongestShortestSingle, [&](TextWriter at) {
    // Kept before writing, as the writer moves on. The replacement then covers this number alone
    // and not what the buffer held before: 1.5 becomes 1,5.
    char* const start = at.position();
    at = writeShortestDecimal(at, value);
    if (decimal != '.') std::replace(start, at.position(), '.', decimal);
    return at;
  });
}

void BatchFormatter::writeCsv(const BatchDesign& design, long line, OutputBuffer& out) const {
  if (line > 0) appendWhole(out, line);
  out.append(csvSeparator);
  // The typed fields always stand; a field whose step did not run is left
  // empty, so it is not read as a result.
  constexpr std::size_t kTypedFields = 3;
  for (std::size_t index = 0; index < std::size(kDesignFields); ++index) {
    // Relies on kDesignFields listing the three typed fields first and then one field per step, in
    // step order. With completedSteps at 4, indexes 0 to 6 are filled and the rest empty; the
    // separator is written either way, so the columns stay in place.
    if (index < kTypedFields + design.completedSteps) {
      appendNumber(design.design.*kDesignFields[index].field, csvDecimal, out);
    }
    out.append(csvSeparator);
  }
  appendWhole(out, design.error);
  out.append(csvSeparator);
  out.append(messages[static_cast<std::size_t>(design.error) % messages.size()]);
  out.append(csvSeparator);
  if (design.stopped()) out.append(stepFieldNames[design.completedSteps]);
  out.append(csvSeparator);
  // The gaps are listed with "; ", so between semicolons the list is quoted.
  const bool quoted = csvSeparator == ';' && design.tableGaps != 0;
  // The list looks like "a (b 1,5); c (d 2)". With commas as separators the decimals are points
  // and the list holds no comma, so it needs no quotes there.
  if (quoted) out.append('"');
  bool first = true;
  for (std::size_t step = 0; step < design.completedSteps; ++step) {
    if (!design.hasGap(step)) continue;
    if (!first) out.append("; ");
    first = false;
    out.append(stepFieldNames[step]);
    out.append(" (");
    out.append(stepKeyNames[step]);
    out.append(' ');
    appendNumber(design.design.*kDesignSteps[step].key, csvDecimal, out);
    out.append(')');
  }
  if (quoted) out.append('"');
  out.append(csvSeparator);  // not refused
  if (sheet.shown) writeSheet(design, out);
  out.append('\n');
}

void BatchFormatter::writeSheet(const BatchDesign& design, OutputBuffer& out) const {
  const BatchInputs& typed = design.inputs;
  const Result<WindingRequest> request =
      classicRequest(typed.typedPrimaryVoltage, typed.typedSecondaryVoltage,
                     typed.typedSecondaryCurrent, sheet.hz);
  // Designed in place: the kilobytes of a design are not copied again
  // through a result.
  WindingDesign designed;
  // A refused request and a refused design end in the same `winding`, so the code below tests one
  // result. `designed` holds a design only when winding.ok(), and request.value() is read only
  // after ok().
  const Result<Done> winding = request.ok() ? designWindingInto(request.value(), designed)
                                            : Result<Done>(Refusal{request.refusal()});
  switch (form) {
    case BatchForm::plain:
    case BatchForm::plainWithAll:
      if (winding.ok()) {
        out.appendWith(designPlainRoom(designed),
                       [&](TextWriter at) { return writeDesignPlain(at, designed); });
      } else {
        // The title is written here because writeDesignPlain, which gives the whole sheet
        // otherwise, is not called for a refusal.
        out.append("HOJA DE BOBINADO\n");
        out.append(translate("No sheet: {1}", {winding.refusal()}));
        out.append('\n');
      }
      return;
    case BatchForm::json:
      out.append(",\"sheet\":");
      if (winding.ok()) {
        out.appendWith(designJsonRoom(designed),
                       [&](TextWriter at) { return writeDesignJson(at, designed); });
      } else {
        // A refusal gives two members, "sheet" as null and "sheetError" with the reason; a design
        // gives "sheet" alone.
        out.append("null,\"sheetError\":");
        out.append(jsonString(winding.refusal()));
      }
      return;
    case BatchForm::csv:
      break;
  }
  // The sheet's columns, then the empty sheetError or the reason, a
  // sentence, quoted as a field of its own.
  if (winding.ok()) {
    out.appendWith(kDesignCsvRoom, [&](TextWriter at) {
      return writeDesignCsv(at, designed, csvSeparator, csvDecimal);
    });
    out.append(csvSeparator);
  } else {
    out.appendWith(kRefusedCsvRoom,
                   [&](TextWriter at) { return writeRefusedCsv(at, csvSeparator); });
    out.append(csvSeparator);
    out.append(csvField(winding.refusal(), csvSeparator));
  }
  // Called for a refusal as well, with null, because the last column's separator is written there
  // and the row would otherwise be one column short.
  appendWarningSentences(winding.ok() ? &designed : nullptr, out);
}

void BatchFormatter::appendWarningSentences(const WindingDesign* designed,
                                            OutputBuffer& out) const {
  // Written before the early return, so a design without warnings still gets its empty column.
  out.append(csvSeparator);
  if (designed == nullptr || designed->warnings == 0) return;
  const WindingDesign& design = *designed;
  // Room for the sentences joined by spaces, and for each of their bytes
  // again should the field need quotes.
  const std::size_t sentencesRoom =
      static_cast<std::size_t>(std::popcount(design.warnings)) * (1 + kWarningSentenceRoom);
  out.appendWith(2 + 2 * sentencesRoom, [&](TextWriter at) {
    // The sentences one place on, where an opening quote would go before them.
    char* const field = at.reserve(2 + 2 * sentencesRoom);
    // Limited to half of the reserved room: the other half is for the quotes that may have to be
    // doubled once the text is known.
    TextWriter sentences(field + 1, sentencesRoom);
    for (int index = 0; index < kDesignWarningCount; ++index) {
      const auto warning = static_cast<DesignWarning>(index);
      if (!design.has(warning)) continue;
      if (sentences.position() != field + 1) sentences.put(' ');
      sentences = writeWarningSentence(sentences, design, warning);
    }
    char* const begin = field + 1;
    char* const end = sentences.position();
    // The numbers' decimal points, not the full stops, take the CSV's sign.
    for (char* place = begin + 1; place + 1 < end; ++place) {
      // "1.5 mm." becomes "1,5 mm.": a full stop has no digit after it. The loop leaves out the
      // first and last bytes, so both neighbours are inside the text. It runs before the search
      // for separators, which thus sees the final characters.
      if (*place == '.' && isDigit(place[-1]) && isDigit(place[1])) *place = csvDecimal;
    }
    std::size_t quotes = 0;
    bool quoted = false;
    for (const char* place = begin; place != end; ++place) {
      quotes += *place == '"' ? 1 : 0;
      quoted =
          quoted || *place == csvSeparator || *place == '"' || *place == '\r' || *place == '\n';
    }
    if (!quoted) {
      // The text moves one place back over itself, since no opening quote is needed; the ranges
      // overlap, which memcpy does not allow.
      std::memmove(field, begin, static_cast<std::size_t>(end - begin));
      at.advance(static_cast<std::size_t>(end - begin));
      return at;
    }
    // From the end back, each quote doubled, the field closed.
    char* written = end + quotes;
    *written = '"';
    // Backwards, so that no byte is overwritten before it is read. For a"b, at places 1 to 3 with
    // one quote to double, the closing quote goes to 5, b to 4, the doubled quote to 3 and 2, a to
    // 1 and the opening quote to 0: 3 + 1 + 2 = 6 bytes.
    for (const char* place = end; place != begin;) {
      --place;
      *--written = *place;
      if (*place == '"') *--written = '"';
    }
    *field = '"';
    at.advance(static_cast<std::size_t>(end - begin) + quotes + 2);
    return at;
  });
}

}  // namespace dalmoret

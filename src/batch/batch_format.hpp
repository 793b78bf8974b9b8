// SPDX-License-Identifier: MIT
#pragma once

// The forms a batch writes its designs in: the two result screens as text
// (optionally with the values the screens leave out), one JSON object a line,
// or CSV rows. Labels, units and messages are encoded to UTF-8 once, when the
// formatter is made; writing a design only copies bytes and number texts.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_design.hpp"
#include "batch/batch_io.hpp"
#include "runtime/result.hpp"
#include "winding/winding_design.hpp"

namespace dalmoret {

enum class BatchForm { plain, plainWithAll, json, csv };

// How CSV separates its fields and writes its decimals: commas and points, or,
// as a Spanish spreadsheet reads it, semicolons and decimal commas. The other
// forms always write points, in their figures and notes alike.
enum class CsvStyle { commasAndPoints, semicolonsAndCommas };

// Whether each design also gets its winding sheet (--sheet), and at what
// mains frequency (--hz).
struct BatchSheet {
  bool shown = false;
  int hz = 50;  // 50 or 60
};

// Immutable once made, so threads may share one.
// A piece of a note, as the formatter keeps it cut: its text, then the value
// of slot 1 (the look-up's key) or 2 (the field), or none (0) at its end.
struct NotePart {
  std::string text;
  int slot;
};

class BatchFormatter {
 public:
  explicit BatchFormatter(BatchForm form, BatchSheet sheet = {},
                          CsvStyle csvStyle = CsvStyle::commasAndPoints);

  // What comes before the first design: the CSV header row, else nothing.
  std::string_view header() const { return headerText; }
  // What stands between two designs: an empty line between plain designs.
  std::string_view separator() const { return separatorText; }

  // Whether a refused line gets a row of its own (JSON and CSV), rather
  // than only its message on standard error.
  bool writesRefusals() const { return form == BatchForm::json || form == BatchForm::csv; }

  // A design; `line` is its line of the input, written by JSON ("line") and
  // CSV (its column), or 0 for values from the command line (JSON then has
  // no "line", CSV an empty column).
  void write(const BatchDesign& design, long line, OutputBuffer& out) const;
  // The row of a refused line with the reason (JSON and CSV only).
  void writeRefused(long line, std::string_view reason, OutputBuffer& out) const;

 private:
  // A line made of prefix + numberText(field) + suffix.
  struct EncodedLine {
    ShortPiece prefix;
    float DesignValues::*field;
    ShortPiece suffix;
    int shownLength;   // the screen shortens the field to this; 0: never
    std::size_t step;  // the step of kDesignSteps that writes the field (extra values only)
  };

  // prefix, the field's number text and suffix; a field the screen shortens
  // is shortened in `values` first, as the screen does.
  static void appendLine(const EncodedLine& line, DesignValues& values, OutputBuffer& out);
  void writePlain(const BatchDesign& design, OutputBuffer& out) const;
  void writeJson(const BatchDesign& design, long line, OutputBuffer& out) const;
  void writeCsv(const BatchDesign& design, long line, OutputBuffer& out) const;
  // The winding sheet of a design in the form's way, after everything else.
  void writeSheet(const BatchDesign& design, OutputBuffer& out) const;
  // CSV's last column beside the warnings' keys: their Spanish sentences, as
  // the plain form gives them, the numbers with the CSV's decimal sign.
  // `designed` is null where the design was refused.
  void appendWarningSentences(const WindingDesign* designed, OutputBuffer& out) const;

  // The shortest decimal of `value` with `decimal` as its separator.
  static void appendNumber(float value, char decimal, OutputBuffer& out);
  // The note of a look-up that found no row, in the user's language.
  void appendNote(std::size_t step, const DesignValues& design, OutputBuffer& out) const;

  BatchForm form;
  BatchSheet sheet;
  char csvSeparator;
  char csvDecimal;
  std::string headerText;
  std::string separatorText;
  std::string noSheetColumns;  // the empty sheet columns of a refused CSV row
  std::vector<EncodedLine> initialLines;
  std::vector<EncodedLine> calculatedLines;
  std::vector<EncodedLine> extraLines;
  // By error number: the message as the form writes it.
  std::array<std::string, 256> messages;
  // By step: its field's name, and its key's name for a look-up.
  std::array<std::string_view, 15> stepFieldNames;
  std::array<std::string_view, 15> stepKeyNames;
  // By step: the note of a look-up that found no row, empty for the others.
  std::array<std::vector<NotePart>, 15> notes;
  // ",\"design\":{\"primaryVoltage\":" and ",\"name\":" for the others.
  // Each copied in one piece of a fixed size.
  std::array<ShortPiece, 18> jsonFieldKeys;
};

}  // namespace dalmoret

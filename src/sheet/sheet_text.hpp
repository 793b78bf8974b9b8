// SPDX-License-Identifier: MIT
#pragma once

// The winding sheet as text: Spanish lines for people, and the stable keys of
// its JSON object and CSV columns for programs. All text is UTF-8; its
// numbers are written as sheet_numbers.hpp says.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "sheet/sheet_numbers.hpp"
#include "sheet/winding_sheet.hpp"

namespace dalmoret {

// The one line every output carries: these are estimates, and from what.
std::string sheetAssumptions(const WindingSheet& sheet);

// A warning for people: what is wrong and what to do about it.
std::string warningSentence(const WindingSheet& sheet, SheetWarning warning);

// The writers below need room for the most they write, and may use all of
// that room.
inline constexpr std::size_t kFigureRoom = 64;        // one figure with its unit
inline constexpr std::size_t kSheetTextRoom = 16384;  // a whole sheet, every warning shown

// The figures for people, in the order every form shows them: the core, the
// two windings side by side, then the later sections. Each line writes its
// figure with its unit.
// Characters, not bytes, of a UTF-8 text.
constexpr std::size_t shownWidth(std::string_view text) {
  std::size_t width = 0;
  for (char character : text) width += (static_cast<unsigned char>(character) & 0xC0U) != 0x80U;
  return width;
}

template <typename Record>
struct FigureLine {
  // How many characters a figure of `bytes` bytes shows, for a figure that
  // may hold more than ASCII (a unit such as Ω, the dash of a missing
  // value); a line without one writes only ASCII.
  using WidthOf = std::size_t (*)(const Record& record, std::size_t bytes);

  constexpr FigureLine(std::string_view text, TextWriter (*writer)(const Record&, TextWriter),
                       WidthOf widthOf = nullptr)
      : label(text), labelWidth(shownWidth(text)), write(writer), width(widthOf) {}

  std::string_view label;
  std::size_t labelWidth;                                    // for lining up the figures
  TextWriter (*write)(const Record& record, TextWriter at);  // at most kFigureRoom bytes
  WidthOf width;
};
using SheetLine = FigureLine<WindingSheet>;
using WindingLine = FigureLine<SheetWinding>;
struct SheetSection {
  const char* title;
  std::span<const SheetLine> lines;
};
extern const SheetSection kCoreSection;
extern const char* const kWindingsTitle;
extern const std::span<const WindingLine> kWindingLines;
extern const std::array<SheetSection, 3> kLaterSections;

// The plain form's section, its title "HOJA DE BOBINADO" first, every line
// ended by a line feed.
void appendSheetPlain(const WindingSheet& sheet, std::string& out);
TextWriter writeSheetPlain(const WindingSheet& sheet, TextWriter at);
// The title and a one-line reason for a design that has no sheet.
void appendNoSheetPlain(const std::string& reason, std::string& out);

// The "sheet" object's value: {"frequency":50,...,"warnings":["lowOutput"]}.
void appendSheetJson(const WindingSheet& sheet, std::string& out);
TextWriter writeSheetJson(const WindingSheet& sheet, TextWriter at);

// The sheet's CSV columns: names (each with a comma before it), values
// (likewise; an absent value is empty), and the empty columns of no sheet.
void appendSheetCsvHeader(std::string& out);
TextWriter writeSheetCsv(const WindingSheet& sheet, TextWriter at);
void appendNoSheetCsv(std::string& out);

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
// The sheet's CSV columns of the classic one-secondary design.

#include <array>
#include <optional>
#include <string_view>

#include "runtime/decimal_text.hpp"
#include "sheet/design_text.hpp"

namespace dalmoret {

namespace {

// The sheet's CSV columns of a one-secondary design, each named by the path
// of its key in the answer object.
constexpr std::array<std::string_view, 32> kCsvNames = {
    "sheet.core.lamination",
    "sheet.core.stack",
    "sheet.core.pieces",
    "sheet.core.ironMass",
    "sheet.core.fluxDensity",
    "sheet.core.turnsPerVolt",
    "sheet.primary.turns",
    "sheet.primary.current",
    "sheet.primary.wire.diameter",
    "sheet.primary.wire.strands",
    "sheet.primary.wire.layers",
    "sheet.primary.wire.length",
    "sheet.primary.wire.resistanceWarm",
    "sheet.secondary.turns",
    "sheet.secondary.wireCurrent",
    "sheet.secondary.wire.diameter",
    "sheet.secondary.wire.strands",
    "sheet.secondary.wire.layers",
    "sheet.secondary.wire.length",
    "sheet.secondary.wire.resistanceWarm",
    "sheet.secondary.noLoadVoltage",
    "sheet.secondary.fullLoadVoltage",
    "sheet.secondary.regulation",
    "sheet.secondary.fuse",
    "sheet.window.use",
    "sheet.window.copperFill",
    "sheet.losses.copper",
    "sheet.losses.iron",
    "sheet.losses.efficiency",
    "sheet.losses.windingTemperature",
    "sheet.fuses.primary",
    "sheet.warnings",
};

// Adds up the header's exact length for a one-byte separator. Each name counts one more byte than
// its own length, so sheet.core.lamination with 21 characters takes 22, and the comma in the first
// literal stands for whichever separator is written before sheetError.
constexpr std::size_t headerRoom() {
  std::size_t room = std::string_view(",sheetError").size();
  for (const std::string_view name : kCsvNames) room += 1 + name.size();
  return room;
}

// The longest warning key, and the keys' room with a space before each.
constexpr std::size_t kLongestWarningKey = 24;
// This bound holds only while no entry of kWarningKeys is longer than kLongestWarningKey; a longer
// key needs that constant raised.
constexpr std::size_t kWarningKeysRoom = kDesignWarningCount * (1 + kLongestWarningKey);

// A negative or too large index gives "auto". The sign is checked before the cast, as a negative
// int would turn into a huge table index.
std::string_view laminationName(int lamination) {
  if (lamination < 0 || lamination >= static_cast<int>(kLaminations.size())) return "auto";
  return kLaminations[static_cast<std::size_t>(lamination)].name;
}

// A figure's column: the separator, then the figure with its decimal sign,
// or nothing where it does not apply.
TextWriter writeCsvNumber(TextWriter out, const std::optional<double>& value, char separator,
                          char decimal) {
  // The separator goes out even for an empty value. That leaves an empty field and keeps later
  // figures under their own headings.
  out.put(separator);
  if (!value) return out;
  // Taken after the separator, so the swap below touches only the figure's own characters. With
  // decimal ',' the text 1.5 becomes 1,5 in place and its length stays the same.
  char* const start = out.position();
  out = writeShortestDecimal(out, *value);
  if (decimal != '.') {
    for (char* at = start; at != out.position(); ++at) {
      if (*at == '.') *at = decimal;
    }
  }
  return out;
}

}  // namespace

const std::size_t kDesignCsvHeaderRoom = headerRoom();
// The lamination's name, every figure and the warnings' keys.
const std::size_t kDesignCsvRoom =
    kCsvNames.size() * (1 + kLongestShortestDouble) + kWarningKeysRoom;
// A refused row has one separator byte per column and no values.
const std::size_t kRefusedCsvRoom = kCsvNames.size();

// The separator comes before each name, so these columns continue a row whose earlier columns are
// already written.
TextWriter writeDesignCsvHeader(TextWriter out, char separator) {
  static_cast<void>(out.reserve(kDesignCsvHeaderRoom));
  for (const std::string_view name : kCsvNames) {
    out.put(separator);
    out.put(name);
  }
  out.put(separator);
  out.put("sheetError");
  return out;
}

// Writes the 32 columns of kCsvNames: the lamination, 30 figures and the warnings. The sheetError
// column of the header is not filled here.
TextWriter writeDesignCsv(TextWriter out, const WindingDesign& design, char separator,
                          char decimal) {
  static_cast<void>(out.reserve(kDesignCsvRoom));
  // Only the first secondary has columns; any further ones are left out of the row.
  const SecondaryFigures& secondary = design.secondaries[0];
  const WireFigures& primaryWire = design.primary.wire;
  const WireFigures& secondaryWire = secondary.wire;
  // The order must follow kCsvNames from its second name to the last but one, since values and
  // headings are matched by position alone. A new figure needs its name at the same place there
  // and a larger array size here.
  const std::array<std::optional<double>, 30> figures = {
      design.core.stack,
      design.core.pieces,
      design.core.ironMass,
      design.core.fluxDensity,
      design.core.turnsPerVolt,
      design.primary.turns,
      design.primary.current,
      primaryWire.diameter,
      primaryWire.strands,
      primaryWire.layers,
      primaryWire.length,
      primaryWire.resistanceWarm,
      secondary.turns,
      secondary.wireCurrent,
      secondaryWire.diameter,
      secondaryWire.strands,
      secondaryWire.layers,
      secondaryWire.length,
      secondaryWire.resistanceWarm,
      secondary.noLoadVoltage,
      secondary.fullLoadVoltage,
      secondary.regulation,
      secondary.fuse,
      design.window.use,
      design.window.copperFill,
      design.losses.copper,
      design.losses.iron,
      design.losses.efficiency,
      design.losses.windingTemperature,
      design.fuses.primary,
  };
  out.put(separator);
  out.put(laminationName(design.core.lamination));
  for (const std::optional<double>& figure : figures) {
    out = writeCsvNumber(out, figure, separator, decimal);
  }
  out.put(separator);
  // Keys joined by spaces: no separator of either CSV style, so the field
  // needs no quotes.
  bool first = true;
  // Keys come out in the order of the DesignWarning values, which also index kWarningKeys. With no
  // warning set the field stays empty.
  for (int index = 0; index < kDesignWarningCount; ++index) {
    if (!design.has(static_cast<DesignWarning>(index))) continue;
    if (!first) out.put(' ');
    first = false;
    out.put(kWarningKeys[static_cast<std::size_t>(index)]);
  }
  return out;
}

// Leaves all 32 columns empty, so the row stays aligned with the header and ends where
// writeDesignCsv would end, just before sheetError.
TextWriter writeRefusedCsv(TextWriter out, char separator) {
  out.putRepeated(separator, kCsvNames.size());
  return out;
}

}  // namespace dalmoret

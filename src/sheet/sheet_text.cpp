// SPDX-License-Identifier: MIT
#include "sheet/sheet_text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace dalmoret {

namespace {

// The longest sentence: the estimate line or a warning.
constexpr std::size_t kSentenceRoom = 1024;

// Takes the writer by value and hands it back advanced, the convention the writers here share: a
// caller must store the result, as in at = put(at, ...), or its next text lands where this one
// began.
TextWriter put(TextWriter at, std::string_view text) {
  at.put(text);
  return at;
}

// A short text kept in a fixed array, so that putting it down is one copy of
// a fixed size: the bytes past its end land in the writer's spare room,
// which must hold the whole array.
struct FixedText {
  // Counted in bytes, so an accented letter takes two. A larger value also enlarges every copy of
  // a FixedText, and with it the spare room a writer needs behind its last one.
  static constexpr std::size_t kRoom = 48;

  // An empty text, needed so that arrays of FixedText can be made first and filled element by
  // element.
  constexpr FixedText() = default;
  // The pieces one after the other; longer than kRoom is a mistake of the
  // program, and does not compile where the text is a constant.
  constexpr FixedText(std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) {
      // Checked before each piece is copied, so nothing is written past the array; a total of
      // exactly 48 bytes still fits. While compiling, reaching the throw is an error; for texts
      // built at run time, such as those of WarningTexts, it is a real exception.
      if (size + piece.size() > kRoom) throw std::length_error("a fixed text is too long");
      std::copy(piece.begin(), piece.end(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
      size += piece.size();
    }
  }

  // Zeroed, because put copies the bytes past size as well. There is no terminator to rely on: a
  // text of 48 bytes fills the array, so size alone says where it ends.
  std::array<char, kRoom> bytes{};
  std::size_t size = 0;
};

TextWriter put(TextWriter at, const FixedText& text) {
  // Copies all 48 bytes whatever the length, then advances by size alone, so the next text
  // overwrites the surplus. Even a three-byte text needs 48 bytes of room after the writer's
  // position.
  std::memcpy(at.reserve(FixedText::kRoom), text.bytes.data(), FixedText::kRoom);
  at.advance(text.size);
  return at;
}

// Blanks after a text of `shown` characters up to `width` (at most
// kPadRoom), at least one; all kPadRoom are put down, the spare ones in the
// writer's room.
constexpr std::size_t kPadRoom = 16;
TextWriter padFrom(TextWriter at, std::size_t shown, std::size_t width) {
  // For a width of 14, a text of 5 characters gets 9 blanks, and one of 14 or more gets a single
  // blank, so two columns never touch. The count must not pass kPadRoom, or the writer would
  // advance over bytes that were not set here.
  const std::size_t count = shown < width ? width - shown : 1;
  std::memset(at.reserve(kPadRoom), ' ', kPadRoom);
  at.advance(count);
  return at;
}

// Ties a field's name in JSON and CSV to the member that holds it. Exactly one of the two member
// pointers should be set: valueOf tries number first and, when that is null, follows maybe without
// a test.
template <typename Record>
struct FieldKey {
  // The quoted form adds three characters to the name, so a name may have up to 45 bytes; a longer
  // one in the constexpr tables stops the build.
  constexpr FieldKey(std::string_view name, double Record::*value,
                     std::optional<double> Record::*optional)
      : key(name), quoted{"\"", name, "\":"}, number(value), maybe(optional) {}

  // A view, not a copy, so the name must outlive the key; the tables use string literals. The CSV
  // header takes this bare form, JSON the quoted one.
  std::string_view key;
  FixedText quoted;  // "key":
  double Record::*number;
  std::optional<double> Record::*maybe;
};
using SheetKey = FieldKey<WindingSheet>;
using WindingKey = FieldKey<SheetWinding>;

// The order here is the order of the fields in JSON and of the columns in CSV. The CSV header and
// rows both walk this table, so an entry added or moved changes them together.
constexpr SheetKey kCoreKeys[] = {
    {"frequency", &WindingSheet::frequency, nullptr},
    {"stackHeight", &WindingSheet::stackHeight, nullptr},
    {"windowWidth", &WindingSheet::windowWidth, nullptr},
    {"windowHeight", &WindingSheet::windowHeight, nullptr},
    {"laminationWidth", &WindingSheet::laminationWidth, nullptr},
    {"laminationHeight", &WindingSheet::laminationHeight, nullptr},
    {"ironMass", &WindingSheet::ironMass, nullptr},
    {"fluxDensity", &WindingSheet::fluxDensity, nullptr},
};

// The entries with a null second member are optional fields: when absent they come out as null in
// JSON and as an empty cell in CSV, and the key or column stays.
constexpr SheetKey kOutputKeys[] = {
    {"windowUse", &WindingSheet::windowUse, nullptr},
    {"copperFill", &WindingSheet::copperFill, nullptr},
    {"copperLoss", &WindingSheet::copperLoss, nullptr},
    {"ironLoss", &WindingSheet::ironLoss, nullptr},
    {"noLoadVoltage", &WindingSheet::noLoadVoltage, nullptr},
    {"fullLoadVoltage", &WindingSheet::fullLoadVoltage, nullptr},
    {"regulation", nullptr, &WindingSheet::regulation},
    {"compensatedSecondaryTurns", nullptr, &WindingSheet::compensatedSecondaryTurns},
    {"efficiency", nullptr, &WindingSheet::efficiency},
    {"temperatureRise", &WindingSheet::temperatureRise, nullptr},
    {"primaryFuse", nullptr, &WindingSheet::primaryFuse},
    {"secondaryFuse", nullptr, &WindingSheet::secondaryFuse},
};

// Used twice in each form, for the primary and then the secondary, so one new entry here adds two
// CSV columns.
constexpr WindingKey kWindingKeys[] = {
    {"turns", &SheetWinding::turns, nullptr},
    {"requiredDiameter", &SheetWinding::requiredDiameter, nullptr},
    {"wireDiameter", &SheetWinding::wireDiameter, nullptr},
    {"strands", &SheetWinding::strands, nullptr},
    {"overallDiameter", &SheetWinding::overallDiameter, nullptr},
    {"awg", nullptr, &SheetWinding::awg},
    {"swg", nullptr, &SheetWinding::swg},
    {"turnsPerLayer", &SheetWinding::turnsPerLayer, nullptr},
    {"layers", &SheetWinding::layers, nullptr},
    {"build", &SheetWinding::build, nullptr},
    {"meanTurn", &SheetWinding::meanTurn, nullptr},
    {"length", &SheetWinding::length, nullptr},
    {"resistance20", &SheetWinding::resistance20, nullptr},
    {"resistanceHot", &SheetWinding::resistanceHot, nullptr},
    {"copperMass", &SheetWinding::copperMass, nullptr},
};

// The field's value, or null where it is absent. A pointer rather than a
// std::optional: a returned optional is built in memory in two stores and
// read back in one load, which the processor cannot forward from them, so
// each field would wait for both stores to land.
template <typename Key, typename Record>
const double* valueOf(const Key& key, const Record& record) {
  // The pointer leads into the record itself, so it is good only as long as the record lives and
  // is not changed.
  if (key.number != nullptr) return &(record.*key.number);
  const std::optional<double>& maybe = record.*key.maybe;
  return maybe ? &*maybe : nullptr;
}

// The fields, each followed by a comma but the last, which `after` follows.
template <typename Key, typename Record, std::size_t count>
TextWriter writeJsonFields(TextWriter at, const Key (&keys)[count], const Record& record,
                           char after) {
  // The loop must take keys by reference: the last one is recognised by its address in the array,
  // and a copy would never match, leaving a comma where the closing character belongs.
  for (const Key& key : keys) {
    at = put(at, key.quoted);
    const double* const value = valueOf(key, record);
    // An absent value is written as null rather than left out, so each object has the same keys
    // for every sheet.
    at = value != nullptr ? writeNumber(at, *value) : put(at, "null");
    at.put(&key == &keys[count - 1] ? after : ',');
  }
  return at;
}

// "name":{...}, with its comma after it.
TextWriter writeJsonWinding(TextWriter at, std::string_view name, const SheetWinding& winding) {
  // The closing brace comes from writeJsonFields as its after character. The comma that follows is
  // unconditional, so a winding cannot be the last member of the enclosing object; writeSheetJson
  // puts the output fields after the two windings.
  at.put('"');
  at = put(at, name);
  at = put(at, "\":{");
  at = writeJsonFields(at, kWindingKeys, winding, '}');
  at.put(',');
  return at;
}

// Each value has its comma before it, so the fields continue a row that was already begun. An
// absent value leaves only its comma, which keeps the later columns in place.
template <typename Key, typename Record, std::size_t count>
TextWriter writeCsvFields(TextWriter at, const Key (&keys)[count], const Record& record) {
  for (const Key& key : keys) {
    at.put(',');
    if (const double* const value = valueOf(key, record)) at = writeNumber(at, *value);
  }
  return at;
}

// Writes the names in the same comma-first way as writeCsvFields writes the values. With the
// prefix "sheet.primary." the key turns becomes ",sheet.primary.turns".
template <typename Key, std::size_t count>
void appendCsvNames(std::string& out, const char* prefix, const Key (&keys)[count]) {
  for (const Key& key : keys) {
    out += ',';
    out += prefix;
    out += key.key;
  }
}

// Does not check the index. Callers pass a bit number taken from givenWarnings or an index below
// kSheetWarningCount.
SheetWarning warningAt(int index) { return static_cast<SheetWarning>(index); }

// The bits of the warnings the sheet gives, none beyond the known ones.
std::uint32_t givenWarnings(const WindingSheet& sheet) {
  // With a count of 9 the mask would be 0x1FF, bits 0 to 8. Dropping higher bits matters because
  // the bit number later indexes arrays of kSheetWarningCount texts. The shift needs a count below
  // 32.
  constexpr std::uint32_t kEveryWarning = (1U << kSheetWarningCount) - 1;
  return sheet.warnings & kEveryWarning;
}

template <int decimals, std::size_t size>
[[gnu::always_inline]] inline TextWriter withUnit(TextWriter at, double value,
                                                  const char (&unit)[size]) {
  // The figure is written first and the unit after it. Nested calls therefore chain pairs: the
  // inner call writes the first number with " x " as its unit, and the outer one goes on from
  // there, giving for example "50.0 x 75.0 mm".
  return put(writeFixedPlaces<decimals>(at, value), unit);
}

template <int decimals, std::size_t size>
[[gnu::always_inline]] inline TextWriter optionalWithUnit(TextWriter at,
                                                          std::optional<double> value,
                                                          const char (&unit)[size]) {
  // The dash stands for number and unit together, so an absent value shows no unit.
  return value ? withUnit<decimals>(at, *value, unit) : put(at, "—");
}

TextWriter gauge(TextWriter at, std::optional<double> value) {
  return value ? writeCount(at, *value) : put(at, "—");
}
// The dash of a missing gauge is one character of three bytes.
std::size_t gaugeWidth(std::optional<double> value, std::size_t bytes) {
  // The bytes counted for a dash are 3, which gives a width of 1. The column is then padded with
  // 13 blanks instead of 11, and the secondary's figure lines up with the rows above.
  return value ? bytes : bytes - 2;
}

// A figure in ohms ends in "Ω", one character of two bytes.
std::size_t withOhms(const SheetWinding& /*winding*/, std::size_t bytes) { return bytes - 1; }

// "2.5 A" as the series writes it, or a dash where no fuse is large enough.
TextWriter fuse(TextWriter at, std::optional<double> rating) {
  // Borrows gauge for its number-or-dash rule; the unit is added only where there is a number.
  at = gauge(at, rating);
  return rating ? put(at, " A") : at;
}

// Counts significant digits instead of decimals, so small and large resistances keep the same
// relative precision: with 4 digits, 0.01234 keeps as much as 12.34.
template <std::size_t size>
TextWriter significantWithUnit(TextWriter at, double value, int digits, const char (&unit)[size]) {
  return put(writeSignificant(at, value, digits), unit);
}

// Each entry is a label and a lambda without captures that writes its figure. The table has to
// stay constexpr, since the padded labels are built from it and writeLines calls its writers at
// compile-time indexes. A label, its indent and its blanks must fit in one FixedText.
constexpr SheetLine kCoreLines[] = {
    {"Rama central",
     [](const WindingSheet& s, TextWriter o) { return withUnit<1>(o, s.coreWidth, " mm"); }},
    {"Altura del paquete",
     [](const WindingSheet& s, TextWriter o) { return withUnit<1>(o, s.stackHeight, " mm"); }},
    {"Ventana",
     [](const WindingSheet& s, TextWriter o) {
       return withUnit<1>(withUnit<1>(o, s.windowWidth, " x "), s.windowHeight, " mm");
     }},
    {"Chapa",
     [](const WindingSheet& s, TextWriter o) {
       return withUnit<1>(withUnit<1>(o, s.laminationWidth, " x "), s.laminationHeight, " mm");
     }},
    {"Peso del hierro",
     [](const WindingSheet& s, TextWriter o) { return withUnit<3>(o, s.ironMass, " kg"); }},
    {"Inducción",
     [](const WindingSheet& s, TextWriter o) {
       // One line for two figures, as in "1.200 T a 50 Hz"; the frequency is written without
       // decimals.
       return withUnit<0>(withUnit<3>(o, s.fluxDensity, " T a "), s.frequency, " Hz");
     }},
};

constexpr SheetLine kWindowLines[] = {
    {"Ocupación en ancho",
     [](const WindingSheet& s, TextWriter o) { return withUnit<1>(o, s.windowUse, " %"); }},
    {"Relleno de cobre",
     [](const WindingSheet& s, TextWriter o) { return withUnit<1>(o, s.copperFill, " %"); }},
};

constexpr SheetLine kOutputLines[] = {
    {"Pérdidas en el cobre",
     [](const WindingSheet& s, TextWriter o) { return withUnit<2>(o, s.copperLoss, " W"); }},
    {"Pérdidas en el hierro",
     [](const WindingSheet& s, TextWriter o) { return withUnit<2>(o, s.ironLoss, " W"); }},
    {"Tensión en vacío",
     [](const WindingSheet& s, TextWriter o) { return withUnit<2>(o, s.noLoadVoltage, " V"); }},
    {"Tensión en carga (caliente)",
     [](const WindingSheet& s, TextWriter o) { return withUnit<2>(o, s.fullLoadVoltage, " V"); }},
    {"Regulación", [](const WindingSheet& s,
                      TextWriter o) { return optionalWithUnit<1>(o, s.regulation, " %"); }},
    {"Espiras para la tensión pedida",
     [](const WindingSheet& s, TextWriter o) {
       // The unit here is a phrase: 480 turns read "480 en el secundario", and an absent value
       // leaves only the dash.
       return optionalWithUnit<0>(o, s.compensatedSecondaryTurns, " en el secundario");
     }},
    {"Rendimiento", [](const WindingSheet& s,
                       TextWriter o) { return optionalWithUnit<1>(o, s.efficiency, " %"); }},
    {"Calentamiento",
     [](const WindingSheet& s, TextWriter o) { return withUnit<1>(o, s.temperatureRise, " K"); }},
};

constexpr SheetLine kFuseLines[] = {
    {"Primario (retardado)",
     [](const WindingSheet& s, TextWriter o) { return fuse(o, s.primaryFuse); }},
    {"Secundario", [](const WindingSheet& s, TextWriter o) { return fuse(o, s.secondaryFuse); }},
};

// The third member turns the bytes of a figure into the characters shown. Only the rows that can
// hold a character of several bytes need it, the gauges with their dash and the resistances with
// their ohm sign; for the others the byte count is already the width. A new row with such a
// character needs it too, or its secondary column shifts.
constexpr WindingLine kWindingLineTable[] = {
    {"Espiras", [](const SheetWinding& w, TextWriter o) { return writeCount(o, w.turns); }},
    {"Diámetro necesario",
     [](const SheetWinding& w, TextWriter o) { return withUnit<3>(o, w.requiredDiameter, " mm"); }},
    {"Hilo esmaltado (cobre)",
     [](const SheetWinding& w, TextWriter o) { return withUnit<3>(o, w.wireDiameter, " mm"); }},
    {"Hilos en paralelo",
     [](const SheetWinding& w, TextWriter o) { return writeCount(o, w.strands); }},
    {"Diámetro con esmalte",
     [](const SheetWinding& w, TextWriter o) { return withUnit<3>(o, w.overallDiameter, " mm"); }},
    {"AWG", [](const SheetWinding& w, TextWriter o) { return gauge(o, w.awg); },
     [](const SheetWinding& w, std::size_t bytes) { return gaugeWidth(w.awg, bytes); }},
    {"SWG", [](const SheetWinding& w, TextWriter o) { return gauge(o, w.swg); },
     [](const SheetWinding& w, std::size_t bytes) { return gaugeWidth(w.swg, bytes); }},
    {"Espiras por capa",
     [](const SheetWinding& w, TextWriter o) { return writeCount(o, w.turnsPerLayer); }},
    {"Capas", [](const SheetWinding& w, TextWriter o) { return writeCount(o, w.layers); }},
    {"Altura de las capas",
     [](const SheetWinding& w, TextWriter o) { return withUnit<2>(o, w.build, " mm"); }},
    {"Espira media",
     [](const SheetWinding& w, TextWriter o) { return withUnit<1>(o, w.meanTurn, " mm"); }},
    {"Largo de un hilo",
     [](const SheetWinding& w, TextWriter o) { return withUnit<1>(o, w.length, " m"); }},
    {"Resistencia a 20 °C",
     [](const SheetWinding& w, TextWriter o) {
       return significantWithUnit(o, w.resistance20, 4, " Ω");
     },
     withOhms},
    {"Resistencia a 75 °C",
     [](const SheetWinding& w, TextWriter o) {
       return significantWithUnit(o, w.resistanceHot, 4, " Ω");
     },
     withOhms},
    {"Cobre",
     [](const SheetWinding& w, TextWriter o) { return withUnit<1>(o, w.copperMass, " g"); }},
};

// These views cover whole string literals, so data() ends in a zero byte. The section tables below
// hand it on as a plain C string, which a view of part of a text would not allow.
constexpr std::string_view kCoreTitle = "Núcleo";
constexpr std::string_view kWindingsTitleText = "Bobinados";
constexpr std::string_view kWindowTitle = "Ventana";
constexpr std::string_view kOutputTitle = "Pérdidas y salida";
constexpr std::string_view kFuseTitle = "Fusibles";

}  // namespace

const SheetSection kCoreSection = {kCoreTitle.data(), kCoreLines};
const char* const kWindingsTitle = kWindingsTitleText.data();
const std::span<const WindingLine> kWindingLines = kWindingLineTable;
// Lists the sections that come after the windings, in the order writeSheetPlain writes them. That
// function names its sections itself and does not read this array, so a section added here must be
// added there as well.
const std::array<SheetSection, 3> kLaterSections = {{
    {kWindowTitle.data(), kWindowLines},
    {kOutputTitle.data(), kOutputLines},
    {kFuseTitle.data(), kFuseLines},
}};

// Writes one sentence group without a line feed; the caller ends the line. Only the mains
// frequency varies, as in "red de 50 Hz."
TextWriter writeAssumptions(TextWriter at, const WindingSheet& sheet) {
  at = put(at,
           "Cifras estimadas, no medidas. Supuestos: chapa E-I sin recortes, factor de apilado "
           "0.95, acero al silicio común de 0.5 mm, esmalte de grado 1, sin papel entre capas, "
           "cobre a 75 °C, red de ");
  at = writeCount(at, sheet.frequency);
  return put(at, " Hz.");
}

// Writes the sentence for a warning without asking whether the sheet gives it; that choice is made
// from the sheet's warning bits. The limits named in the sentences, such as 95 %, 1.5 T and 60 K,
// are fixed text, so they must be kept in step with the rules that set those bits. No line feed is
// added.
TextWriter writeWarning(TextWriter at, const WindingSheet& sheet, SheetWarning warning) {
  switch (warning) {
    case SheetWarning::lowOutput:
      // Besides choosing the sentence, this test guards the dereference of
      // compensatedSecondaryTurns further down: past this block the optional is known to hold a
      // value.
      if (sheet.fullLoadVoltage <= 0 || !sheet.compensatedSecondaryTurns) {
        at = put(at,
                 "A plena carga la resistencia de los bobinados se lleva toda la tensión del "
                 "secundario (quedarían ");
        at = writeFixedPlaces<2>(at, sheet.fullLoadVoltage);
        at = put(at,
                 " V): ninguna cantidad de espiras lo arregla; use un núcleo mayor o pida menos "
                 "corriente.");
        return at;
      }
      at = put(at, "A plena carga el secundario da unos ");
      at = writeFixedPlaces<2>(at, sheet.fullLoadVoltage);
      at = put(at, " V, menos del 95 % de los ");
      // The requested voltage uses the program form, which drops trailing zeros, so 12 reads "12"
      // beside a computed voltage with two decimals.
      at = writeNumber(at, sheet.secondaryVoltage);
      at = put(at, " V pedidos: bobine ");
      at = writeCount(at, *sheet.compensatedSecondaryTurns);
      at = put(at, " espiras en el secundario en vez de ");
      at = writeCount(at, sheet.secondary.turns);
      at = put(at, " para tener ");
      at = writeNumber(at, sheet.secondaryVoltage);
      at = put(at, " V en carga.");
      return at;
    case SheetWarning::windowTight:
      at = put(at, "El bobinado llena el ");
      at = writeFixedPlaces<1>(at, sheet.windowUse);
      at = put(at,
               " % de la ventana: cabe muy justo; bobine las capas bien apretadas o use una "
               "chapa mayor.");
      return at;
    case SheetWarning::windowOverfull:
      at = put(at, "El bobinado necesita el ");
      at = writeFixedPlaces<1>(at, sheet.windowUse);
      at = put(at, " % de la ventana y no cabe: use una chapa mayor o pida menos corriente.");
      return at;
    case SheetWarning::saturation:
      at = put(at, "La inducción de ");
      // Two decimals here against three on the sheet's own line for the same figure.
      at = writeFixedPlaces<2>(at, sheet.fluxDensity);
      at = put(at,
               " T pasa de 1.5 T: el hierro se satura y se calienta en vacío; ponga más espiras "
               "en el primario o un núcleo de más sección.");
      return at;
    case SheetWarning::hot:
      at = put(at, "El calentamiento estimado es de ");
      at = writeFixedPlaces<0>(at, sheet.temperatureRise);
      at = put(at,
               " K, más de 60 K: el aislamiento no lo aguanta; use un núcleo mayor o pida menos "
               "corriente.");
      return at;
    case SheetWarning::tableGap:
      at = put(at,
               "Las tablas de la pantalla no tienen fila para este diseño (un número queda en 0 o "
               "sin cambiar): elija chapa y carrete por las medidas de esta hoja, que salen del "
               "ancho de la rama central, ");
      at = writeFixedPlaces<1>(at, sheet.coreWidth);
      at = put(at, " mm.");
      return at;
    case SheetWarning::wireTable:
      at = put(at,
               "El hilo del primario que da la tabla de la pantalla es más fino que el que pide "
               "su corriente (");
      at = writeFixedPlaces<3>(at, sheet.primary.requiredDiameter);
      at = put(at, " mm): compre el hilo de esta hoja, no el de la pantalla.");
      return at;
    case SheetWarning::thickWire:
      at = put(at,
               "Un hilo de más de 2.5 mm es difícil de bobinar a mano: use varios hilos más "
               "finos en paralelo con la misma sección total, o pletina.");
      return at;
    case SheetWarning::dangerousVoltage:
      at = put(at,
               "Más de 50 V, tensión peligrosa: ponga aislamiento reforzado entre los bobinados, "
               "unos 5 mm de línea de fuga a 250 V, carrete de dos secciones o márgenes en los "
               "extremos, y una caja con fusible y toma de tierra.");
      return at;
  }
  // Reached only with a value that matches no case; the writer goes back unchanged, so nothing is
  // written.
  return at;
}

// The string form of writeAssumptions. The sentence has to fit in kSentenceRoom bytes, where each
// accented letter counts as two.
std::string sheetAssumptions(const WindingSheet& sheet) {
  std::string text;
  appendWritten(text, kSentenceRoom, [&](TextWriter at) { return writeAssumptions(at, sheet); });
  return text;
}

// The string form of writeWarning, under the same limit of room. A value that matches no case
// gives an empty sentence.
std::string warningSentence(const WindingSheet& sheet, SheetWarning warning) {
  std::string text;
  appendWritten(text, kSentenceRoom,
                [&](TextWriter at) { return writeWarning(at, sheet, warning); });
  return text;
}

namespace {

// The two blanks that indent a label are part of this width, so the figures begin after 34
// characters.
constexpr std::size_t kLabelWidth = 34;
constexpr std::size_t kColumnWidth = 14;
// padFrom puts down kPadRoom blanks and may advance by the whole column width, so a wider column
// would take in bytes it did not fill.
static_assert(kColumnWidth <= kPadRoom);

// "  label" padded to the figures' column.
constexpr FixedText paddedLabel(std::string_view label, std::size_t width) {
  // Has to hold kLabelWidth blanks, since substr cuts the padding out of it; the assertion below
  // catches a change to one without the other.
  constexpr std::string_view kBlanks = "                                  ";
  static_assert(kBlanks.size() == kLabelWidth);
  // The width is in shown characters, not bytes, so accents do not shift the figures. "Espiras"
  // has 7: with the indent that makes 9, and 25 blanks bring it to 34. A label that reaches the
  // column still gets one blank.
  return {"  ", label, kBlanks.substr(0, width + 2 < kLabelWidth ? kLabelWidth - 2 - width : 1)};
}

// The plain form's fixed texts, put together when the program is compiled:
// each label padded, and each section's title line, written with one copy.
template <typename Line, std::size_t count>
constexpr std::array<FixedText, count> paddedLabels(const Line (&lines)[count]) {
  std::array<FixedText, count> labels{};
  for (std::size_t index = 0; index < count; ++index) {
    // A label keeps the index of its line, which is what lets writeLines and writeWindingLine use
    // one index for both arrays.
    labels[index] = paddedLabel(lines[index].label, lines[index].labelWidth);
  }
  return labels;
}

// Namespace-scope constants, because writeSection takes them as reference template arguments and
// those need objects with static storage.
constexpr auto kCoreLabels = paddedLabels(kCoreLines);
constexpr auto kWindingLabels = paddedLabels(kWindingLineTable);
constexpr auto kWindowLabels = paddedLabels(kWindowLines);
constexpr auto kOutputLabels = paddedLabels(kOutputLines);
constexpr auto kFuseLabels = paddedLabels(kFuseLines);

constexpr FixedText titleLine(std::string_view title) { return {title, "\n"}; }

// "Bobinados", then the two columns' names over their figures.
struct TitleLine {
  // One FixedText is too small: 34 characters, 14 more and "Secundario" with its line feed make 59
  // bytes.
  std::array<char, 2 * FixedText::kRoom> bytes{};
  std::size_t size = 0;
};
constexpr TitleLine kWindingsTitleLine = [] {
  TitleLine line;
  auto add = [&](std::string_view piece, std::size_t width) {
    for (char character : piece) line.bytes[line.size++] = character;
    // Blanks are counted from the characters shown. "Bobinados" shows 9 and gets 25 blanks,
    // "Primario" shows 8 and gets 6, so "Secundario" starts after 48 characters, right above the
    // secondary's figures.
    const std::size_t shown = shownWidth(piece);
    for (std::size_t blank = 0; blank < (shown < width ? width - shown : 1); ++blank) {
      line.bytes[line.size++] = ' ';
    }
  };
  add(kWindingsTitleText, kLabelWidth);
  add("Primario", kColumnWidth);
  // Added without padding, so the line has no blanks before its line feed.
  for (char character : std::string_view("Secundario\n")) line.bytes[line.size++] = character;
  return line;
}();

// A section's lines, one after the other, each label, figure and line feed;
// every writer is known when the program is compiled, so each line calls
// its figure's writer directly rather than through the table.
template <const auto& lines, const auto& labels, std::size_t... index>
[[gnu::always_inline]] inline TextWriter writeLines(TextWriter at, const WindingSheet& sheet,
                                                    std::index_sequence<index...> /*lines*/) {
  ((at = put(at, labels[index]), at = lines[index].write(sheet, at), at.put('\n')), ...);
  return at;
}

// The title, lines and labels must belong to the same section: the number of lines comes from the
// line table, and labels is indexed alike. Each set of arguments gives one function of its own,
// into which the line writers are inlined.
template <const FixedText& title, const auto& lines, const auto& labels>
[[gnu::noinline]] TextWriter writeSection(TextWriter at, const WindingSheet& sheet) {
  at = put(at, title);
  return writeLines<lines, labels>(at, sheet, std::make_index_sequence<std::size(lines)>());
}

// A winding line: the primary's figure, blanks up to the secondary's column,
// the secondary's figure.
template <std::size_t index>
[[gnu::always_inline]] inline TextWriter writeWindingLine(TextWriter at,
                                                          const WindingSheet& sheet) {
  // The reference is constexpr so that the test for a width function below can be settled while
  // compiling.
  constexpr const WindingLine& line = kWindingLineTable[index];
  at = put(at, kWindingLabels[index]);
  // Marks where the primary's figure starts. The distance to the position after writing is its
  // length in bytes, so the writer must stay in the same buffer in between.
  char* const column = at.position();
  at = line.write(sheet.primary, at);
  const auto bytes = static_cast<std::size_t>(at.position() - column);
  if constexpr (line.width != nullptr) {
    // "12.34 Ω" takes 8 bytes but shows 7 characters, so it gets 7 blanks; counting bytes would
    // give 6 and pull the secondary's figure one place to the left.
    at = padFrom(at, line.width(sheet.primary, bytes), kColumnWidth);
  } else {
    at = padFrom(at, bytes, kColumnWidth);
  }
  at = line.write(sheet.secondary, at);
  at.put('\n');
  return at;
}

// The comma fold runs from left to right, so the rows come out in table order, each going on from
// the writer the one before returned.
template <std::size_t... index>
[[gnu::noinline]] TextWriter writeWindingLines(TextWriter at, const WindingSheet& sheet,
                                               std::index_sequence<index...> /*lines*/) {
  // Put down by its exact size as a view, since it is not a FixedText and has no fixed-size copy.
  at = put(at, std::string_view(kWindingsTitleLine.bytes.data(), kWindingsTitleLine.size));
  ((at = writeWindingLine<index>(at, sheet)), ...);
  return at;
}

// Named constants rather than temporaries, because writeSection takes its title as a reference
// template argument.
constexpr FixedText kCoreTitleLine = titleLine(kCoreTitle);
constexpr FixedText kWindowTitleLine = titleLine(kWindowTitle);
constexpr FixedText kOutputTitleLine = titleLine(kOutputTitle);
constexpr FixedText kFuseTitleLine = titleLine(kFuseTitle);

}  // namespace

// Writes title, assumptions, warnings and then the sections, each line ended by a line feed. The
// writer needs room for the whole sheet plus the spare bytes that fixed copies and numbers may
// touch past their end.
TextWriter writeSheetPlain(const WindingSheet& sheet, TextWriter at) {
  at = put(at, "HOJA DE BOBINADO\n");
  at = writeAssumptions(at, sheet);
  at.put('\n');
  // The warnings it gives, lowest first: one step for each, none for the rest.
  for (std::uint32_t left = givenWarnings(sheet); left != 0; left &= left - 1) {
    at = put(at, "Aviso: ");
    // The lowest set bit is the warning's number. With bits 1 and 4 set, 10010 in binary, the
    // passes give 1 and then 4, and the loop ends when nothing is left.
    at = writeWarning(at, sheet, warningAt(std::countr_zero(left)));
    at.put('\n');
  }
  at = writeSection<kCoreTitleLine, kCoreLines, kCoreLabels>(at, sheet);
  at = writeWindingLines(at, sheet, std::make_index_sequence<std::size(kWindingLineTable)>());
  at = writeSection<kWindowTitleLine, kWindowLines, kWindowLabels>(at, sheet);
  at = writeSection<kOutputTitleLine, kOutputLines, kOutputLabels>(at, sheet);
  return writeSection<kFuseTitleLine, kFuseLines, kFuseLabels>(at, sheet);
}

// Appends to what out already holds. kSheetTextRoom has to cover the longest sheet with all its
// warnings, spare room included.
void appendSheetPlain(const WindingSheet& sheet, std::string& out) {
  appendWritten(out, kSheetTextRoom, [&](TextWriter at) { return writeSheetPlain(sheet, at); });
}

// Keeps the title of a real sheet and puts the reason where the assumptions would stand. The
// reason should come without a line feed, as one is added.
void appendNoSheetPlain(const std::string& reason, std::string& out) {
  out += "HOJA DE BOBINADO\n";
  out += reason;
  out += '\n';
}

namespace {

// The warnings' keys as the lists of JSON and CSV give them, the first and
// each after it, put together once so that each is one copy of a fixed size.
using WarningKeyTexts = std::array<FixedText, kSheetWarningCount>;
// In all four arrays the index is the warning's number, the same number as its bit in the sheet.
struct WarningTexts {
  WarningKeyTexts jsonFirst;  // "key"
  WarningKeyTexts jsonNext;   // ,"key"
  WarningKeyTexts csvFirst;   // key
  WarningKeyTexts csvNext;    // ; key

  // Runs while the program is running, so a key that is too long shows up as std::length_error
  // from the first use. The JSON form with a comma adds three characters, which leaves 45 bytes
  // for the key.
  WarningTexts() {
    for (std::size_t index = 0; index < jsonFirst.size(); ++index) {
      const std::string_view key = warningKey(warningAt(static_cast<int>(index)));
      jsonFirst[index] = {"\"", key, "\""};
      jsonNext[index] = {",\"", key, "\""};
      csvFirst[index] = {key};
      csvNext[index] = {"; ", key};
    }
  }
};

const WarningTexts& warningTexts() {
  // Built on the first call and kept from then on; the language makes this initialisation happen
  // once even when several threads arrive together. The returned reference stays good while the
  // program runs.
  static const WarningTexts texts;
  return texts;
}

// The keys of the warnings the sheet has, in their order; the loop runs once
// a warning, not once a kind of warning.
TextWriter writeWarningKeys(TextWriter at, const WindingSheet& sheet, const WarningKeyTexts& first,
                            const WarningKeyTexts& next) {
  // Starts with the texts that have no separator and moves to the others after the first key.
  // Warnings 1 and 4 thus give two keys with one separator between them, and a sheet without
  // warnings writes nothing.
  const WarningKeyTexts* texts = &first;
  for (std::uint32_t left = givenWarnings(sheet); left != 0; left &= left - 1) {
    at = put(at, (*texts)[static_cast<std::size_t>(std::countr_zero(left))]);
    texts = &next;
  }
  return at;
}

}  // namespace

// Writes one object on one line, with no line feed. The field groups before the warnings all end
// in a comma, which is right only because the warnings array is always written last.
TextWriter writeSheetJson(const WindingSheet& sheet, TextWriter at) {
  at.put('{');
  at = writeJsonFields(at, kCoreKeys, sheet, ',');
  at = writeJsonWinding(at, "primary", sheet.primary);
  at = writeJsonWinding(at, "secondary", sheet.secondary);
  at = writeJsonFields(at, kOutputKeys, sheet, ',');
  at = put(at, "\"warnings\":[");
  const WarningTexts& texts = warningTexts();
  at = writeWarningKeys(at, sheet, texts.jsonFirst, texts.jsonNext);
  // Closes the array and the object; without warnings the list reads [].
  return put(at, "]}");
}

// Appends the object to out, within the same kSheetTextRoom as the plain form.
void appendSheetJson(const WindingSheet& sheet, std::string& out) {
  appendWritten(out, kSheetTextRoom, [&](TextWriter at) { return writeSheetJson(sheet, at); });
}

// The order of groups must match writeSheetCsv: core, primary, secondary, output, warnings. The
// text begins with a comma and has no line feed, so it extends a header line the caller has begun
// and will end.
void appendSheetCsvHeader(std::string& out) {
  appendCsvNames(out, "sheet.", kCoreKeys);
  appendCsvNames(out, "sheet.primary.", kWindingKeys);
  appendCsvNames(out, "sheet.secondary.", kWindingKeys);
  appendCsvNames(out, "sheet.", kOutputKeys);
  out += ",sheet.warnings";
}

TextWriter writeSheetCsv(const WindingSheet& sheet, TextWriter at) {
  at = writeCsvFields(at, kCoreKeys, sheet);
  at = writeCsvFields(at, kWindingKeys, sheet.primary);
  at = writeCsvFields(at, kWindingKeys, sheet.secondary);
  at = writeCsvFields(at, kOutputKeys, sheet);
  // Written even when there are no warnings, so the last column exists in every row.
  at.put(',');
  const WarningTexts& texts = warningTexts();
  // The keys are joined by a semicolon and a blank, not a comma, so the separators do not split
  // the list into further columns.
  return writeWarningKeys(at, sheet, texts.csvFirst, texts.csvNext);
}

// Fills the sheet's columns of a row that has no sheet, so that it stays as wide as the header.
void appendNoSheetCsv(std::string& out) {
  // Taken from the tables, so a new key is counted by itself: 8 core fields, 15 for each of two
  // windings, 12 output fields and the warnings make 51.
  const std::size_t columns =
      std::size(kCoreKeys) + 2 * std::size(kWindingKeys) + std::size(kOutputKeys) + 1;
  // One comma for each column, not one fewer, because every sheet column begins with its own
  // comma.
  out.append(columns, ',');
}

}  // namespace dalmoret

#include "sheet/sheet_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dalmoret {

namespace {

constexpr int kProgramDigits = 12;
constexpr std::int64_t kDigitsTop = 1'000'000'000'000;  // 10^kProgramDigits
constexpr int kLeastFixedExponent = -5;
constexpr int kFixedExponentEnd = 15;

// 10^k for k from 0 to 22, each exact in a double.
constexpr std::array<double, 23> kPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};

// value × 10^power, in at most a few correctly rounded steps.
double scaleByTen(double value, int power) {
  constexpr int kTop = 22;
  while (power > kTop) {
    value *= kPowersOfTen[kTop];
    power -= kTop;
  }
  while (power < -kTop) {
    value /= kPowersOfTen[kTop];
    power += kTop;
  }
  return power >= 0 ? value * kPowersOfTen[static_cast<std::size_t>(power)]
                    : value / kPowersOfTen[static_cast<std::size_t>(-power)];
}

// The decimal exponent of a positive finite value: 10^e <= value < 10^(e+1).
int decimalExponent(double value) {
  int binary = 0;
  std::frexp(value, &binary);
  auto exponent = static_cast<int>(std::floor((binary - 1) * 0.30102999566398120));
  while (scaleByTen(1, exponent + 1) <= value) ++exponent;
  while (scaleByTen(1, exponent) > value) --exponent;
  return exponent;
}

void appendWhole(std::string& out, std::int64_t value) {
  std::array<char, 24> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  out.append(digits.data(), written.ptr);
}

// Pads what `out` holds from `start` on to `width` characters (not bytes:
// the labels are UTF-8), with at least one blank after it.
void padTo(std::string& out, std::size_t start, std::size_t width) {
  std::size_t shown = 0;
  for (std::size_t at = start; at < out.size(); ++at) {
    if ((static_cast<unsigned char>(out[at]) & 0xC0U) != 0x80U) ++shown;
  }
  out.append(shown < width ? width - shown : 1, ' ');
}

std::string fixed(double value, int decimals) {
  std::string text;
  appendFixed(text, value, decimals);
  return text;
}

// `digits` significant digits in fixed form, for values that span decades.
std::string significant(double value, int digits) {
  if (value == 0 || !std::isfinite(value)) return fixed(value, 0);
  const int exponent = decimalExponent(std::fabs(value));
  return fixed(value, exponent >= digits - 1 ? 0 : digits - 1 - exponent);
}

std::string number(double value) {
  std::string text;
  appendNumber(text, value);
  return text;
}

// A field of the JSON object: a number, or a value that may be absent.
struct SheetKey {
  const char* key;
  double WindingSheet::*number;
  std::optional<double> WindingSheet::*maybe;
};

struct WindingKey {
  const char* key;
  double SheetWinding::*number;
  std::optional<double> SheetWinding::*maybe;
};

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

template <typename Key, typename Record>
std::optional<double> valueOf(const Key& key, const Record& record) {
  if (key.number != nullptr) return record.*key.number;
  return record.*key.maybe;
}

void appendJsonValue(std::string& out, std::optional<double> value) {
  if (value) {
    appendNumber(out, *value);
  } else {
    out += "null";
  }
}

template <typename Key, typename Record, std::size_t count>
void appendJsonFields(std::string& out, const Key (&keys)[count], const Record& record) {
  for (const Key& key : keys) {
    out += '"';
    out += key.key;
    out += "\":";
    appendJsonValue(out, valueOf(key, record));
    out += ',';
  }
}

void appendJsonWinding(std::string& out, const char* name, const SheetWinding& winding) {
  out += '"';
  out += name;
  out += "\":{";
  appendJsonFields(out, kWindingKeys, winding);
  out.back() = '}';
  out += ',';
}

template <typename Key, typename Record, std::size_t count>
void appendCsvFields(std::string& out, const Key (&keys)[count], const Record& record) {
  for (const Key& key : keys) {
    out += ',';
    if (const std::optional<double> value = valueOf(key, record)) appendNumber(out, *value);
  }
}

template <typename Key, std::size_t count>
void appendCsvNames(std::string& out, const char* prefix, const Key (&keys)[count]) {
  for (const Key& key : keys) {
    out += ',';
    out += prefix;
    out += key.key;
  }
}

SheetWarning warningAt(int index) { return static_cast<SheetWarning>(index); }

void withUnit(std::string& out, double value, int decimals, const char* unit) {
  appendFixed(out, value, decimals);
  out += unit;
}

void optionalWithUnit(std::string& out, std::optional<double> value, int decimals,
                      const char* unit) {
  if (value) {
    withUnit(out, *value, decimals, unit);
  } else {
    out += "—";
  }
}

void gauge(std::string& out, std::optional<double> value) {
  if (value) {
    appendNumber(out, *value);
  } else {
    out += "—";
  }
}

// "2.5 A" as the series writes it, or a dash where no fuse is large enough.
void fuse(std::string& out, std::optional<double> rating) {
  gauge(out, rating);
  if (rating) out += " A";
}

void significantWithUnit(std::string& out, double value, int digits, const char* unit) {
  out += significant(value, digits);
  out += unit;
}

const SheetLine kCoreLines[] = {
    {"Rama central",
     [](const WindingSheet& s, std::string& o) { withUnit(o, s.coreWidth, 1, " mm"); }},
    {"Altura del paquete",
     [](const WindingSheet& s, std::string& o) { withUnit(o, s.stackHeight, 1, " mm"); }},
    {"Ventana",
     [](const WindingSheet& s, std::string& o) {
       withUnit(o, s.windowWidth, 1, " x ");
       withUnit(o, s.windowHeight, 1, " mm");
     }},
    {"Chapa",
     [](const WindingSheet& s, std::string& o) {
       withUnit(o, s.laminationWidth, 1, " x ");
       withUnit(o, s.laminationHeight, 1, " mm");
     }},
    {"Peso del hierro",
     [](const WindingSheet& s, std::string& o) { withUnit(o, s.ironMass, 3, " kg"); }},
    {"Inducción",
     [](const WindingSheet& s, std::string& o) {
       withUnit(o, s.fluxDensity, 3, " T a ");
       withUnit(o, s.frequency, 0, " Hz");
     }},
};

const SheetLine kWindowLines[] = {
    {"Ocupación en ancho",
     [](const WindingSheet& s, std::string& o) { withUnit(o, s.windowUse, 1, " %"); }},
    {"Relleno de cobre",
     [](const WindingSheet& s, std::string& o) { withUnit(o, s.copperFill, 1, " %"); }},
};

const SheetLine kOutputLines[] = {
    {"Pérdidas en el cobre",
     [](const WindingSheet& s, std::string& o) { withUnit(o, s.copperLoss, 2, " W"); }},
    {"Pérdidas en el hierro",
     [](const WindingSheet& s, std::string& o) { withUnit(o, s.ironLoss, 2, " W"); }},
    {"Tensión en vacío",
     [](const WindingSheet& s, std::string& o) { withUnit(o, s.noLoadVoltage, 2, " V"); }},
    {"Tensión en carga (caliente)",
     [](const WindingSheet& s, std::string& o) { withUnit(o, s.fullLoadVoltage, 2, " V"); }},
    {"Regulación",
     [](const WindingSheet& s, std::string& o) { optionalWithUnit(o, s.regulation, 1, " %"); }},
    {"Espiras para la tensión pedida",
     [](const WindingSheet& s, std::string& o) {
       optionalWithUnit(o, s.compensatedSecondaryTurns, 0, " en el secundario");
     }},
    {"Rendimiento",
     [](const WindingSheet& s, std::string& o) { optionalWithUnit(o, s.efficiency, 1, " %"); }},
    {"Calentamiento",
     [](const WindingSheet& s, std::string& o) { withUnit(o, s.temperatureRise, 1, " K"); }},
};

const SheetLine kFuseLines[] = {
    {"Primario (retardado)", [](const WindingSheet& s, std::string& o) { fuse(o, s.primaryFuse); }},
    {"Secundario", [](const WindingSheet& s, std::string& o) { fuse(o, s.secondaryFuse); }},
};

const WindingLine kWindingLineTable[] = {
    {"Espiras", [](const SheetWinding& w, std::string& o) { appendNumber(o, w.turns); }},
    {"Diámetro necesario",
     [](const SheetWinding& w, std::string& o) { withUnit(o, w.requiredDiameter, 3, " mm"); }},
    {"Hilo esmaltado (cobre)",
     [](const SheetWinding& w, std::string& o) { withUnit(o, w.wireDiameter, 3, " mm"); }},
    {"Hilos en paralelo",
     [](const SheetWinding& w, std::string& o) { appendNumber(o, w.strands); }},
    {"Diámetro con esmalte",
     [](const SheetWinding& w, std::string& o) { withUnit(o, w.overallDiameter, 3, " mm"); }},
    {"AWG", [](const SheetWinding& w, std::string& o) { gauge(o, w.awg); }},
    {"SWG", [](const SheetWinding& w, std::string& o) { gauge(o, w.swg); }},
    {"Espiras por capa",
     [](const SheetWinding& w, std::string& o) { appendNumber(o, w.turnsPerLayer); }},
    {"Capas", [](const SheetWinding& w, std::string& o) { appendNumber(o, w.layers); }},
    {"Altura de las capas",
     [](const SheetWinding& w, std::string& o) { withUnit(o, w.build, 2, " mm"); }},
    {"Espira media",
     [](const SheetWinding& w, std::string& o) { withUnit(o, w.meanTurn, 1, " mm"); }},
    {"Largo de un hilo",
     [](const SheetWinding& w, std::string& o) { withUnit(o, w.length, 1, " m"); }},
    {"Resistencia a 20 °C",
     [](const SheetWinding& w, std::string& o) {
       significantWithUnit(o, w.resistance20, 4, " Ω");
     }},
    {"Resistencia a 75 °C",
     [](const SheetWinding& w, std::string& o) {
       significantWithUnit(o, w.resistanceHot, 4, " Ω");
     }},
    {"Cobre", [](const SheetWinding& w, std::string& o) { withUnit(o, w.copperMass, 1, " g"); }},
};

}  // namespace

const SheetSection kCoreSection = {"Núcleo", kCoreLines};
const char* const kWindingsTitle = "Bobinados";
const std::span<const WindingLine> kWindingLines = kWindingLineTable;
const std::array<SheetSection, 3> kLaterSections = {{
    {"Ventana", kWindowLines},
    {"Pérdidas y salida", kOutputLines},
    {"Fusibles", kFuseLines},
}};

void appendNumber(std::string& out, double value) {
  if (value == 0 || !std::isfinite(value)) {
    // The sheet gives no infinities; a zero is written without its sign.
    out += value == 0 ? "0" : "null";
    return;
  }
  if (value < 0) {
    out += '-';
    value = -value;
  }
  int exponent = decimalExponent(value);
  auto digits =
      static_cast<std::int64_t>(std::llround(scaleByTen(value, kProgramDigits - 1 - exponent)));
  if (digits >= kDigitsTop) {
    digits /= 10;
    ++exponent;
  }
  int count = kProgramDigits;
  while (digits % 10 == 0) {
    digits /= 10;
    --count;
  }
  std::string text;
  appendWhole(text, digits);
  if (exponent >= kLeastFixedExponent && exponent < kFixedExponentEnd) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += text;
    } else if (count <= exponent + 1) {
      out += text;
      out.append(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
      out.append(text, 0, static_cast<std::size_t>(exponent + 1));
      out += '.';
      out.append(text, static_cast<std::size_t>(exponent + 1));
    }
    return;
  }
  out += text[0];
  if (count > 1) {
    out += '.';
    out.append(text, 1);
  }
  out += exponent < 0 ? "e-" : "e+";
  appendWhole(out, exponent < 0 ? -exponent : exponent);
}

void appendFixed(std::string& out, double value, int decimals) {
  constexpr double kLargestFixed = 1e15;
  if (!(std::fabs(value) < kLargestFixed)) {
    appendNumber(out, value);
    return;
  }
  const auto scaled =
      static_cast<std::int64_t>(std::llround(scaleByTen(std::fabs(value), decimals)));
  if (value < 0 && scaled != 0) out += '-';
  const std::int64_t unit =
      static_cast<std::int64_t>(kPowersOfTen[static_cast<std::size_t>(decimals)]);
  appendWhole(out, scaled / unit);
  if (decimals == 0) return;
  std::string fraction;
  appendWhole(fraction, scaled % unit);
  out += '.';
  out.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
  out += fraction;
}

std::string sheetAssumptions(const WindingSheet& sheet) {
  return "Cifras estimadas, no medidas. Supuestos: chapa E-I sin recortes, factor de apilado "
         "0.95, acero al silicio común de 0.5 mm, esmalte de grado 1, sin papel entre capas, "
         "cobre a 75 °C, red de " +
         number(sheet.frequency) + " Hz.";
}

std::string warningSentence(const WindingSheet& sheet, SheetWarning warning) {
  switch (warning) {
    case SheetWarning::lowOutput:
      if (sheet.fullLoadVoltage <= 0 || !sheet.compensatedSecondaryTurns) {
        return "A plena carga el secundario no da tensión: la resistencia de los bobinados se "
               "lleva toda; use un núcleo mayor o pida menos corriente.";
      }
      return "A plena carga el secundario da unos " + fixed(sheet.fullLoadVoltage, 2) +
             " V, menos del 95 % de los " + number(sheet.secondaryVoltage) + " V pedidos: bobine " +
             number(*sheet.compensatedSecondaryTurns) + " espiras en el secundario en vez de " +
             number(sheet.secondary.turns) + " para tener " + number(sheet.secondaryVoltage) +
             " V en carga.";
    case SheetWarning::windowTight:
      return "El bobinado llena el " + fixed(sheet.windowUse, 1) +
             " % de la ventana: cabe muy justo; bobine las capas bien apretadas o use una "
             "chapa mayor.";
    case SheetWarning::windowOverfull:
      return "El bobinado necesita el " + fixed(sheet.windowUse, 1) +
             " % de la ventana y no cabe: use una chapa mayor o pida menos corriente.";
    case SheetWarning::saturation:
      return "La inducción de " + fixed(sheet.fluxDensity, 2) +
             " T pasa de 1.5 T: el hierro se satura y se calienta en vacío; ponga más espiras "
             "en el primario o un núcleo de más sección.";
    case SheetWarning::hot:
      return "El calentamiento estimado es de " + fixed(sheet.temperatureRise, 0) +
             " K, más de 60 K: el aislamiento no lo aguanta; use un núcleo mayor o pida menos "
             "corriente.";
    case SheetWarning::tableGap:
      return "Las tablas de la pantalla no tienen fila para este diseño (un número queda en 0 o "
             "sin cambiar): elija chapa y carrete por las medidas de esta hoja, que salen del "
             "ancho de la rama central, " +
             fixed(sheet.coreWidth, 1) + " mm.";
    case SheetWarning::wireTable:
      return "El hilo del primario que da la tabla de la pantalla es más fino que el que pide "
             "su corriente (" +
             fixed(sheet.primary.requiredDiameter, 3) +
             " mm): compre el hilo de esta hoja, no el de la pantalla.";
    case SheetWarning::thickWire:
      return "Un hilo de más de 2.5 mm es difícil de bobinar a mano: use varios hilos más "
             "finos en paralelo con la misma sección total, o pletina.";
    case SheetWarning::dangerousVoltage:
      return "Más de 50 V, tensión peligrosa: ponga aislamiento reforzado entre los bobinados, "
             "unos 5 mm de línea de fuga a 250 V, carrete de dos secciones o márgenes en los "
             "extremos, y una caja con fusible y toma de tierra.";
  }
  return {};
}

void appendSheetPlain(const WindingSheet& sheet, std::string& out) {
  constexpr std::size_t kLabelWidth = 34;
  constexpr std::size_t kColumnWidth = 14;
  out += "HOJA DE BOBINADO\n";
  out += sheetAssumptions(sheet);
  out += '\n';
  for (int index = 0; index < kSheetWarningCount; ++index) {
    if (!sheet.has(warningAt(index))) continue;
    out += "Aviso: ";
    out += warningSentence(sheet, warningAt(index));
    out += '\n';
  }
  // "  label" padded to the figures' column.
  auto label = [&](const char* text) {
    const std::size_t start = out.size();
    out += "  ";
    out += text;
    padTo(out, start, kLabelWidth);
  };
  auto section = [&](const SheetSection& lines) {
    out += lines.title;
    out += '\n';
    for (const SheetLine& line : lines.lines) {
      label(line.label);
      line.write(sheet, out);
      out += '\n';
    }
  };
  section(kCoreSection);
  {
    const std::size_t start = out.size();
    out += kWindingsTitle;
    padTo(out, start, kLabelWidth);
    const std::size_t column = out.size();
    out += "Primario";
    padTo(out, column, kColumnWidth);
    out += "Secundario\n";
  }
  for (const WindingLine& line : kWindingLines) {
    label(line.label);
    const std::size_t column = out.size();
    line.write(sheet.primary, out);
    padTo(out, column, kColumnWidth);
    line.write(sheet.secondary, out);
    out += '\n';
  }
  for (const SheetSection& later : kLaterSections) section(later);
}

void appendNoSheetPlain(const std::string& reason, std::string& out) {
  out += "HOJA DE BOBINADO\n";
  out += reason;
  out += '\n';
}

void appendSheetJson(const WindingSheet& sheet, std::string& out) {
  out += '{';
  appendJsonFields(out, kCoreKeys, sheet);
  appendJsonWinding(out, "primary", sheet.primary);
  appendJsonWinding(out, "secondary", sheet.secondary);
  appendJsonFields(out, kOutputKeys, sheet);
  out += "\"warnings\":[";
  bool first = true;
  for (int index = 0; index < kSheetWarningCount; ++index) {
    if (!sheet.has(warningAt(index))) continue;
    if (!first) out += ',';
    first = false;
    out += '"';
    out += warningKey(warningAt(index));
    out += '"';
  }
  out += "]}";
}

void appendSheetCsvHeader(std::string& out) {
  appendCsvNames(out, "sheet.", kCoreKeys);
  appendCsvNames(out, "sheet.primary.", kWindingKeys);
  appendCsvNames(out, "sheet.secondary.", kWindingKeys);
  appendCsvNames(out, "sheet.", kOutputKeys);
  out += ",sheet.warnings";
}

void appendSheetCsv(const WindingSheet& sheet, std::string& out) {
  appendCsvFields(out, kCoreKeys, sheet);
  appendCsvFields(out, kWindingKeys, sheet.primary);
  appendCsvFields(out, kWindingKeys, sheet.secondary);
  appendCsvFields(out, kOutputKeys, sheet);
  out += ',';
  bool first = true;
  for (int index = 0; index < kSheetWarningCount; ++index) {
    if (!sheet.has(warningAt(index))) continue;
    if (!first) out += "; ";
    first = false;
    out += warningKey(warningAt(index));
  }
}

void appendNoSheetCsv(std::string& out) {
  const std::size_t columns =
      std::size(kCoreKeys) + 2 * std::size(kWindingKeys) + std::size(kOutputKeys) + 1;
  out.append(columns, ',');
}

}  // namespace dalmoret

#include "sheet/sheet_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The nearest whole number of a value from 0 to 2^52, ties to even: adding
// and taking away 2^52 leaves no fraction, in every build alike.
std::int64_t roundedPositive(double value) {
  constexpr double kNoFraction = 0x1p52;
  return static_cast<std::int64_t>(value + kNoFraction - kNoFraction);
}

// "00" to "99".
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t pair = 0; pair < 100; ++pair) {
    pairs[2 * pair] = static_cast<char>('0' + pair / 10);
    pairs[2 * pair + 1] = static_cast<char>('0' + pair % 10);
  }
  return pairs;
}();

// Six digits of a value below a million, two at a time.
void writeSixDigits(std::uint32_t value, char* out) {
  const std::uint32_t high = value / 10000;
  const std::uint32_t rest = value % 10000;
  const char* const pairs = kDigitPairs.data();
  std::copy_n(pairs + 2 * high, 2, out);
  std::copy_n(pairs + 2 * (rest / 100), 2, out + 2);
  std::copy_n(pairs + 2 * (rest % 100), 2, out + 4);
}

// Pads what `out` holds from `start` on to `width` characters (not bytes:
// the labels are UTF-8), with at least one blank after it.
void padTo(std::string& out, std::size_t start, std::size_t width) {
  const std::size_t shown = shownWidth(std::string_view(out).substr(start));
  out.append(shown < width ? width - shown : 1, ' ');
}

// `digits` significant digits in fixed form, for values that span decades.
void appendSignificant(std::string& out, double value, int digits) {
  if (value == 0 || !std::isfinite(value)) {
    appendFixed(out, value, 0);
    return;
  }
  const int exponent = decimalExponent(std::fabs(value));
  appendFixed(out, value, exponent >= digits - 1 ? 0 : digits - 1 - exponent);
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
  appendSignificant(out, value, digits);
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
  std::array<char, 32> text;  // NOLINT(cppcoreguidelines-pro-type-member-init): written first
  char* at = text.data();
  if (value < 0) {
    *at++ = '-';
    value = -value;
  }
  // Whole numbers (turns, layers, gauges, most fuses) as they are.
  constexpr double kLargestWhole = 1e12;
  if (value < kLargestWhole) {
    const auto whole = static_cast<std::int64_t>(value);
    if (static_cast<double>(whole) == value) {
      at = std::to_chars(at, text.data() + text.size(), whole).ptr;
      out.append(text.data(), at);
      return;
    }
  }
  // The estimate from the binary exponent is the decimal one or one less:
  // floor(e2 · log10 2), as 78913 / 2^18 gives it for any exponent here.
  constexpr int kExponentBias = 1023;
  constexpr int kMantissaBits = 52;
  constexpr std::uint64_t kExponentMask = 0x7ff;
  std::uint64_t bits = 0;  // the browser's library has no std::bit_cast
  std::memcpy(&bits, &value, sizeof bits);
  const int binary = static_cast<int>(bits >> kMantissaBits & kExponentMask) - kExponentBias;
  int exponent = (binary * 78913) >> 18;  // NOLINT(hicpp-signed-bitwise): floors, as C++20 says
  std::int64_t digits = roundedPositive(scaleByTen(value, kProgramDigits - 1 - exponent));
  if (digits >= kDigitsTop) {
    ++exponent;
    digits = roundedPositive(scaleByTen(value, kProgramDigits - 1 - exponent));
    if (digits >= kDigitsTop) digits /= 10;  // 9.999999999995 rounds up to 10
  } else if (digits < kDigitsTop / 10) {
    --exponent;
    digits = roundedPositive(scaleByTen(value, kProgramDigits - 1 - exponent));
  }
  static_assert(kProgramDigits == 12, "two runs of six digits");
  std::array<char, kProgramDigits> written;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  constexpr std::int64_t kMillion = 1'000'000;
  writeSixDigits(static_cast<std::uint32_t>(digits / kMillion), written.data());
  writeSixDigits(static_cast<std::uint32_t>(digits % kMillion), written.data() + 6);
  int count = kProgramDigits;
  while (count > 1 && written[static_cast<std::size_t>(count - 1)] == '0') --count;
  const char* const first = written.data();
  if (exponent >= kLeastFixedExponent && exponent < kFixedExponentEnd) {
    if (exponent < 0) {
      *at++ = '0';
      *at++ = '.';
      for (int zero = -1; zero > exponent; --zero) *at++ = '0';
      at = std::copy(first, first + count, at);
    } else if (count <= exponent + 1) {
      at = std::copy(first, first + count, at);
      for (int zero = count; zero <= exponent; ++zero) *at++ = '0';
    } else {
      at = std::copy(first, first + exponent + 1, at);
      *at++ = '.';
      at = std::copy(first + exponent + 1, first + count, at);
    }
  } else {
    *at++ = first[0];
    if (count > 1) {
      *at++ = '.';
      at = std::copy(first + 1, first + count, at);
    }
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    at = std::to_chars(at, text.data() + text.size(), exponent < 0 ? -exponent : exponent).ptr;
  }
  out.append(text.data(), at);
}

void appendFixed(std::string& out, double value, int decimals) {
  constexpr double kLargestFixed = 1e12;  // with three decimals still below 2^52
  if (!(std::fabs(value) < kLargestFixed)) {
    appendNumber(out, value);
    return;
  }
  const std::int64_t scaled =
      roundedPositive(std::fabs(value) * kPowersOfTen[static_cast<std::size_t>(decimals)]);
  // The digits of the scaled value, then the point put in before the last
  // `decimals` of them ("0.05" from 5 with two).
  std::array<char, 24> digits;  // NOLINT(cppcoreguidelines-pro-type-member-init): written first
  char* const end = std::to_chars(digits.data(), digits.data() + digits.size(), scaled).ptr;
  const auto count = static_cast<int>(end - digits.data());
  std::array<char, 32> text;  // NOLINT(cppcoreguidelines-pro-type-member-init): written first
  char* at = text.data();
  if (value < 0 && scaled != 0) *at++ = '-';
  if (count <= decimals) {
    *at++ = '0';
    *at++ = '.';
    for (int zero = count; zero < decimals; ++zero) *at++ = '0';
    at = std::copy(digits.data(), end, at);
  } else {
    at = std::copy(digits.data(), end - decimals, at);
    if (decimals > 0) {
      *at++ = '.';
      at = std::copy(end - decimals, end, at);
    }
  }
  out.append(text.data(), at);
}

void appendAssumptions(std::string& out, const WindingSheet& sheet) {
  out +=
      "Cifras estimadas, no medidas. Supuestos: chapa E-I sin recortes, factor de apilado "
      "0.95, acero al silicio común de 0.5 mm, esmalte de grado 1, sin papel entre capas, "
      "cobre a 75 °C, red de ";
  appendNumber(out, sheet.frequency);
  out += " Hz.";
}

void appendWarning(std::string& out, const WindingSheet& sheet, SheetWarning warning) {
  switch (warning) {
    case SheetWarning::lowOutput:
      if (sheet.fullLoadVoltage <= 0 || !sheet.compensatedSecondaryTurns) {
        out +=
            "A plena carga la resistencia de los bobinados se lleva toda la tensión del "
            "secundario (quedarían ";
        appendFixed(out, sheet.fullLoadVoltage, 2);
        out +=
            " V): ninguna cantidad de espiras lo arregla; use un núcleo mayor o pida menos "
            "corriente.";
        return;
      }
      out += "A plena carga el secundario da unos ";
      appendFixed(out, sheet.fullLoadVoltage, 2);
      out += " V, menos del 95 % de los ";
      appendNumber(out, sheet.secondaryVoltage);
      out += " V pedidos: bobine ";
      appendNumber(out, *sheet.compensatedSecondaryTurns);
      out += " espiras en el secundario en vez de ";
      appendNumber(out, sheet.secondary.turns);
      out += " para tener ";
      appendNumber(out, sheet.secondaryVoltage);
      out += " V en carga.";
      return;
    case SheetWarning::windowTight:
      out += "El bobinado llena el ";
      appendFixed(out, sheet.windowUse, 1);
      out +=
          " % de la ventana: cabe muy justo; bobine las capas bien apretadas o use una "
          "chapa mayor.";
      return;
    case SheetWarning::windowOverfull:
      out += "El bobinado necesita el ";
      appendFixed(out, sheet.windowUse, 1);
      out += " % de la ventana y no cabe: use una chapa mayor o pida menos corriente.";
      return;
    case SheetWarning::saturation:
      out += "La inducción de ";
      appendFixed(out, sheet.fluxDensity, 2);
      out +=
          " T pasa de 1.5 T: el hierro se satura y se calienta en vacío; ponga más espiras "
          "en el primario o un núcleo de más sección.";
      return;
    case SheetWarning::hot:
      out += "El calentamiento estimado es de ";
      appendFixed(out, sheet.temperatureRise, 0);
      out +=
          " K, más de 60 K: el aislamiento no lo aguanta; use un núcleo mayor o pida menos "
          "corriente.";
      return;
    case SheetWarning::tableGap:
      out +=
          "Las tablas de la pantalla no tienen fila para este diseño (un número queda en 0 o "
          "sin cambiar): elija chapa y carrete por las medidas de esta hoja, que salen del "
          "ancho de la rama central, ";
      appendFixed(out, sheet.coreWidth, 1);
      out += " mm.";
      return;
    case SheetWarning::wireTable:
      out +=
          "El hilo del primario que da la tabla de la pantalla es más fino que el que pide "
          "su corriente (";
      appendFixed(out, sheet.primary.requiredDiameter, 3);
      out += " mm): compre el hilo de esta hoja, no el de la pantalla.";
      return;
    case SheetWarning::thickWire:
      out +=
          "Un hilo de más de 2.5 mm es difícil de bobinar a mano: use varios hilos más "
          "finos en paralelo con la misma sección total, o pletina.";
      return;
    case SheetWarning::dangerousVoltage:
      out +=
          "Más de 50 V, tensión peligrosa: ponga aislamiento reforzado entre los bobinados, "
          "unos 5 mm de línea de fuga a 250 V, carrete de dos secciones o márgenes en los "
          "extremos, y una caja con fusible y toma de tierra.";
      return;
  }
}

std::string sheetAssumptions(const WindingSheet& sheet) {
  std::string text;
  appendAssumptions(text, sheet);
  return text;
}

std::string warningSentence(const WindingSheet& sheet, SheetWarning warning) {
  std::string text;
  appendWarning(text, sheet, warning);
  return text;
}

void appendSheetPlain(const WindingSheet& sheet, std::string& out) {
  constexpr std::size_t kLabelWidth = 34;
  constexpr std::size_t kColumnWidth = 14;
  out += "HOJA DE BOBINADO\n";
  appendAssumptions(out, sheet);
  out += '\n';
  for (int index = 0; index < kSheetWarningCount; ++index) {
    if (!sheet.has(warningAt(index))) continue;
    out += "Aviso: ";
    appendWarning(out, sheet, warningAt(index));
    out += '\n';
  }
  // "  label" padded to the figures' column.
  auto label = [&](std::string_view text, std::size_t width) {
    out += "  ";
    out += text;
    out.append(width + 2 < kLabelWidth ? kLabelWidth - 2 - width : 1, ' ');
  };
  auto section = [&](const SheetSection& lines) {
    out += lines.title;
    out += '\n';
    for (const SheetLine& line : lines.lines) {
      label(line.label, line.labelWidth);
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
    label(line.label, line.labelWidth);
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

// SPDX-License-Identifier: MIT
// The plain Spanish sheet of a winding design: the core, one column a
// winding, the window, losses and heat, fuses, safety, materials, the
// warnings (each a sentence with its key), what the builder must also know,
// and the assumptions. Figures as people write them.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "sheet/design_numbers.hpp"
#include "sheet/design_text.hpp"

namespace dalmoret {

namespace {

constexpr std::string_view kDash = "\xE2\x80\x94";  // "—": the figure has no value

// Characters, not bytes, of a UTF-8 text.
std::size_t shownWidth(std::string_view text) {
  std::size_t width = 0;
  for (const char character : text) {
    width += (static_cast<unsigned char>(character) & 0xC0U) != 0x80U ? 1 : 0;
  }
  return width;
}

// A text put together in fixed room: a cell, a figure with its unit, a
// sentence; what passes the room is left out (no text of the sheet is so
// long but by a mistake of the program).
template <std::size_t kRoom>
class BasicPiece {
 public:
  BasicPiece& text(std::string_view part) {
    const std::size_t count = std::min(part.size(), kRoom - length);
    std::copy_n(part.data(), count, bytes.data() + length);
    length += count;
    return *this;
  }
  BasicPiece& number(double value, int places) {
    char digits[kDesignNumberRoom];
    const TextWriter end = writePeopleNumber(TextWriter(digits, sizeof digits), value, places);
    return text(std::string_view(digits, static_cast<std::size_t>(end.position() - digits)));
  }
  BasicPiece& whole(int value) { return number(value, 0); }
  std::string_view view() const { return {bytes.data(), length}; }

 private:
  std::array<char, kRoom> bytes;  // only the first `length` hold text
  std::size_t length = 0;
};
// A cell of the windings' table or a figure of a line.
using Piece = BasicPiece<64>;
// A sentence.
using Sentence = BasicPiece<400>;

// Places for a resistance: four significant digits or so over the decades a
// winding's resistance spans.
int resistancePlaces(double ohms) {
  const double size = std::fabs(ohms);
  if (size < 1) return 4;
  if (size < 10) return 3;
  if (size < 100) return 2;
  return 1;
}

Piece optionalNumber(const std::optional<double>& value, int places) {
  Piece piece;
  if (value) {
    piece.number(*value, places);
  } else {
    piece.text(kDash);
  }
  return piece;
}

// A voltage that must be above zero to mean anything: "—" otherwise (a
// warning says why).
Piece positiveVolts(double volts) {
  Piece piece;
  if (volts > 0) {
    piece.number(volts, 2);
  } else {
    piece.text(kDash);
  }
  return piece;
}

std::string_view laminationName(int lamination) {
  if (lamination < 0 || lamination >= static_cast<int>(kLaminations.size())) return "auto";
  return kLaminations[static_cast<std::size_t>(lamination)].name;
}

constexpr std::array<std::string_view, 4> kLoadNames = {"alterna", "puente", "onda completa",
                                                        "doble rama"};
constexpr std::array<std::string_view, 3> kBreakingNames = {"L", "E", "H"};

// The figures of the windings as a table: a label column and one column a
// winding, each as wide as its widest cell, however wide that is.
class WindingTable {
 public:
  static constexpr int kMostRows = 40;
  static constexpr int kMostColumns = 1 + kMaxSecondaries;

  explicit WindingTable(int windings) : columns(windings) {}

  void row(std::string_view label) {
    if (rows < kMostRows) {
      labels[static_cast<std::size_t>(rows)] = label;
      ++rows;
    }
  }
  void cell(int column, const Piece& piece) {
    if (rows > 0) cells[static_cast<std::size_t>((rows - 1) * kMostColumns + column)] = piece;
  }
  void cell(int column, std::string_view text) { cell(column, Piece().text(text)); }

  void write(TextSink out) const {
    std::size_t labelWidth = 0;
    for (int each = 0; each < rows; ++each) {
      labelWidth = std::max(labelWidth, shownWidth(labels[static_cast<std::size_t>(each)]));
    }
    std::array<std::size_t, kMostColumns> widths{};
    for (int each = 0; each < rows; ++each) {
      for (int column = 0; column < columns; ++column) {
        widths[static_cast<std::size_t>(column)] =
            std::max(widths[static_cast<std::size_t>(column)], shownWidth(at(each, column)));
      }
    }
    for (int each = 0; each < rows; ++each) {
      const std::string_view label = labels[static_cast<std::size_t>(each)];
      out.put("  ");
      out.put(label);
      pad(out, labelWidth - shownWidth(label));
      for (int column = 0; column < columns; ++column) {
        const std::string_view text = at(each, column);
        // Figures stand to the right of their column, two spaces apart at least.
        pad(out, 2 + widths[static_cast<std::size_t>(column)] - shownWidth(text));
        out.put(text);
      }
      out.put('\n');
    }
  }

 private:
  std::string_view at(int each, int column) const {
    return cells[static_cast<std::size_t>(each * kMostColumns + column)].view();
  }
  static void pad(TextSink out, std::size_t count) {
    static constexpr std::string_view kSpaces = "                                ";
    while (count > 0) {
      const std::size_t part = std::min(count, kSpaces.size());
      out.put(kSpaces.substr(0, part));
      count -= part;
    }
  }

  int columns;
  int rows = 0;
  std::array<std::string_view, kMostRows> labels{};
  // Default-initialised: each cell empty, its bytes not cleared.
  std::array<Piece, static_cast<std::size_t>(kMostRows) * kMostColumns> cells;
};

// A line of a section: its label padded to a common width, then its figure.
void line(TextSink out, std::string_view label, const Piece& figure) {
  constexpr std::size_t kLabelWidth = 42;
  out.put("  ");
  out.put(label);
  const std::size_t width = shownWidth(label);
  static constexpr std::string_view kSpaces = "                                          ";
  out.put(width < kLabelWidth ? kSpaces.substr(0, kLabelWidth - width) : " ");
  out.put(figure.view());
  out.put('\n');
}

void title(TextSink out, std::string_view text) {
  out.put('\n');
  out.put(text);
  out.put('\n');
}

Piece fusePiece(const std::optional<double>& amps) {
  Piece piece;
  if (amps) {
    piece.text("T ").number(*amps, 4).text(" A");
  } else {
    piece.text("a elegir a mano");
  }
  return piece;
}

Piece markingPiece(const std::optional<double>& amps, const FuseMarking& marking) {
  Piece piece;
  if (!amps) return piece.text(kDash);
  if (marking.gG) return piece.text("gG (IEC 60269) de ").number(*amps, 4).text(" A");
  return piece.text(kBreakingNames[static_cast<std::size_t>(marking.breaking)])
      .text(" ")
      .whole(marking.markedVolts)
      .text(" V");
}

void writeRequestLine(const WindingDesign& design, TextSink out) {
  const WindingRequest& request = design.request;
  Piece mains;
  mains.text("Red ").number(request.primary, 2).text(" V, ").whole(request.hz).text(" Hz");
  if (request.dualPrimary) {
    mains.text("; primario doble de 2 x ").number(request.primary / 2, 2).text(" V");
  }
  out.put(mains.view());
  out.put("; ");
  for (int index = 0; index < design.secondaryCount; ++index) {
    const SecondaryRequest& asked = design.secondaries[static_cast<std::size_t>(index)].asked;
    Piece winding;
    if (index > 0) winding.text(", ");
    if (asked.centreTap) winding.text("2 x ");
    winding.number(asked.volts, 3).text(" V ").number(asked.amps, 3).text(" A ");
    winding.text(kLoadNames[static_cast<std::size_t>(asked.load)]);
    out.put(winding.view());
  }
  out.put(".\n");
}

void writeCore(const WindingDesign& design, TextSink out) {
  const CoreFigures& core = design.core;
  title(out, "NÚCLEO");
  line(out, "Chapa E-I",
       Piece()
           .text(laminationName(core.lamination))
           .text(", lengüeta ")
           .number(core.tongue, 1)
           .text(" mm"));
  line(out, "Pila", Piece().number(core.stack, 1).text(" mm"));
  line(out, "Chapas", Piece().whole(core.pieces).text(" E y ").whole(core.pieces).text(" I"));
  line(out, "Hierro", Piece().number(core.ironMass, 3).text(" kg"));
  line(out, "Sección",
       Piece()
           .number(core.section, 2)
           .text(" cm² (necesaria ")
           .number(core.requiredSection, 2)
           .text(" cm²)"));
  line(out, "Inducción", Piece().number(core.fluxDensity, 3).text(" T"));
  line(out, "Espiras por voltio", Piece().number(core.turnsPerVolt, 3));
}

void writeWindings(const WindingDesign& design, TextSink out) {
  title(out, "BOBINADOS (del carrete hacia fuera)");
  const int windings = 1 + design.secondaryCount;
  WindingTable table(windings);
  auto secondary = [&](int column) -> const SecondaryFigures& {
    return design.secondaries[static_cast<std::size_t>(column - 1)];
  };
  auto wire = [&](int column) -> const WireFigures& {
    return column == 0 ? design.primary.wire : secondary(column).wire;
  };
  const WindingRequest& request = design.request;

  table.row("Bobinado");
  table.cell(0, "Primario");
  for (int column = 1; column < windings; ++column) {
    table.cell(column, Piece().text("Secundario ").whole(column));
  }
  table.row("Tensión (V)");
  Piece mains;
  mains.number(request.primary, 2);
  if (request.dualPrimary) mains.text(" (2 x ").number(request.primary / 2, 2).text(")");
  table.cell(0, mains);
  for (int column = 1; column < windings; ++column) {
    Piece volts;
    if (secondary(column).asked.centreTap) volts.text("2 x ");
    table.cell(column, volts.number(secondary(column).asked.volts, 3));
  }
  table.row("Carga");
  for (int column = 1; column < windings; ++column) {
    table.cell(column, kLoadNames[static_cast<std::size_t>(secondary(column).asked.load)]);
  }
  table.row("Corriente (A)");
  table.cell(0, Piece().number(design.primary.current, 3));
  for (int column = 1; column < windings; ++column) {
    table.cell(column, Piece().number(secondary(column).asked.amps, 3));
  }
  table.row("Espiras");
  Piece primaryTurns;
  primaryTurns.whole(design.primary.turns);
  if (design.primary.halves == 2)
    primaryTurns.text(" (2 x ").whole(design.primary.turns / 2).text(")");
  table.cell(0, primaryTurns);
  for (int column = 1; column < windings; ++column) {
    Piece turns;
    turns.whole(secondary(column).turns);
    if (secondary(column).asked.centreTap)
      turns.text(" (2 x ").whole(secondary(column).turns / 2).text(")");
    table.cell(column, turns);
  }
  table.row("Corriente en el hilo (A)");
  for (int column = 1; column < windings; ++column) {
    table.cell(column, Piece().number(secondary(column).wireCurrent, 3));
  }
  table.row("Diámetro necesario (mm)");
  for (int column = 0; column < windings; ++column) {
    table.cell(column, Piece().number(wire(column).requiredDiameter, 3));
  }
  table.row("Hilo esmaltado (mm)");
  for (int column = 0; column < windings; ++column) {
    Piece size;
    if (wire(column).strands > 1) size.whole(wire(column).strands).text(" x ");
    table.cell(column, size.number(wire(column).diameter, 3));
  }
  table.row("Diámetro con esmalte (mm)");
  for (int column = 0; column < windings; ++column) {
    table.cell(column, Piece().number(wire(column).overallDiameter, 3));
  }
  table.row("AWG / SWG");
  for (int column = 0; column < windings; ++column) {
    Piece gauges;
    if (wire(column).awg) {
      gauges.whole(*wire(column).awg);
    } else {
      gauges.text(kDash);
    }
    gauges.text(" / ");
    if (wire(column).swg) {
      gauges.whole(*wire(column).swg);
    } else {
      gauges.text(kDash);
    }
    table.cell(column, gauges);
  }
  table.row("Espiras por capa");
  for (int column = 0; column < windings; ++column) {
    table.cell(column, Piece().whole(wire(column).turnsPerLayer));
  }
  table.row("Capas");
  for (int column = 0; column < windings; ++column) {
    table.cell(column, Piece().whole(wire(column).layers));
  }
  table.row("Cinta entre capas (mm)");
  for (int column = 0; column < windings; ++column) {
    table.cell(column, Piece().number(wire(column).interlayerTape, 2));
  }
  table.row("Espira media (mm)");
  for (int column = 0; column < windings; ++column) {
    table.cell(column, Piece().number(wire(column).meanTurn, 1));
  }
  table.row("Longitud de un hilo (m)");
  for (int column = 0; column < windings; ++column) {
    table.cell(column, Piece().number(wire(column).length, 2));
  }
  table.row("Resistencia a 20 °C (Ω)");
  for (int column = 0; column < windings; ++column) {
    const double ohms = wire(column).resistance20;
    table.cell(column, Piece().number(ohms, resistancePlaces(ohms)));
  }
  table.row("Resistencia en caliente (Ω)");
  for (int column = 0; column < windings; ++column) {
    const double ohms = wire(column).resistanceWarm;
    table.cell(column, Piece().number(ohms, resistancePlaces(ohms)));
  }
  table.row("Cobre (g)");
  for (int column = 0; column < windings; ++column) {
    table.cell(column, Piece().number(wire(column).copperMass, 1));
  }
  table.row("Tensión en vacío (V)");
  for (int column = 1; column < windings; ++column) {
    table.cell(column, Piece().number(secondary(column).noLoadVoltage, 2));
  }
  table.row("Tensión a plena carga (V)");
  for (int column = 1; column < windings; ++column) {
    table.cell(column, positiveVolts(secondary(column).fullLoadVoltage));
  }
  table.row("Regulación (%)");
  for (int column = 1; column < windings; ++column) {
    table.cell(column, optionalNumber(secondary(column).regulation, 1));
  }
  bool rectified = false;
  for (int column = 1; column < windings; ++column) {
    rectified = rectified || secondary(column).asked.load != LoadKind::ac;
  }
  if (rectified) {
    table.row("Condensador en vacío (V)");
    for (int column = 1; column < windings; ++column) {
      if (secondary(column).asked.load == LoadKind::ac) continue;
      table.cell(column, optionalNumber(secondary(column).capacitorVoltage, 2));
    }
    table.row("Condensador a comprar (V)");
    for (int column = 1; column < windings; ++column) {
      if (secondary(column).asked.load == LoadKind::ac) continue;
      table.cell(column, optionalNumber(secondary(column).capacitorRating, 0));
    }
    table.row("Rizado del condensador (A)");
    for (int column = 1; column < windings; ++column) {
      if (secondary(column).asked.load == LoadKind::ac) continue;
      table.cell(column, optionalNumber(secondary(column).capacitorRipple, 3));
    }
    table.row("Corriente de diodo (A)");
    for (int column = 1; column < windings; ++column) {
      if (secondary(column).asked.load == LoadKind::ac) continue;
      table.cell(column, optionalNumber(secondary(column).diodeCurrent, 3));
    }
    table.row("Tensión inversa de diodo (V)");
    for (int column = 1; column < windings; ++column) {
      if (secondary(column).asked.load == LoadKind::ac) continue;
      table.cell(column, optionalNumber(secondary(column).diodeReverseVoltage, 1));
    }
  }
  table.row("Al tacto");
  for (int column = 1; column < windings; ++column) {
    table.cell(column, secondary(column).safeToTouch ? "seguro" : "peligroso");
  }
  table.row("Fusible");
  table.cell(0, fusePiece(design.fuses.primary));
  for (int column = 1; column < windings; ++column) {
    Piece fuse = fusePiece(secondary(column).fuse);
    const LoadKind load = secondary(column).asked.load;
    if (secondary(column).fuse && (load == LoadKind::fullWave || load == LoadKind::dualRail)) {
      fuse = Piece().text("2 x ").text(fuse.view());
    }
    table.cell(column, fuse);
  }
  table.row("Marcado del fusible");
  table.cell(0, markingPiece(design.fuses.primary, design.primary.fuseMarking));
  for (int column = 1; column < windings; ++column) {
    table.cell(column, markingPiece(secondary(column).fuse, secondary(column).fuseMarking));
  }
  table.row("Corriente de cortocircuito (A)");
  for (int column = 1; column < windings; ++column) {
    table.cell(column, Piece().number(secondary(column).shortCircuitCurrent, 1));
  }
  table.write(out);
  if (design.fuses.primaryParallel) {
    line(out, "Fusible del primario en paralelo",
         Piece()
             .text(fusePiece(design.fuses.primaryParallel).view())
             .text(" (a ")
             .number(request.primary / 2, 2)
             .text(" V)"));
  }
}

void writeWindow(const WindingDesign& design, TextSink out) {
  const WindowFigures& window = design.window;
  title(out, "VENTANA");
  line(out, "Ventana",
       Piece().number(window.width, 2).text(" x ").number(window.height, 2).text(" mm"));
  if (design.request.insulation == Insulation::splitBobbin) {
    line(out, "Carrete",
         Piece().text("de dos secciones, tabique de ").number(window.wall, 2).text(" mm"));
  } else {
    line(out, "Carrete",
         Piece()
             .text("de una sección, margen de ")
             .number(window.margin, 2)
             .text(" mm a cada lado"));
  }
  line(out, "Altura bobinada (la sección más llena)", Piece().number(window.build, 2).text(" mm"));
  line(out, "Uso de la ventana", Piece().number(window.use, 1).text(" %"));
  line(out, "Relleno de cobre", Piece().number(window.copperFill, 1).text(" %"));
}

void writeLosses(const WindingDesign& design, TextSink out) {
  const LossFigures& losses = design.losses;
  title(out, "PÉRDIDAS Y CALOR");
  line(out, "Pérdidas en el cobre", Piece().number(losses.copper, 2).text(" W"));
  line(out, "Pérdidas en el hierro", Piece().number(losses.iron, 2).text(" W"));
  line(out, "Corriente magnetizante", Piece().number(losses.magnetisingCurrent, 4).text(" A"));
  line(out, "Potencia en vacío", Piece().number(losses.noLoadInput, 2).text(" VA"));
  line(out, "Pico de conexión (en frío)", Piece().number(losses.inrushPeak, 1).text(" A"));
  line(out, "I²t de la conexión", Piece().number(losses.inrushI2t, 2).text(" A²s"));
  line(out, "Rendimiento", [&] {
    Piece piece = optionalNumber(losses.efficiency, 1);
    if (losses.efficiency) piece.text(" %");
    return piece;
  }());
  line(out, "Calentamiento", Piece().number(losses.rise, 1).text(" K"));
  line(out, "Temperatura del bobinado",
       Piece()
           .number(losses.windingTemperature, 1)
           .text(" °C (límite de la clase ")
           .text(kThermalClassNames[static_cast<std::size_t>(design.request.thermalClass)])
           .text(": ")
           .number(losses.classLimit, 0)
           .text(" °C)"));
}

void writeSafety(const WindingDesign& design, TextSink out) {
  const SafetyFigures& safety = design.safety;
  title(out, "SEGURIDAD (aislamiento reforzado entre primario y secundarios)");
  line(out, "Tensión de trabajo",
       Piece()
           .number(safety.workingVoltage, 1)
           .text(" V (banda de ")
           .number(safety.band, 0)
           .text(" V)"));
  line(out, "Línea de fuga", Piece().number(safety.creepage, 2).text(" mm"));
  line(out, "Distancia en el aire", Piece().number(safety.clearance, 2).text(" mm"));
  line(out, "Aislamiento en capas finas",
       Piece().number(safety.insulationThinLayers, 2).text(" mm"));
  line(out, "Aislamiento macizo", Piece().number(safety.insulationSolid, 2).text(" mm"));
  line(out, "Tensión de ensayo", Piece().number(safety.testVoltage, 0).text(" V eficaces"));
  line(out, "Primario al núcleo: línea de fuga",
       Piece().number(safety.coreCreepage, 2).text(" mm"));
  line(out, "Primario al núcleo: distancia en el aire",
       Piece().number(safety.coreClearance, 2).text(" mm"));
  line(out, "Primario al núcleo: tensión de ensayo",
       Piece().number(safety.coreTestVoltage, 0).text(" V eficaces"));
}

void writeMaterials(const WindingDesign& design, TextSink out) {
  title(out, "MATERIALES (con un 10 % de más)");
  for (int index = 0; index < design.materialCount; ++index) {
    const MaterialItem& item = design.materials[static_cast<std::size_t>(index)];
    switch (item.kind) {
      case MaterialKind::wire:
        line(out, Piece().text("Hilo esmaltado de ").number(item.diameter, 3).text(" mm").view(),
             Piece().number(item.metres, 1).text(" m"));
        break;
      case MaterialKind::lamination:
        line(out, Piece().text("Chapas ").text(laminationName(item.lamination)).view(),
             Piece().whole(item.pieces).text(" E y ").whole(item.pieces).text(" I"));
        break;
      case MaterialKind::bobbin:
        line(out, Piece().text("Carrete ").text(laminationName(item.lamination)).view(),
             Piece().text("para una pila de ").number(item.stack, 1).text(" mm"));
        break;
      case MaterialKind::tape:
        line(out, "Cinta aislante de 0.05 mm", Piece().number(item.metres, 1).text(" m"));
        break;
      case MaterialKind::fuse:
        line(out, "Fusible retardado", Piece().number(item.amps, 4).text(" A"));
        break;
    }
  }
}

void writeWarnings(const WindingDesign& design, TextSink out) {
  if (design.warnings == 0) return;
  title(out, "AVISOS");
  for (int index = 0; index < kDesignWarningCount; ++index) {
    const auto warning = static_cast<DesignWarning>(index);
    if (!design.has(warning)) continue;
    out.put("  [");
    out.put(kWarningKeys[static_cast<std::size_t>(index)]);
    out.put("] ");
    writeWarningSentence(design, warning, out);
    out.put('\n');
  }
}

void note(TextSink out, std::string_view text) {
  out.put("  - ");
  out.put(text);
  out.put('\n');
}

void writeBuilderNotes(const WindingDesign& design, TextSink out) {
  const WindingRequest& request = design.request;
  title(out, "AL BOBINAR Y ANTES DE ENCHUFAR");
  note(out,
       "Marque el principio (S) y el final (F) de cada bobinado: S1/F1 el primario, "
       "S2/F2 el secundario 1, y así los demás, en el orden de bobinado.");
  if (request.dualPrimary) {
    note(out, Sentence()
                  .text("Primario doble: en serie (")
                  .number(request.primary, 2)
                  .text(" V) una F1 con S2; en paralelo (")
                  .number(request.primary / 2, 2)
                  .text(" V) S1 con S2 y F1 con F2. Un par en paralelo mal fasado es un "
                        "cortocircuito.")
                  .view());
  }
  bool centreTap = false;
  for (int index = 0; index < design.secondaryCount; ++index) {
    centreTap = centreTap || design.secondaries[static_cast<std::size_t>(index)].asked.centreTap;
  }
  if (centreTap) {
    note(out,
         "Toma central: una la F de la primera mitad con la S de la segunda; esa unión "
         "es la toma.");
  }
  note(out, Sentence()
                .text("Apile las chapas E e I alternadas, de una en una (")
                .whole(design.core.pieces)
                .text(" de cada).")
                .view());
  if (request.insulation == Insulation::splitBobbin) {
    note(out, Sentence()
                  .text("El tabique del carrete debe dar ")
                  .number(design.safety.creepage, 2)
                  .text(" mm de línea de fuga entre las dos secciones.")
                  .view());
  } else {
    note(out, Sentence()
                  .text("Todo terminal que cruce el bobinado del otro lado va enfundado con ")
                  .number(design.safety.insulationSolid, 2)
                  .text(" mm de aislamiento macizo.")
                  .view());
  }
  note(out, Sentence()
                .text("Las alas del carrete deben dar ")
                .number(design.safety.coreCreepage, 2)
                .text(" mm de línea de fuga y ")
                .number(design.safety.coreClearance, 2)
                .text(" mm en el aire del primario al núcleo; el núcleo va a tierra.")
                .view());
  note(out, Sentence()
                .text("Carrete y cintas de material del grupo ")
                .text(kMaterialGroupNames[static_cast<std::size_t>(request.materialGroup)])
                .text(" y de clase térmica ")
                .text(kThermalClassNames[static_cast<std::size_t>(request.thermalClass)])
                .text(" o superior.")
                .view());
  note(out, Sentence()
                .text("Antes del primer uso: ")
                .number(design.safety.testVoltage, 0)
                .text(" V durante 60 s entre el primario y los secundarios con el núcleo, y ")
                .number(design.safety.coreTestVoltage, 0)
                .text(" V entre el primario y el núcleo.")
                .view());
  note(out,
       "El fusible del primario es retardado y protege contra el cortocircuito; el "
       "transformador no aguanta un cortocircuito por sí mismo.");
  note(out, Sentence()
                .text("La conexión en frío puede pedir ")
                .number(design.losses.inrushPeak, 1)
                .text(" A de pico (")
                .number(design.losses.inrushI2t, 2)
                .text(" A²s en medio ciclo): el I²t de fusión del fusible del primario debe "
                      "superarlo; si la tabla del fabricante dice que no, ponga un NTC o el valor "
                      "siguiente.")
                .view());
  bool byHand = !design.fuses.primary;
  bool gG = design.primary.fuseMarking.gG;
  for (int index = 0; index < design.secondaryCount; ++index) {
    const SecondaryFigures& secondary = design.secondaries[static_cast<std::size_t>(index)];
    byHand = byHand || !secondary.fuse;
    gG = gG || (secondary.fuse && secondary.fuseMarking.gG);
  }
  if (byHand) {
    note(out,
         "Donde dice «a elegir a mano», ningún fusible de la serie protege bien: elija la "
         "protección a mano.");
  }
  if (gG) {
    note(out, "Donde dice gG, ponga un fusible IEC 60269 gG de ese valor en vez del de IEC 60127.");
  }
}

void writeAssumptions(const WindingDesign& design, TextSink out) {
  const WindingRequest& request = design.request;
  title(out, "SUPUESTOS");
  out.put(Sentence()
              .text("  Chapa E-I sin recortes de 0.5 mm (M800-50A), apilado 0.95; ")
              .text("hilo esmaltado de grado 1; inducción de diseño ")
              .number(request.flux, 3)
              .text(" T; ")
              .number(request.currentDensity, 2)
              .text(" A/mm²;")
              .view());
  out.put('\n');
  out.put(Sentence()
              .text("  ambiente de ")
              .number(request.ambient, 1)
              .text(" °C; aislamiento reforzado, contaminación 2, categoría II;")
              .view());
  out.put('\n');
  out.put("  cifras de ingeniería: compruébelas con las piezas que compre.\n");
  out.put(
      "  Esta hoja es el diseño propio del programa; las pantallas siguen el método clásico.\n");
  if (design.screensPrimaryTurns) {
    out.put(Sentence()
                .text("  La pantalla da ")
                .number(*design.screensPrimaryTurns, 0)
                .text(" espiras, calculadas para 220 V a 50 Hz;")
                .view());
    out.put(Sentence()
                .text(" para ")
                .number(request.primary, 2)
                .text(" V a ")
                .whole(request.hz)
                .text(" Hz esta hoja bobina ")
                .whole(design.primary.turns)
                .text(".\n")
                .view());
  }
}

}  // namespace

void writeWarningSentence(const WindingDesign& design, DesignWarning warning, TextSink out) {
  const WindingRequest& request = design.request;
  switch (warning) {
    case DesignWarning::windowTight:
      out.put(Sentence()
                  .text("La ventana va llena al ")
                  .number(design.window.use, 1)
                  .text(" %: bobine apretado y con las capas bien asentadas.")
                  .view());
      return;
    case DesignWarning::windowOverfull:
      out.put(Sentence()
                  .text("Los bobinados no caben: piden el ")
                  .number(design.window.use, 1)
                  .text(" % de la ventana. Pida una chapa mayor o menos corriente.")
                  .view());
      return;
    case DesignWarning::hot:
      out.put(Sentence()
                  .text("El bobinado llega a ")
                  .number(design.losses.windingTemperature, 1)
                  .text(" °C, por encima de los ")
                  .number(design.losses.classLimit, 0)
                  .text(" °C de su clase: elija una clase más alta o una chapa mayor.")
                  .view());
      return;
    case DesignWarning::noFit:
      out.put(
          "Ninguna chapa de la lista cumple a la vez el uso de la ventana (90 %) y el "
          "límite de temperatura: esta es la que menos se pasa.");
      return;
    case DesignWarning::lowOutput:
      out.put("Un secundario da a plena carga menos del 95 % de su tensión (vea la tabla).");
      return;
    case DesignWarning::highOutput:
      out.put("Un secundario da a plena carga más del 105 % de su tensión (vea la tabla).");
      return;
    case DesignWarning::hazardousSecondary:
      out.put(
          "Hay secundarios de más de 50 V en vacío: no son seguros al tacto; aíslelos y "
          "protéjalos como la red.");
      return;
    case DesignWarning::mainsPrimary:
      out.put(Sentence()
                  .text("El primario va a ")
                  .number(request.primary, 2)
                  .text(" V: caja cerrada, toma de tierra, fusible y aislamiento reforzado.")
                  .view());
      return;
    case DesignWarning::capacitorOverRange:
      out.put(
          "Un condensador pide más de 600 V de tensión nominal: no hay valor de la serie; "
          "elíjalo a mano o ponga varios en serie.");
      return;
    case DesignWarning::thickWire:
      out.put("Un hilo pasa de 2.5 mm: duro de bobinar; piense en varios hilos en paralelo.");
      return;
    case DesignWarning::fineWire:
      out.put("Un hilo baja de 0.10 mm: se rompe con facilidad; bobine con poca tensión.");
      return;
    case DesignWarning::highFlux:
      out.put(Sentence()
                  .text("Con la red un 10 % alta la inducción llega a ")
                  .number(1.1 * design.core.fluxDensity, 3)
                  .text(" T, más de 1.5 T: el núcleo se satura; baje la inducción de diseño.")
                  .view());
      return;
    case DesignWarning::manyStrands:
      out.put("Un bobinado lleva más de 4 hilos en paralelo: bobínelos juntos, sin cruzarlos.");
      return;
    case DesignWarning::screensDiffer: {
      Sentence sentence;
      sentence.text("La pantalla da ");
      if (design.screensPrimaryTurns) sentence.number(*design.screensPrimaryTurns, 0);
      sentence.text(" espiras de primario y esta hoja ")
          .whole(design.primary.turns)
          .text(": la pantalla las cuenta para 220 V a 50 Hz, la hoja para ")
          .number(request.primary, 2)
          .text(" V a ")
          .whole(request.hz)
          .text(" Hz y su propia chapa.");
      out.put(sentence.view());
      return;
    }
  }
}

void writeDesignPlain(const WindingDesign& design, TextSink out) {
  out.put("HOJA DE BOBINADO\n");
  writeRequestLine(design, out);
  writeCore(design, out);
  writeWindings(design, out);
  writeWindow(design, out);
  writeLosses(design, out);
  writeSafety(design, out);
  writeMaterials(design, out);
  writeWarnings(design, out);
  writeBuilderNotes(design, out);
  writeAssumptions(design, out);
}

std::string designPlain(const WindingDesign& design) {
  std::string text;
  writeDesignPlain(design, stringSink(text));
  return text;
}

}  // namespace dalmoret

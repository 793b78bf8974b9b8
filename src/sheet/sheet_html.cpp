// SPDX-License-Identifier: MIT
#include "sheet/sheet_html.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/decimal_text.hpp"
#include "sheet/design_numbers.hpp"
#include "sheet/design_text.hpp"

namespace dalmoret {

namespace {

// Turns a finished WindingDesign into a Spanish winding sheet in HTML, with two SVG drawings,
// tables and assembly notes. Small formatters turn figures into text, and the append functions add
// markup and escaped text to one growing string. windingSheetHtmlFragment calls them in page order
// and yields a section that can be embedded; windingSheetHtmlPage wraps that section in a complete
// document with the rules from windingSheetHtmlStyle. The design is only read, and the sole state
// between steps is the output string, so the order of the calls is the order on the page.
constexpr double kTubeMm = 1.0;
// The drawing's legend says "tubo y aletas 1 mm" as fixed text, so a change to the tube or the
// flange must be repeated there.
constexpr double kFlangeMm = 1.0;
// The 0.05 mm of one layer also stands as fixed text in the legend and in the list of materials.
constexpr double kOuterWrapMm = 2 * 0.05;  // two layers of tape over each section

// ---------------------------------------------------------------- text

void appendEscaped(std::string& out, std::string_view text) {
  // Goes byte by byte, which suits UTF-8: the bytes of a multi-byte character such as "×" or "Ω"
  // never equal one of these four ASCII characters, so they pass through whole. The result fits
  // element text and double-quoted attribute values.
  for (char character : text) {
    switch (character) {
      // One pass over the source text means the ampersands of the entities added here are not
      // escaped a second time.
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += character;
    }
  }
}

// A figure with `places` decimals, as a builder reads it off a ruler or a meter.
void appendPlaces(std::string& out, double value, int places) { appendFixed(out, value, places); }

// The returning form of appendPlaces, for figures joined inside a larger expression.
std::string places(double value, int decimals) {
  std::string text;
  appendPlaces(text, value, decimals);
  return text;
}

// A figure as people write it: no trailing zeros, no point after a whole
// number (0.1, 6.3, 230), at most six decimals.
std::string plain(double value) {
  // The digits go into a buffer on the stack, so kDesignNumberRoom has to hold the longest figure
  // writePeopleNumber can give with six decimals.
  std::array<char, kDesignNumberRoom> text{};
  constexpr int kMostPlaces = 6;
  const TextWriter end =
      writePeopleNumber(TextWriter(text.data(), text.size()), value, kMostPlaces);
  // The writer's final position gives the length; only the bytes written are copied and no
  // terminator is relied on.
  return {text.data(), static_cast<std::size_t>(end.position() - text.data())};
}

std::string whole(int value) { return std::to_string(value); }

// Three significant figures, at least no decimals and at most four: for
// figures that span decades (resistances, currents).
std::string significant(double value) {
  // The sign must not change the number of decimals, and the logarithm below needs a positive
  // argument.
  const double size = std::fabs(value);
  int decimals = 0;
  // Zero has no logarithm and is shown without decimals, as is a figure from 100 up.
  if (size > 0 && size < 100) {
    // The floor of the logarithm is the place of the first digit. For 47.2 it is 1, giving one
    // decimal; for 6.3 it is 0, giving two; for 0.0472 it is -2, giving four. For 0.00123 the
    // formula asks for five and the cap leaves four, so fewer than three significant figures
    // remain.
    decimals = std::min(4, 2 - static_cast<int>(std::floor(std::log10(size))));
  }
  return places(value, std::max(decimals, 0));
}

// Stands in a cell whose figure does not apply to that winding.
constexpr std::string_view kDash = "—";

// From this many secondaries on, the sheet is drawn smaller to keep to its page.
constexpr int kMostRoomyColumns = 4;

// The unit brings its own leading space, as in " V", and is dropped along with a missing figure,
// so an empty value shows a bare dash.
std::string optionalText(const std::optional<double>& value, int decimals, std::string_view unit) {
  if (!value) return std::string(kDash);
  return places(*value, decimals) + std::string(unit);
}

// ---------------------------------------------------------------- the request

constexpr std::array<std::string_view, 4> kLoadNames = {"alterna", "puente", "onda completa",
                                                        "± (puente)"};
// Indexed by the numeric value of Insulation, so the order here must follow the enumeration;
// kMaterialGroupNames and kThermalClassNames are used in the same way.
constexpr std::array<std::string_view, 2> kInsulationNames = {"carrete partido",
                                                              "márgenes de cinta"};

// The load's numeric value is the index, so kLoadNames must keep the order of LoadKind. The view
// returned points at a string literal and outlives the call.
std::string_view nameOf(const std::array<std::string_view, 4>& names, LoadKind load) {
  return names[static_cast<std::size_t>(load)];
}

// With a centre tap the voltage asked is that of one half: 125 V reads "2 × 125 V". The
// parentheses are needed because + binds tighter than the conditional.
std::string secondaryVolts(const SecondaryRequest& asked) {
  return (asked.centreTap ? "2 × " : "") + plain(asked.volts) + " V";
}

// Unlike a tapped secondary, the request holds the whole series voltage of a dual primary, so it
// is halved here: 230 V reads "2 × 115 V".
std::string primaryVolts(const WindingRequest& request) {
  return request.dualPrimary ? "2 × " + plain(request.primary / 2) + " V"
                             : plain(request.primary) + " V";
}

// "230 V → 250 V 0.1 A puente + 6.3 V 3 A"
std::string requestSummary(const WindingDesign& design) {
  // Follows the order of the design's secondaries, the same as the table's columns.
  std::string text = primaryVolts(design.request) + " → ";
  for (int index = 0; index < design.secondaryCount; ++index) {
    const SecondaryRequest& asked = design.secondaries[static_cast<std::size_t>(index)].asked;
    if (index > 0) text += " + ";
    text += secondaryVolts(asked) + " " + plain(asked.amps) + " A";
    // An alternating load is the plain case and goes unnamed; the others add their name after the
    // current.
    if (asked.load != LoadKind::ac) {
      text += ' ';
      text += nameOf(kLoadNames, asked.load);
    }
  }
  return text;
}

// The index must be a valid position in kLaminations; the core and the material items both carry
// such an index.
std::string_view laminationName(int index) {
  return kLaminations[static_cast<std::size_t>(index)].name;
}

// Mixes choices read from the request with premises that are fixed text: the sheet thickness, the
// steel, the stacking factor, the wire's grade, the pollution degree and the overvoltage category.
// If the calculation changes one of those, this sentence has to be changed by hand.
std::string assumptions(const WindingDesign& design) {
  const WindingRequest& request = design.request;
  std::string text =
      "Diseño calculado, no medido: chapa E-I sin recortes de 0.5 mm (acero M800-50A, "
      "apilado 0.95), hilo esmaltado de grado 1, red de ";
  text += whole(request.hz) + " Hz, ambiente " + plain(request.ambient) + " °C, clase térmica ";
  text += kThermalClassNames[static_cast<std::size_t>(request.thermalClass)];
  text += ", ";
  text += kInsulationNames[static_cast<std::size_t>(request.insulation)];
  text += ", carrete y cintas de grupo de material ";
  text += kMaterialGroupNames[static_cast<std::size_t>(request.materialGroup)];
  text += ", inducción de diseño " + plain(request.flux) + " T, densidad de corriente " +
          plain(request.currentDensity) +
          " A/mm²; aislamiento reforzado entre el primario y los secundarios (grado de "
          "contaminación 2, categoría de sobretensión II). Las pantallas siguen el método "
          "clásico; esta hoja es un diseño aparte.";
  return text;
}

// ---------------------------------------------------------------- the windings

// A column of the windings' table: the primary, or a secondary.
struct Column {
  // Points into the design and is never null, for the primary too; a Column is therefore usable
  // only while its design lives.
  const WireFigures* wire;
  const SecondaryFigures* secondary;  // null for the primary
};

// Without a current there is no fuse to name, and the words returned are the ones appendNotes
// quotes when it explains them. A gG fuse takes only its current from here on; the breaking class
// and the marked voltage are read for the other kind alone.
std::string fuseText(std::optional<double> amps, const FuseMarking& marking) {
  if (!amps) return "a elegir a mano";
  if (marking.gG) return "gG " + plain(*amps) + " A (IEC 60269)";
  // Indexed by the numeric value of the marking's breaking class, so these letters must keep that
  // order.
  constexpr std::array<std::string_view, 3> kBreaking = {"L", "E", "H"};
  std::string text = "T ";
  // Below 1 A the marking is in whole milliamperes. Adding 0.5 before the floor rounds to the
  // nearest one, so 0.315 A gives 315 even if the product falls a hair short of it; 1.6 A stays
  // "1.6 A".
  text += *amps < 1 ? whole(static_cast<int>(std::floor(*amps * 1000 + 0.5))) + " mA"
                    : plain(*amps) + " A";
  text += ' ';
  text += kBreaking[static_cast<std::size_t>(marking.breaking)];
  text += ' ' + whole(marking.markedVolts) + " V";
  return text;
}

using ColumnWriter = std::string (*)(const WindingDesign& design, const Column& column);

// One row of the windings' table: its heading and the function that fills its cell for a given
// column. The writer is a plain function pointer, so the lambdas below must capture nothing and
// take all they need from their two arguments.
struct ColumnRow {
  std::string_view label;
  ColumnWriter write;
};

// Puts the dash in the primary's column for rows that only make sense for a secondary, so the
// function passed in can count on having one.
std::string forSecondary(const Column& column,
                         std::string (*write)(const SecondaryFigures& secondary)) {
  return column.secondary == nullptr ? std::string(kDash) : write(*column.secondary);
}

// The rows print in this order. The size must equal the number of entries: a larger one would
// compile and leave rows at the end with a null writer, which appendWindingTable would then call.
// Writers return plain text, not markup, since the table escapes each cell.
const std::array<ColumnRow, 22> kColumnRows = {{
    {"Tensión",
     [](const WindingDesign& design, const Column& column) {
       return column.secondary == nullptr ? primaryVolts(design.request)
                                          : secondaryVolts(column.secondary->asked);
     }},
    {"Corriente",
     [](const WindingDesign& design, const Column& column) {
       // The primary's current is a computed result and is rounded to three figures; a secondary's
       // is what was asked for and is repeated as given.
       return (column.secondary == nullptr ? significant(design.primary.current)
                                           : plain(column.secondary->asked.amps)) +
              " A";
     }},
    {"Carga",
     [](const WindingDesign& design, const Column& column) {
       if (column.secondary != nullptr) {
         // Both returns build a std::string, because a lambda with no stated return type needs the
         // same type from each.
         return std::string(nameOf(kLoadNames, column.secondary->asked.load));
       }
       return std::string(design.request.dualPrimary ? "red, dos mitades" : "red");
     }},
    {"Espiras",
     [](const WindingDesign& design, const Column& column) {
       // The count held for a dual primary covers both halves: 1000 turns read "1000 (2 × 500)".
       if (column.secondary == nullptr) {
         return design.request.dualPrimary
                    ? whole(design.primary.turns) + " (2 × " + whole(design.primary.turns / 2) + ")"
                    : whole(design.primary.turns);
       }
       // Likewise the whole secondary, so the tap lies at half the count: 84 turns read "84 (toma
       // en 42)".
       const int turns = column.secondary->turns;
       return column.secondary->asked.centreTap
                  ? whole(turns) + " (toma en " + whole(turns / 2) + ")"
                  : whole(turns);
     }},
    {"Corriente en el hilo",
     [](const WindingDesign& design, const Column& column) {
       // The current that flows in a secondary's wire is kept apart from the one asked for at its
       // output, so this row can differ from "Corriente"; for the primary the two rows show the
       // same figure.
       return significant(column.secondary == nullptr ? design.primary.current
                                                      : column.secondary->wireCurrent) +
              " A";
     }},
    {"Diámetro necesario",
     [](const WindingDesign&, const Column& column) {
       return places(column.wire->requiredDiameter, 3) + " mm";
     }},
    {"Hilo de cobre",
     [](const WindingDesign&, const Column& column) {
       std::string text = plain(column.wire->diameter) + " mm";
       // A single strand is the usual case and is left unmarked; "0.8 mm × 2" means two strands.
       if (column.wire->strands > 1) text += " × " + whole(column.wire->strands);
       return text;
     }},
    {"Con esmalte",
     [](const WindingDesign&, const Column& column) {
       return places(column.wire->overallDiameter, 3) + " mm";
     }},
    {"AWG / SWG",
     [](const WindingDesign&, const Column& column) {
       // Each gauge may be missing by itself, so the cell can read a number on one side and a dash
       // on the other.
       const auto gauge = [](const std::optional<int>& value) {
         return value ? whole(*value) : std::string(kDash);
       };
       return gauge(column.wire->awg) + " / " + gauge(column.wire->swg);
     }},
    {"Espiras por capa × capas",
     [](const WindingDesign&, const Column& column) {
       return whole(column.wire->turnsPerLayer) + " × " + whole(column.wire->layers);
     }},
    {"Cinta entre capas",
     [](const WindingDesign&, const Column& column) {
       // A thickness of zero means no tape between layers and is said in words rather than as
       // "0.00 mm".
       return column.wire->interlayerTape > 0 ? places(column.wire->interlayerTape, 2) + " mm"
                                              : std::string("no");
     }},
    {"Espira media, longitud (un hilo)",
     [](const WindingDesign&, const Column& column) {
       return places(column.wire->meanTurn, 1) + " mm, " + places(column.wire->length, 1) + " m";
     }},
    {"Resistencia a 20 °C, en caliente",
     [](const WindingDesign&, const Column& column) {
       return significant(column.wire->resistance20) + ", " +
              significant(column.wire->resistanceWarm) + " Ω";
     }},
    {"Cobre", [](const WindingDesign&,
                 const Column& column) { return places(column.wire->copperMass, 0) + " g"; }},
    {"Tensión en vacío",
     [](const WindingDesign&, const Column& column) {
       // The inner lambda must capture nothing as well, since forSecondary takes a plain function
       // pointer.
       return forSecondary(column, [](const SecondaryFigures& secondary) {
         return places(secondary.noLoadVoltage, 2) + " V";
       });
     }},
    {"Tensión a plena carga",
     [](const WindingDesign&, const Column& column) {
       return forSecondary(column, [](const SecondaryFigures& secondary) {
         // A winding whose load pulls it below zero has no voltage to show;
         // its warning says why.
         return secondary.fullLoadVoltage > 0 ? places(secondary.fullLoadVoltage, 2) + " V"
                                              : std::string(kDash);
       });
     }},
    {"Regulación",
     [](const WindingDesign&, const Column& column) {
       return forSecondary(column, [](const SecondaryFigures& secondary) {
         // Regulation has no value for some designs; optionalText then gives the dash without its
         // percent sign.
         return optionalText(secondary.regulation, 1, " %");
       });
     }},
    {"Condensador: en vacío, a comprar",
     [](const WindingDesign&, const Column& column) {
       return forSecondary(column, [](const SecondaryFigures& secondary) {
         // Without a capacitor voltage the whole cell is one dash. With one, the rating to buy can
         // still be missing and shows its own dash after the comma.
         if (!secondary.capacitorVoltage) return std::string(kDash);
         return places(*secondary.capacitorVoltage, 1) + " V, " +
                optionalText(secondary.capacitorRating, 0, " V");
       });
     }},
    {"Rizado (105 °C)",
     [](const WindingDesign&, const Column& column) {
       return forSecondary(column, [](const SecondaryFigures& secondary) {
         return secondary.capacitorRipple ? significant(*secondary.capacitorRipple) + " A"
                                          : std::string(kDash);
       });
     }},
    {"Diodos: corriente, inversa",
     [](const WindingDesign&, const Column& column) {
       return forSecondary(column, [](const SecondaryFigures& secondary) {
         // The same scheme as the capacitor's row: no diode current means one dash for the cell,
         // while a missing reverse voltage leaves the current standing.
         if (!secondary.diodeCurrent) return std::string(kDash);
         return significant(*secondary.diodeCurrent) + " A, " +
                optionalText(secondary.diodeReverseVoltage, 0, " V");
       });
     }},
    {"Fusible",
     [](const WindingDesign& design, const Column& column) {
       // The primary's fuse current is kept with the design's fuses but its marking with the
       // primary, whereas a secondary carries both.
       if (column.secondary == nullptr) {
         return fuseText(design.fuses.primary, design.primary.fuseMarking);
       }
       std::string text = fuseText(column.secondary->fuse, column.secondary->fuseMarking);
       const LoadKind load = column.secondary->asked.load;
       // These two loads take a fuse in each half of the winding. The remark is added only when a
       // fuse was found, so it never follows "a elegir a mano".
       if (column.secondary->fuse && (load == LoadKind::fullWave || load == LoadKind::dualRail)) {
         text += ", uno por mitad";
       }
       return text;
     }},
    {"Cortocircuito; al tacto",
     [](const WindingDesign&, const Column& column) {
       return forSecondary(column, [](const SecondaryFigures& secondary) {
         return significant(secondary.shortCircuitCurrent) + " A; " +
                (secondary.safeToTouch ? "seguro" : "peligroso");
       });
     }},
}};

// An index of -1 stands for the primary, as in the loops of appendWindingTable; secondaries count
// from 0 and are shown from 1. A lone secondary gets no number.
std::string columnTitle(const WindingDesign& design, int index) {
  if (index < 0) return design.request.dualPrimary ? "Primario doble" : "Primario";
  return design.secondaryCount == 1 ? "Secundario" : "Secundario " + whole(index + 1);
}

void appendWindingTable(std::string& out, const WindingDesign& design) {
  // Many columns share the width: smaller figures, which may wrap.
  out += design.secondaryCount >= kMostRoomyColumns ? "<table class=\"windings many\">"
                                                    : "<table class=\"windings\">";
  out += "<caption>Bobinados</caption><thead><tr><td></td>";
  // Starts at -1 so that the primary's column comes first; the cell loop below must run over the
  // same range or the headings would not match their figures.
  for (int index = -1; index < design.secondaryCount; ++index) {
    out += "<th scope=\"col\">";
    // With many columns the headings are shortened to "Sec. 1" and so on to keep them narrow.
    appendEscaped(out, index >= 0 && design.secondaryCount >= kMostRoomyColumns
                           ? "Sec. " + whole(index + 1)
                           : columnTitle(design, index));
    out += "</th>";
  }
  out += "</tr></thead><tbody>";
  for (const ColumnRow& row : kColumnRows) {
    out += "<tr><th scope=\"row\">";
    appendEscaped(out, row.label);
    out += "</th>";
    for (int index = -1; index < design.secondaryCount; ++index) {
      // The primary's -1 must not reach the array, so the null pointer is chosen before any
      // indexing.
      const SecondaryFigures* secondary =
          index < 0 ? nullptr : &design.secondaries[static_cast<std::size_t>(index)];
      const Column column{secondary == nullptr ? &design.primary.wire : &secondary->wire,
                          secondary};
      out += "<td>";
      // Every cell is escaped here, in one place, which is why the row writers can return raw
      // text.
      appendEscaped(out, row.write(design, column));
      out += "</td>";
    }
    out += "</tr>";
  }
  out += "</tbody></table>";
}

// ---------------------------------------------------------------- the other tables

struct FigureRow {
  // The label is a view of text that must outlive the call, while the figure owns its text because
  // it is put together on the spot.
  std::string_view label;
  std::string figure;
};

// Writes a two-column table of label and figure in the order given. The caption, labels and
// figures are all escaped, so callers pass plain text.
void appendTable(std::string& out, std::string_view caption,
                 std::initializer_list<FigureRow> rows) {
  out += "<table><caption>";
  appendEscaped(out, caption);
  out += "</caption><tbody>";
  for (const FigureRow& row : rows) {
    out += "<tr><th scope=\"row\">";
    appendEscaped(out, row.label);
    out += "</th><td>";
    appendEscaped(out, row.figure);
    out += "</td></tr>";
  }
  out += "</tbody></table>";
}

// Writes two tables, the core's and the window's, which share one column of the page.
void appendCoreTables(std::string& out, const WindingDesign& design) {
  const CoreFigures& core = design.core;
  appendTable(out, "Núcleo",
              {
                  {"Chapa", std::string(laminationName(core.lamination))},
                  {"Lengüeta × paquete", plain(core.tongue) + " × " + plain(core.stack) + " mm"},
                  {"Chapas", whole(core.pieces) + " E + " + whole(core.pieces) + " I"},
                  {"Hierro", places(core.ironMass, 2) + " kg"},
                  {"Sección: tiene, pide",
                   places(core.section, 2) + ", " + places(core.requiredSection, 2) + " cm²"},
                  {"Inducción", places(core.fluxDensity, 3) + " T"},
                  {"Espiras por voltio", places(core.turnsPerVolt, 3)},
              });
  const WindowFigures& window = design.window;
  // Decides which figure keeps the primary and the secondaries apart on this sheet: the wall for a
  // split bobbin, otherwise the margin tape at each side. The label and the value both have to
  // follow the same choice.
  const bool split = design.request.insulation == Insulation::splitBobbin;
  appendTable(
      out, "Ventana",
      {
          {"Ancho × alto", places(window.width, 1) + " × " + places(window.height, 1) + " mm"},
          {split ? "Pared del carrete partido" : "Margen a cada lado",
           places(split ? window.wall : window.margin, 2) + " mm"},
          {"Altura bobinada", places(window.build, 2) + " mm"},
          {"Ocupación", places(window.use, 1) + " %"},
          {"Cobre en la ventana", places(window.copperFill, 1) + " %"},
      });
}

// Pairs related figures on one line to save height. The efficiency may have no value and then
// shows a dash; the currents and the inrush use three significant figures because their sizes vary
// widely.
void appendLossTable(std::string& out, const WindingDesign& design) {
  const LossFigures& losses = design.losses;
  appendTable(
      out, "Pérdidas y calor",
      {
          {"Cobre, hierro", places(losses.copper, 2) + ", " + places(losses.iron, 2) + " W"},
          {"Rendimiento", optionalText(losses.efficiency, 1, " %")},
          {"Corriente magnetizante", significant(losses.magnetisingCurrent) + " A"},
          {"En vacío", places(losses.noLoadInput, 1) + " VA"},
          {"Calentamiento", places(losses.rise, 1) + " K"},
          {"Temperatura, límite",
           places(losses.windingTemperature, 0) + ", " + places(losses.classLimit, 0) + " °C"},
          {"Arranque en frío",
           significant(losses.inrushPeak) + " A pico, " + significant(losses.inrushI2t) + " A²s"},
      });
}

// Puts the losses above the insulation figures in the page's middle column, with the extra fuse
// table after them when there is one.
void appendSafetyTables(std::string& out, const WindingDesign& design) {
  appendLossTable(out, design);
  const SafetyFigures& safety = design.safety;
  appendTable(out, "Aislamiento",
              {
                  {"Trabajo, banda",
                   places(safety.workingVoltage, 0) + ", " + places(safety.band, 0) + " V"},
                  {"Fuga, distancia en el aire",
                   plain(safety.creepage) + ", " + plain(safety.clearance) + " mm"},
                  {"Capas finas, sólido", plain(safety.insulationThinLayers) + ", " +
                                              plain(safety.insulationSolid) + " mm"},
                  {"Prueba", plain(safety.testVoltage) + " V, 60 s"},
                  {"Al núcleo: fuga, aire",
                   plain(safety.coreCreepage) + ", " + plain(safety.coreClearance) + " mm"},
                  {"Prueba al núcleo", plain(safety.coreTestVoltage) + " V, 60 s"},
              });
  // This fuse is optional and is dereferenced only inside the test. It applies when the halves of
  // the primary are joined in parallel, hence the half voltage in the label.
  if (design.fuses.primaryParallel) {
    appendTable(out, "Primario en paralelo",
                {{"Fusible a " + plain(design.request.primary / 2) + " V",
                  "T " + plain(*design.fuses.primaryParallel) + " A"}});
  }
}

// Lists what to buy, a row for each item except that equal fuses are joined. Each case sets the
// text and the amount, and the row is written once after the switch.
void appendMaterials(std::string& out, const WindingDesign& design) {
  out += "<table class=\"materials\"><caption>Materiales</caption><tbody>";
  for (int index = 0; index < design.materialCount; ++index) {
    const MaterialItem& item = design.materials[static_cast<std::size_t>(index)];
    std::string what;
    std::string amount;
    switch (item.kind) {
      case MaterialKind::wire:
        what = "Hilo esmaltado " + plain(item.diameter) + " mm";
        amount = places(item.metres, 1) + " m";
        break;
      case MaterialKind::lamination:
        what = "Chapas " + std::string(laminationName(item.lamination));
        amount = whole(item.pieces) + " E + " + whole(item.pieces) + " I";
        break;
      case MaterialKind::bobbin:
        what = "Carrete " + std::string(laminationName(item.lamination)) +
               (design.request.insulation == Insulation::splitBobbin ? ", partido" : "");
        amount = "paquete " + plain(item.stack) + " mm";
        break;
      case MaterialKind::tape:
        what = "Cinta aislante 0.05 mm";
        amount = places(item.metres, 1) + " m";
        break;
      case MaterialKind::fuse: {
        // Fuses of one value on one line, where the first of them stands.
        int count = 0;
        // Scans the whole list, not just the items after this one, both to count equal fuses and
        // to find out whether an earlier one already printed the row. With fuses of 1.6, 0.5 and
        // 1.6 A, the first gives "2 × 1.6 A", the second "0.5 A", and the third is skipped.
        for (int other = 0; other < design.materialCount; ++other) {
          const MaterialItem& fuse = design.materials[static_cast<std::size_t>(other)];
          // The currents are compared exactly, so only identical ratings are joined.
          if (fuse.kind != MaterialKind::fuse || fuse.amps != item.amps) continue;
          // A negative count marks an item already covered by an earlier row; the break below
          // leaves just this inner scan.
          if (other < index) count = -1;
          if (count < 0) break;
          ++count;
        }
        // Inside a switch, continue still acts on the enclosing loop, so the row's markup below is
        // skipped as well.
        if (count < 0) continue;
        what = "Fusible retardado";
        amount = (count > 1 ? whole(count) + " × " : "") + plain(item.amps) + " A";
        break;
      }
    }
    out += "<tr><th scope=\"row\">";
    appendEscaped(out, what);
    out += "</th><td>";
    appendEscaped(out, amount);
    out += "</td></tr>";
  }
  out += "</tbody></table>";
}

// What the builder does besides winding: phasing, stacking, the insulation
// the bobbin must give, the test before first use.
void appendNotes(std::string& out, const WindingDesign& design) {
  const WindingRequest& request = design.request;
  const SafetyFigures& safety = design.safety;
  // Eight is exactly the most this function adds: seven notes that are always there, counting one
  // of the two insulation notes, and the one about choosing by hand. A further note needs a larger
  // array.
  std::string notes[8];
  int count = 0;
  std::string phasing =
      "Marque el principio y el final de cada bobinado (S1/F1, S2/F2…), en el orden de la "
      "tabla desde la lengüeta.";
  if (request.dualPrimary) {
    // Start and finish decide the joints: F1 to S2 adds the two halves' voltages for the full
    // mains voltage, while S1 to S2 and F1 to F2 puts them side by side for half of it.
    phasing += " Primario doble: en serie para " + plain(request.primary) +
               " V una F1 con S2; en paralelo para " + plain(request.primary / 2) +
               " V una S1 con S2 y F1 con F2 (una mitad al revés es un cortocircuito).";
  }
  // One tapped secondary is enough for the sentence about the tap, and it is added once however
  // many there are.
  bool anyTap = false;
  for (int index = 0; index < design.secondaryCount; ++index) {
    anyTap = anyTap || design.secondaries[static_cast<std::size_t>(index)].asked.centreTap;
  }
  if (anyTap) phasing += " Toma central: la F de la primera mitad con la S de la segunda.";
  notes[count++] = phasing;
  notes[count++] = "Apile las chapas alternando E e I, una a una.";
  // Exactly one of these two notes is given, since the separation rests either on the bobbin's
  // wall or on sleeving over the leads that cross.
  if (request.insulation == Insulation::splitBobbin) {
    notes[count++] = "La pared del carrete partido y su borde deben dar " + plain(safety.creepage) +
                     " mm de línea de fuga entre primario y secundarios.";
  } else {
    notes[count++] = "Todo cable que cruce el bobinado del otro lado va enfundado con " +
                     plain(safety.insulationSolid) + " mm de aislamiento sólido.";
  }
  notes[count++] = "Las aletas del carrete deben dar " + plain(safety.coreCreepage) +
                   " mm de línea de fuga del primario al núcleo; el núcleo va a tierra.";
  // The names are string views, which have to become strings before they can be joined with +.
  notes[count++] =
      "Carrete y cintas de grupo de material " +
      std::string(kMaterialGroupNames[static_cast<std::size_t>(request.materialGroup)]) +
      " y de clase térmica " +
      std::string(kThermalClassNames[static_cast<std::size_t>(request.thermalClass)]) + ".";
  notes[count++] = "Antes del primer uso: " + plain(safety.testVoltage) +
                   " V durante 60 s entre el primario y los secundarios con el núcleo, y " +
                   plain(safety.coreTestVoltage) + " V entre el primario y el núcleo.";
  // The melting figure quoted is the same inrush I²t that the loss table shows, formatted alike so
  // the two agree on the page.
  notes[count++] =
      "El fusible del primario, retardado, protege contra un cortocircuito: el transformador "
      "no resiste uno por sí mismo. Su I²t de fusión debe pasar de " +
      significant(design.losses.inrushI2t) +
      " A²s (el arranque); donde la tabla del fabricante diga otra cosa, use el valor siguiente "
      "o una NTC.";
  // True when the primary or any secondary lacks a fuse, the cases in which fuseText writes "a
  // elegir a mano". The quoted words below must match that text.
  bool handPicked = !design.fuses.primary;
  for (int index = 0; index < design.secondaryCount; ++index) {
    handPicked = handPicked || !design.secondaries[static_cast<std::size_t>(index)].fuse;
  }
  if (handPicked) {
    notes[count++] =
        "Donde la tabla dice «a elegir a mano» no hay fusible de la serie que "
        "proteja bien: elija la protección a mano.";
  }
  out += "<ul class=\"notes\">";
  for (int index = 0; index < count; ++index) {
    out += "<li>";
    appendEscaped(out, notes[index]);
    out += "</li>";
  }
  out += "</ul>";
}

// ---------------------------------------------------------------- drawings

// A coordinate or length of a drawing, in mm.
void appendMm(std::string& out, double value) { appendPlaces(out, value, 3); }

// The style is added as ready attributes without escaping, so it must already be valid markup; it
// may be empty, as for the clipping shape.
void appendRect(std::string& out, double x, double y, double width, double height,
                std::string_view style) {
  out += "<rect x=\"";
  appendMm(out, x);
  out += "\" y=\"";
  appendMm(out, y);
  out += "\" width=\"";
  // SVG does not allow a negative width or height. One can arise from a subtraction, such as a
  // section less its two margins, and becomes zero, which draws nothing.
  appendMm(out, std::max(width, 0.0));
  out += "\" height=\"";
  appendMm(out, std::max(height, 0.0));
  out += "\" ";
  out += style;
  out += "/>";
}

// No outline, so that neighbouring layers and tapes meet edge to edge without a line widening
// them.
std::string fillStyle(std::string_view colour) {
  return "fill=\"" + std::string(colour) + "\" stroke=\"none\"";
}

// The y given is the text's baseline, not its top or middle, and the anchor says which point of
// the text lies at x.
void appendText(std::string& out, double x, double y, double size, std::string_view anchor,
                std::string_view text, bool vertical = false) {
  out += "<text x=\"";
  appendMm(out, x);
  out += "\" y=\"";
  appendMm(out, y);
  out += "\" font-size=\"";
  appendMm(out, size);
  out += "\" text-anchor=\"";
  out += anchor;
  out += '"';
  // Turning about the text's own anchor point keeps it in place; -90 degrees makes it read
  // upwards.
  if (vertical) {
    out += " transform=\"rotate(-90 ";
    appendMm(out, x);
    out += ' ';
    appendMm(out, y);
    out += ")\"";
  }
  out += '>';
  appendEscaped(out, text);
  out += "</text>";
}

// A dimension line with arrows at both ends and its figure beside it.
void appendDimension(std::string& out, double x1, double y1, double x2, double y2, double size,
                     std::string_view label) {
  out += "<line x1=\"";
  appendMm(out, x1);
  out += "\" y1=\"";
  appendMm(out, y1);
  out += "\" x2=\"";
  appendMm(out, x2);
  out += "\" y2=\"";
  appendMm(out, y2);
  out += "\" stroke=\"#000\" stroke-width=\"";
  // The line's weight follows the size of the figures. The arrowhead scales with the stroke: six
  // stroke widths, so half the text's size.
  appendMm(out, size / 12);
  // One marker serves both ends because it is declared to reverse at the start. It must be defined
  // in the page under this id, which appendLaminationDrawing does before its first dimension.
  out += "\" marker-start=\"url(#ws-arrow)\" marker-end=\"url(#ws-arrow)\"/>";
  // An exact comparison is enough because callers pass the same expression for both ends of a
  // vertical line. Its figure goes on the left, turned; that of a horizontal line goes above.
  if (x1 == x2) {
    appendText(out, x1 - size * 0.4, (y1 + y2) / 2, size, "middle", label, true);
  } else {
    appendText(out, (x1 + x2) / 2, y1 - size * 0.35, size, "middle", label);
  }
}

// Opens a drawing whose units are millimetres of the real part; the style sheet sets its size on
// paper. The origin may be negative to leave room around the shape, and the caller closes the
// element.
void appendSvgStart(std::string& out, double x, double y, double width, double height,
                    std::string_view title) {
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"";
  appendMm(out, x);
  out += ' ';
  appendMm(out, y);
  out += ' ';
  appendMm(out, width);
  out += ' ';
  appendMm(out, height);
  out += "\" role=\"img\" font-family=\"sans-serif\"><title>";
  appendEscaped(out, title);
  out += "</title>";
}

// The shapes and the legend of the window take their colours from these same names, so they stay
// in step.
constexpr std::string_view kIron = "#d4d4d4";
constexpr std::string_view kBobbin = "#e8d9a8";
constexpr std::string_view kTape = "#4f8fd0";
constexpr std::string_view kMarginTape = "#a9cbeb";
// Each winding's two shades, its layers alternating; the primary's first.
constexpr std::array<std::array<std::string_view, 2>, 1 + kMaxSecondaries> kWindingColours = {{
    {"#b8692e", "#dd9455"},
    {"#2e7d32", "#66bb6a"},
    {"#6a1b9a", "#ab47bc"},
    {"#00838f", "#4dd0e1"},
    {"#ad1457", "#f06292"},
    {"#9e7b00", "#e0b400"},
    {"#4e342e", "#8d6e63"},
    {"#283593", "#7986cb"},
    {"#37474f", "#90a4ae"},
}};

// The E-I lamination for a tongue a wide: outline 3a by 2.5a, windows a/2 by
// 1.5a, the I under the E.
void appendLaminationDrawing(std::string& out, const WindingDesign& design) {
  // Every length follows from the tongue. With a = 32 the outline is 96 by 80, each window is 16
  // by 48, and the text is 4.16 high.
  const double a = design.core.tongue;
  const double c = a / 2;
  const double h = 1.5 * a;
  const double width = 3 * a;
  const double height = 2.5 * a;
  // Room around the outline for the dimension lines, which run at half this distance, and for the
  // caption below.
  const double margin = 0.42 * a;
  const double size = 0.13 * a;
  appendSvgStart(
      out, -margin, -margin, width + 2 * margin, height + 2 * margin,
      "Chapa " + std::string(laminationName(design.core.lamination)) + " con sus medidas en mm");
  // The reference point is the arrow's tip, so the tips touch the ends of the measured line
  // instead of passing them.
  out +=
      "<defs><marker id=\"ws-arrow\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" "
      "markerWidth=\"6\" markerHeight=\"6\" orient=\"auto-start-reverse\">"
      "<path d=\"M0 0L10 5L0 10z\"/></marker></defs>";
  const double back = a / 2;
  const double legs = back + h;
  // The E's corners, clockwise from the top left with y downwards. With a = 32 the right window
  // runs from x = 64 to 80 and the left from 16 to 32, which leaves the tongue its 32 between
  // them.
  const struct {
    double x;
    double y;
  } kCorners[] = {
      {0, 0},
      {width, 0},
      {width, legs},
      {width - back, legs},
      {width - back, back},
      {width - back - c, back},
      {width - back - c, legs},
      {back + c, legs},
      {back + c, back},
      {back, back},
      {back, legs},
      {0, legs},
  };
  out += "<path d=\"";
  for (const auto& corner : kCorners) {
    // Comparing addresses finds the first corner, which moves the pen; the others draw lines to
    // it, and the closing Z returns to the start.
    out += &corner == kCorners ? 'M' : 'L';
    appendMm(out, corner.x);
    out += ' ';
    appendMm(out, corner.y);
  }
  const std::string outline = places(size / 10, 3);
  out +=
      "Z\" fill=\"" + std::string(kIron) + "\" stroke=\"#000\" stroke-width=\"" + outline + "\"/>";
  appendRect(
      out, 0, legs + size / 8, width, height - legs - size / 8,
      "fill=\"" + std::string(kIron) + "\" stroke=\"#000\" stroke-width=\"" + outline + "\"");
  appendDimension(out, 0, -margin / 2, width, -margin / 2, size, places(width, 1));
  appendDimension(out, -margin / 2, 0, -margin / 2, height, size, places(height, 1));
  // The tongue's width and the window's are drawn at different heights so that their figures do
  // not run into each other.
  appendDimension(out, back + c, legs * 0.55, back + c + a, legs * 0.55, size, "a " + places(a, 1));
  appendDimension(out, back, legs * 0.85, back + c, legs * 0.85, size, places(c, 1));
  appendDimension(out, width + margin / 2, back, width + margin / 2, legs, size,
                  "h " + places(h, 1));
  appendText(out, width / 2, height + margin * 0.7, size, "middle",
             std::string(laminationName(design.core.lamination)) + ", paquete " +
                 plain(design.core.stack) + " mm");
  out += "</svg>";
}

// A winding of the window: where it lies and what it is.
struct DrawnWinding {
  // The place gives the distance from the tongue at which the winding starts, its build outwards
  // from there, and its section.
  WindingPlace place;
  const WireFigures* wire;
  // Index into kWindingColours: 0 for the primary, and from 1 on for the secondaries.
  std::size_t colour;
  std::string name;
};

// One winding's layers across its build, alternating shades; as one block
// where the layers are too many to tell apart.
void appendWindingLayers(std::string& out, const DrawnWinding& winding, double top, double height) {
  constexpr int kMostLayersDrawn = 40;
  const auto& shades = kWindingColours[winding.colour];
  const int layers = winding.wire->layers;
  // Also catches a count of zero, which would otherwise divide by zero below.
  if (layers <= 0 || layers > kMostLayersDrawn) {
    appendRect(out, winding.place.bottom, top, winding.place.build, height, fillStyle(shades[0]));
    return;
  }
  // The strips share the whole build evenly: 4 mm in 8 layers gives strips of 0.5 mm, the third
  // starting 1 mm above the winding's bottom. Tape between layers gets no strip of its own.
  const double pitch = winding.place.build / layers;
  for (int layer = 0; layer < layers; ++layer) {
    appendRect(out, winding.place.bottom + layer * pitch, top, pitch, height,
               fillStyle(shades[static_cast<std::size_t>(layer % 2)]));
  }
}

// A cut through one window, to scale: the tongue on the left, the outer leg
// on the right, the yokes above and below; the bobbin's tube along the
// tongue, its flanges against the yokes, and the split bobbin's wall between
// the primary's section (above) and the secondaries' (below), or the margin
// tape at both ends of every winding; each winding from the tongue outwards
// with the tape between windings and over each section. A build wider than
// the window runs over the outer leg, drawn up to twice the window's width.
void appendWindowDrawing(std::string& out, const WindingDesign& design,
                         const std::vector<DrawnWinding>& windings) {
  const WindowFigures& window = design.window;
  const double c = window.width;
  const double h = window.height;
  const bool split = design.request.insulation == Insulation::splitBobbin;
  // The farthest point any winding reaches from the tongue, its outer wrap included; it decides
  // both the drawing's width and whether the "¡No cabe!" text appears.
  double reach = 0;
  for (const DrawnWinding& winding : windings) {
    reach = std::max(reach, winding.place.bottom + winding.place.build + kOuterWrapMm);
  }
  // At least the window and at most twice its width. With a window of 16 mm, a reach of 12 shows
  // 16, one of 18 shows 18, and one of 40 shows 32.
  const double shown = std::min(std::max(c, reach), 2 * c);
  const double iron = 0.18 * c;
  // Besides a row for each winding there are up to three for the bobbin, the tape and the margins,
  // and two for the closing lines of text. A new legend line has to be counted here.
  const int legendRows = static_cast<int>(windings.size()) + 5;
  // Normally 5.5 % of the window's height, less when the rows would not fit. For a window of 16 by
  // 48 mm the drawing is 53.76 high: 8 rows keep 2.64, while 14 rows bring the text down to about
  // 2.26.
  const double size = std::min(0.055 * h, (h + 2 * iron) / (1.7 * legendRows));
  const double legendRow = 1.7 * size;
  const double legendWidth = 17 * size;
  // The window's inner corner is the origin, with x running outwards from the tongue and y down
  // along the bobbin; the iron therefore lies at negative coordinates.
  appendSvgStart(out, -iron, -iron, shown + 2 * iron + legendWidth, h + 2 * iron,
                 "Corte de la ventana a escala: carrete, bobinados y cintas");
  // Cuts off whatever lies beyond the shown width, so a very large build cannot run into the
  // legend.
  out += "<defs><clipPath id=\"ws-window-clip\">";
  appendRect(out, -iron, -iron, shown + 2 * iron, h + 2 * iron, "");
  out += "</clipPath></defs>";
  const std::string ironStyle = "fill=\"" + std::string(kIron) +
                                "\" stroke=\"#000\" stroke-width=\"" + places(size / 12, 3) + "\"";
  appendRect(out, -iron, -iron, iron, h + 2 * iron, ironStyle);
  // Placed at the window's true width, not at the shown one. The iron is painted before the
  // windings, so a build that is too wide visibly covers this leg.
  appendRect(out, c, -iron, iron, h + 2 * iron, ironStyle);
  appendRect(out, 0, -iron, c, iron, ironStyle);
  appendRect(out, 0, h, c, iron, ironStyle);

  // The sections' spans along the bobbin, between the flanges.
  const double inner = h - 2 * kFlangeMm;
  // With a height of 48 and a wall of 2, the flanges leave 46 and each section gets 22. The
  // sections start at 1 and 25 and the second ends at 47, against the lower flange. Without a wall
  // the single section takes all 46 and the second top goes unused.
  const double sectionWidth = split ? (inner - window.wall) / 2 : inner;
  const double sectionTop[2] = {kFlangeMm, kFlangeMm + sectionWidth + window.wall};
  out += "<g clip-path=\"url(#ws-window-clip)\">";
  const std::string bobbin = fillStyle(kBobbin);
  // The flanges and the wall reach at least nine tenths of the window, and further if the windings
  // do, so that no winding is drawn beyond its bobbin.
  const double rim = std::max(reach, 0.9 * c);
  appendRect(out, 0, 0, kTubeMm, h, bobbin);
  appendRect(out, 0, 0, rim, kFlangeMm, bobbin);
  appendRect(out, 0, h - kFlangeMm, rim, kFlangeMm, bobbin);
  if (split) appendRect(out, 0, sectionTop[0] + sectionWidth, rim, window.wall, bobbin);

  // The split bobbin separates by its wall, so it gets no margin tape even if the design holds a
  // figure for it.
  const double margin = split ? 0 : window.margin;
  // How far out each section is filled so far, beginning on the tube. The loop below reads it to
  // place the tape and moves it on after each winding.
  double sectionEnd[2] = {kTubeMm, kTubeMm};
  for (const DrawnWinding& winding : windings) {
    // The clamp keeps the index within the two sections; an unsplit bobbin puts every winding in
    // the first.
    const auto section =
        static_cast<std::size_t>(split ? std::clamp(winding.place.section, 0, 1) : 0);
    const double top = sectionTop[section];
    // The tape under this winding: from the one below it, if any.
    if (winding.place.bottom > sectionEnd[section]) {
      appendRect(out, sectionEnd[section], top, winding.place.bottom - sectionEnd[section],
                 sectionWidth, fillStyle(kTape));
    }
    if (margin > 0) {
      appendRect(out, winding.place.bottom, top, winding.place.build, margin,
                 fillStyle(kMarginTape));
      appendRect(out, winding.place.bottom, top + sectionWidth - margin, winding.place.build,
                 margin, fillStyle(kMarginTape));
    }
    // The copper fills only what the two margins leave, so it shrinks at both ends alike.
    appendWindingLayers(out, winding, top + margin, sectionWidth - 2 * margin);
    // The maximum keeps the edge from moving back when a winding ends further in than one drawn
    // before it.
    sectionEnd[section] = std::max(sectionEnd[section], winding.place.bottom + winding.place.build);
  }
  for (std::size_t section = 0; section < (split ? 2U : 1U); ++section) {
    // A section that is still empty gets no outer wrap.
    if (sectionEnd[section] > kTubeMm) {
      appendRect(out, sectionEnd[section], sectionTop[section], kOuterWrapMm, sectionWidth,
                 fillStyle(kTape));
    }
  }
  out += "</g>";
  // Written after the clipped group, so it lies on top of the windings and is not cut.
  if (reach > c) appendText(out, c / 2, h / 2, size * 1.4, "middle", "¡No cabe!");

  // The legend beside the cut.
  const double legendLeft = shown + iron + size * 0.8;
  double y = -iron + 0.3 * size;
  // Draws one colour sample with its text and moves y on to the next row, so the order of the
  // calls is the order of the legend.
  const auto legendLine = [&](std::string_view colour, const std::string& text) {
    appendRect(out, legendLeft, y, size, size,
               "fill=\"" + std::string(colour) + "\" stroke=\"#000\" stroke-width=\"" +
                   places(size / 20, 3) + "\"");
    appendText(out, legendLeft + size * 1.4, y + size * 0.85, size, "start", text);
    y += legendRow;
  };
  legendLine(kBobbin, split ? "Carrete partido (pared " + places(window.wall, 1) + " mm)"
                            : "Carrete (tubo y aletas 1 mm)");
  legendLine(kTape, "Cinta 0.05 mm");
  if (!split) legendLine(kMarginTape, "Márgenes " + places(window.margin, 1) + " mm");
  for (const DrawnWinding& winding : windings) {
    // The first of the winding's two shades stands for both, and is also the one used when the
    // layers are drawn as one block.
    legendLine(kWindingColours[winding.colour][0],
               winding.name + ": " + whole(winding.wire->layers) +
                   (winding.wire->layers == 1 ? " capa" : " capas"));
  }
  // y now lies one row past the last sample; these two lines have no sample and take the two rows
  // reserved for them in legendRows.
  appendText(out, legendLeft, y + legendRow * 0.6, size, "start",
             "Ventana " + places(c, 1) + " × " + places(h, 1) + " mm");
  appendText(out, legendLeft, y + legendRow * 1.6, size, "start",
             "Ocupada al " + places(window.use, 0) + " %");
  out += "</svg>";
}

// Lists the windings for the window's drawing, the primary first and then the secondaries in the
// table's order. The entries point into the design, which must outlive the list.
std::vector<DrawnWinding> drawnWindings(const WindingDesign& design) {
  std::vector<DrawnWinding> windings;
  // The halves of a dual primary lie in places of their own but share one wire and one colour, so
  // each appears separately in the cut and in the legend.
  if (design.request.dualPrimary) {
    windings.push_back({design.primary.place, &design.primary.wire, 0, "Primario, 1.ª mitad"});
    windings.push_back({design.primary.secondHalf, &design.primary.wire, 0, "Primario, 2.ª mitad"});
  } else {
    windings.push_back({design.primary.place, &design.primary.wire, 0, "Primario"});
  }
  for (int index = 0; index < design.secondaryCount; ++index) {
    const SecondaryFigures& secondary = design.secondaries[static_cast<std::size_t>(index)];
    // The shift by one leaves colour 0 to the primary; the colour table has room for it and
    // kMaxSecondaries more.
    windings.push_back({secondary.place, &secondary.wire, static_cast<std::size_t>(index) + 1,
                        columnTitle(design, index)});
  }
  return windings;
}

}  // namespace

// Yields one section element without its style rules, which the page that embeds it must supply
// from windingSheetHtmlStyle. The drawings, the tables and the notes follow the heading and the
// warnings in a fixed order.
std::string windingSheetHtmlFragment(const WindingDesign& design) {
  // Many windings: smaller drawings leave the page to the columns.
  std::string out = design.secondaryCount >= kMostRoomyColumns
                        ? "<section class=\"winding-sheet many\" lang=\"es\"><h1>Hoja de bobinado: "
                        : "<section class=\"winding-sheet\" lang=\"es\"><h1>Hoja de bobinado: ";
  // Past a few windings the heading names only how many: the table's
  // columns say what each is.
  constexpr int kMostNamedInHeading = 3;
  // Up to three secondaries are spelled out in full; four or more give only a count, such as "230
  // V → 5 secundarios".
  appendEscaped(out, design.secondaryCount > kMostNamedInHeading
                         ? primaryVolts(design.request) + " → " + whole(design.secondaryCount) +
                               " secundarios"
                         : requestSummary(design));
  out += "</h1><p class=\"estimate\">";
  appendEscaped(out, assumptions(design));
  out += "</p>";
  // With no warning set the list is left out altogether rather than written empty.
  if (design.warnings != 0) {
    out += "<ul class=\"warnings\">";
    // The index serves both as the warning's value and as its place in kWarningKeys, so the two
    // must keep the same order, which is also the order on the page.
    for (int index = 0; index < kDesignWarningCount; ++index) {
      const auto warning = static_cast<DesignWarning>(index);
      if (!design.has(warning)) continue;
      out += "<li data-warning=\"";
      out += kWarningKeys[static_cast<std::size_t>(index)];
      out += "\">";
      std::string sentence;
      // The sentence goes into a string of its own first because it is plain text and has to be
      // escaped before it joins the markup. It must fit in kWarningSentenceRoom.
      appendWritten(sentence, kWarningSentenceRoom,
                    [&](TextWriter at) { return writeWarningSentence(at, design, warning); });
      appendEscaped(out, sentence);
      out += "</li>";
    }
    out += "</ul>";
  }
  out += "<div class=\"drawings\"><figure>";
  appendLaminationDrawing(out, design);
  out += "<figcaption>La chapa, medidas en mm</figcaption></figure><figure class=\"cut\">";
  appendWindowDrawing(out, design, drawnWindings(design));
  out += "<figcaption>Corte de la ventana, a escala</figcaption></figure></div>";
  appendWindingTable(out, design);
  out += "<div class=\"figures\"><div>";
  appendCoreTables(out, design);
  out += "</div><div>";
  appendSafetyTables(out, design);
  out += "</div><div>";
  appendMaterials(out, design);
  out += "</div></div><h2>Montaje</h2>";
  appendNotes(out, design);
  out += "</section>";
  return out;
}

// Every rule starts from .winding-sheet, so the fragment can sit in another page without restyling
// it. The 186 mm are the width of an A4 sheet less the 12 mm margins that windingSheetHtmlPage
// sets. The class "many" is used in two ways: on a table inside the sheet, and on the section
// itself, where the selector has no space and makes the drawings lower.
std::string windingSheetHtmlStyle() {
  return ".winding-sheet{font:7.5pt/1.2 sans-serif;color:#000;max-width:186mm;margin:0 auto}"
         ".winding-sheet h1{font-size:13pt;margin:0 0 1.5mm}"
         ".winding-sheet h2{font-size:9pt;margin:1mm 0 0.5mm}"
         ".winding-sheet .estimate{font-size:7.5pt;margin:0 0 1.5mm;padding:0.8mm 2mm;"
         "border:0.3mm solid #777}"
         ".winding-sheet .warnings{margin:0 0 1.5mm;padding:0;list-style:none}"
         ".winding-sheet .warnings li{margin:0 0 0.6mm;padding:0.2mm 2mm;"
         "border-left:1.2mm solid #c00}"
         ".winding-sheet .drawings{display:flex;gap:4mm;margin:0 0 1.5mm}"
         ".winding-sheet figure{flex:1;margin:0;text-align:center;min-width:0}"
         ".winding-sheet figure.cut{flex:1.4}"
         ".winding-sheet svg{display:block;width:100%;height:40mm}"
         ".winding-sheet figcaption{font-size:7.5pt}"
         ".winding-sheet .figures{display:flex;gap:4mm}"
         ".winding-sheet .figures>div{flex:1 1 auto;min-width:0}"
         ".winding-sheet table{border-collapse:collapse;width:100%;margin:0 0 1.2mm}"
         ".winding-sheet caption{text-align:left;font-weight:bold;padding:0.4mm 0}"
         ".winding-sheet th,.winding-sheet td{padding:0.1mm 1mm;border-bottom:0.2mm solid #bbb;"
         "text-align:left;font-weight:normal;vertical-align:top}"
         ".winding-sheet td{text-align:right;white-space:nowrap}"
         ".winding-sheet thead th{font-weight:bold;text-align:right}"
         ".winding-sheet .many{font-size:6.5pt}"
         ".winding-sheet .many td{white-space:normal}"
         ".winding-sheet.many svg{height:34mm}"
         ".winding-sheet "
         ".notes{font-size:7pt;margin:0;padding-left:4mm;column-count:2;column-gap:8mm}"
         ".winding-sheet .notes li{margin:0 0 0.3mm;break-inside:avoid}"
         "@media print{.winding-sheet{max-width:none}"
         ".winding-sheet .drawings,.winding-sheet table,.winding-sheet li{break-inside:avoid}}";
}

// Wraps the fragment as a document that stands by itself. Its content policy forbids loading
// anything and allows inline style, without which the sheet's own rules would be ignored.
std::string windingSheetHtmlPage(const WindingDesign& design) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"es\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>";
  // The title spells out the full request even when the heading gives only the number of
  // secondaries.
  appendEscaped(out, "Hoja de bobinado " + requestSummary(design));
  // The paper size and the body's margin are set here and not in windingSheetHtmlStyle, because
  // they would affect the whole of a page that merely embeds the fragment.
  out += "</title><style>@page{size:A4;margin:12mm}body{margin:0}";
  // Added without escaping: a style element is raw text, and an escaped ">" would break selectors
  // such as ".figures>div".
  out += windingSheetHtmlStyle();
  out += "</style></head><body>";
  out += windingSheetHtmlFragment(design);
  out += "</body></html>\n";
  return out;
}

}  // namespace dalmoret

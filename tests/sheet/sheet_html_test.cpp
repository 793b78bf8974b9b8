// SPDX-License-Identifier: MIT
// The printable page of a winding design, on records filled by hand: what the
// page holds does not depend on how the figures were worked out. The figures
// are near those of a valve amplifier's mains transformer (230 V to 250 V
// 0.1 A through a bridge and 6.3 V 3 A for the heaters, EI-76 with a 44 mm
// stack); the drawing's places are chosen so that each one shows in the cut.

#include "sheet/sheet_html.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "winding/winding_design.hpp"

namespace dalmoret {
namespace {

std::size_t countOf(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

WireFigures wire(double diameter, int turnsPerLayer, int layers) {
  WireFigures figures;
  figures.requiredDiameter = diameter * 0.95;
  figures.diameter = diameter;
  figures.overallDiameter = diameter * 1.09;
  figures.awg = 26;
  figures.swg = 28;
  figures.turnsPerLayer = turnsPerLayer;
  figures.layers = layers;
  figures.meanTurn = 180;
  figures.length = 100;
  figures.resistance20 = 20;
  figures.resistanceWarm = 25;
  figures.copperMass = 90;
  return figures;
}

WindingDesign valveAmplifier() {
  WindingDesign design;
  WindingRequest& request = design.request;
  request.primary = 230;
  request.secondaryCount = 2;
  request.secondaries[0] = {250, 0.1, false, LoadKind::bridge};
  request.secondaries[1] = {6.3, 3, false, LoadKind::ac};
  design.core = {8, 25.4, 44, 84, 1.83, 11.18, 10.4, 1.297, 3.264};
  design.primary.turns = 751;
  design.primary.current = 0.331;
  design.primary.wire = wire(0.375, 42, 18);
  design.primary.place = {0, 1, 8.14};
  design.secondaryCount = 2;
  SecondaryFigures& high = design.secondaries[0];
  high.asked = request.secondaries[0];
  high.turns = 880;
  high.wireCurrent = 0.18;
  high.noLoadVoltage = 270.4;
  high.fullLoadVoltage = 249.2;
  high.regulation = 8.5;
  high.capacitorVoltage = 381;
  high.capacitorRating = 500;
  high.capacitorRipple = 0.15;
  high.diodeCurrent = 0.1;
  high.diodeReverseVoltage = 478;
  high.fuse = 0.2;
  high.fuseMarking = {BreakingCapacity::low, 500, false};
  high.shortCircuitCurrent = 2.1;
  high.wire = wire(0.265, 58, 16);
  high.place = {1, 1, 5.17};
  SecondaryFigures& heater = design.secondaries[1];
  heater.asked = request.secondaries[1];
  heater.turns = 23;
  heater.wireCurrent = 3;
  heater.noLoadVoltage = 7.0;
  heater.fullLoadVoltage = 6.35;
  heater.regulation = 10.2;
  heater.fuse = 3.15;
  heater.fuseMarking = {BreakingCapacity::enhanced, 250, false};
  heater.shortCircuitCurrent = 60;
  heater.wire = wire(1.06, 15, 2);
  heater.place = {1, 6.22, 2.47};
  design.window = {12.7, 38.1, 0, 1.5, 72.7, 31.2, 9.24};
  design.losses = {4.1, 5.2, 0.03, 7.3, 37.5, 3.5, 87.3, 38.4, 78.4, 100};
  design.fuses.primary = 0.5;
  design.safety = {480, 600, 12, 5.5, 0.4, 1.5, 4200, 6, 3, 2100};
  design.materials[0] = {MaterialKind::wire, 0.375, 150, 0, 0, 0, 0};
  design.materials[1] = {MaterialKind::wire, 0.265, 168, 0, 0, 0, 0};
  design.materials[2] = {MaterialKind::wire, 1.06, 4.6, 0, 0, 0, 0};
  design.materials[3] = {MaterialKind::lamination, 0, 0, 8, 84, 0, 0};
  design.materials[4] = {MaterialKind::bobbin, 0, 0, 8, 0, 44, 0};
  design.materials[5] = {MaterialKind::tape, 0, 1.9, 0, 0, 0, 0};
  design.materials[6] = {MaterialKind::fuse, 0, 0, 0, 0, 0, 0.5};
  design.materials[7] = {MaterialKind::fuse, 0, 0, 0, 0, 0, 0.2};
  design.materials[8] = {MaterialKind::fuse, 0, 0, 0, 0, 0, 3.15};
  design.materialCount = 9;
  design.warnings = 1U << static_cast<unsigned>(DesignWarning::hazardousSecondary) |
                    1U << static_cast<unsigned>(DesignWarning::mainsPrimary);
  return design;
}

TEST(SheetHtml, PageHoldsEveryWindingItsWarningsAndTheLists) {
  const std::string page = windingSheetHtmlPage(valveAmplifier());
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_EQ(countOf(page, "<svg "), 2U);
  EXPECT_EQ(countOf(page, "<script"), 0U);
  for (const char* part : {
           "Hoja de bobinado: 230 V → 250 V 0.1 A puente + 6.3 V 3 A</h1>",
           "Diseño calculado, no medido",
           "red de 50 Hz, ambiente 40 °C, clase térmica A, carrete partido",
           // One column a winding, in the order they are wound.
           "<th scope=\"col\">Primario</th><th scope=\"col\">Secundario 1</th>"
           "<th scope=\"col\">Secundario 2</th>",
           "<td>751</td><td>880</td><td>23</td>",
           "<td>0.375 mm</td><td>0.265 mm</td><td>1.06 mm</td>",
           // The rectifier's figures, and none for the heaters.
           "<td>381.0 V, 500 V</td><td>—</td>",
           "<td>T 500 mA H 250 V</td><td>T 200 mA L 500 V</td><td>T 3.15 A E 250 V</td>",
           "<li data-warning=\"hazardousSecondary\">",
           "<li data-warning=\"mainsPrimary\">",
           "Trabajo, banda</th><td>480, 600 V",
           "Hilo esmaltado 0.265 mm</th><td>168.0 m",
           "Chapas EI-76</th><td>84 E + 84 I",
           "Carrete EI-76, partido</th><td>paquete 44 mm",
           "4200 V durante 60 s",
           "La pared del carrete partido y su borde deben dar 12 mm de línea de fuga",
       }) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // Warnings in their listed order; none that the design does not have.
  EXPECT_LT(page.find("hazardousSecondary"), page.find("data-warning=\"mainsPrimary"));
  EXPECT_EQ(page.find("windowTight"), std::string::npos);
}

// The cut draws each winding in its own colour at its place, the split
// bobbin's wall between the sections, and the tape between and over the
// windings; with margins, the margin tape at both ends of every winding.
TEST(SheetHtml, WindowCutShowsWindingsWallMarginsAndTapes) {
  WindingDesign design = valveAmplifier();
  const std::string split = windingSheetHtmlFragment(design);
  // The primary's 18 layers alternate two shades; the heater's two layers
  // start at 6.22 mm from the tongue.
  EXPECT_EQ(countOf(split, "fill=\"#b8692e\" stroke=\"none\""), 9U);
  EXPECT_NE(split.find("<rect x=\"6.220\" y=\"19.800\" width=\"1.235\""), std::string::npos);
  // The wall: 1.5 mm after the primary's section of (36.1 - 1.5) / 2 mm.
  EXPECT_NE(split.find("<rect x=\"0.000\" y=\"18.300\" width=\"11.430\" height=\"1.500\""),
            std::string::npos);
  // The tape from the high-voltage winding's end (6.17 mm) to the heaters'.
  EXPECT_NE(split.find("<rect x=\"6.170\" y=\"19.800\" width=\"0.050\""), std::string::npos);
  EXPECT_EQ(split.find("Márgenes"), std::string::npos);

  design.request.insulation = Insulation::margins;
  design.window.wall = 0;
  design.window.margin = 6;
  design.primary.place = {0, 1, 5};
  design.secondaries[0].place = {0, 6.25, 3};
  design.secondaries[1].place = {0, 9.3, 2};
  const std::string margins = windingSheetHtmlFragment(design);
  EXPECT_NE(margins.find("Márgenes 6.0 mm"), std::string::npos);
  // Margin tape above and below the primary, its layers between them.
  EXPECT_NE(margins.find("<rect x=\"1.000\" y=\"1.000\" width=\"5.000\" height=\"6.000\""),
            std::string::npos);
  EXPECT_NE(margins.find("<rect x=\"1.000\" y=\"31.100\" width=\"5.000\" height=\"6.000\""),
            std::string::npos);
  EXPECT_NE(margins.find("y=\"7.000\" width=\"0.278\" height=\"24.100\""), std::string::npos);
  // The barrier between the primary and the first secondary.
  EXPECT_NE(margins.find("<rect x=\"6.000\" y=\"1.000\" width=\"0.250\""), std::string::npos);
  EXPECT_NE(margins.find("enfundado con 1.5 mm"), std::string::npos);
  EXPECT_EQ(margins.find("¡No cabe!"), std::string::npos);

  // Past the window, the cut runs over the outer leg and says so.
  design.secondaries[1].place = {0, 9.3, 9};
  EXPECT_NE(windingSheetHtmlFragment(design).find("¡No cabe!"), std::string::npos);
}

TEST(SheetHtml, DualPrimaryCentreTapAndMissingFigures) {
  WindingDesign design = valveAmplifier();
  design.request.dualPrimary = true;
  design.primary.halves = 2;
  design.primary.turns = 752;
  design.primary.place = {0, 1, 4.07};
  design.primary.secondHalf = {0, 5.12, 4.07};
  design.fuses.primaryParallel = 1;
  SecondaryFigures& high = design.secondaries[0];
  high.asked = {125, 0.1, true, LoadKind::dualRail};
  high.turns = 880;
  high.fuse.reset();
  high.regulation.reset();
  high.fullLoadVoltage = -3;
  design.request.secondaries[0] = high.asked;
  const std::string page = windingSheetHtmlPage(design);
  for (const char* part : {
           "Hoja de bobinado: 2 × 115 V → 2 × 125 V 0.1 A ± (puente) + 6.3 V 3 A",
           "<th scope=\"col\">Primario doble</th>",
           "<td>752 (2 × 376)</td><td>880 (toma en 440)</td>",
           "Primario, 1.ª mitad: 18 capas",
           "Primario, 2.ª mitad: 18 capas",
           "en paralelo para 115 V una S1 con S2 y F1 con F2",
           "Toma central: la F de la primera mitad con la S de la segunda",
           "Fusible a 115 V</th><td>T 1 A",
           "<td>a elegir a mano</td>",
           "elija la protección a mano",
       }) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // A winding pulled below zero shows no voltage and no regulation.
  EXPECT_NE(page.find("Tensión a plena carga</th><td>—</td><td>—</td><td>6.35 V</td>"),
            std::string::npos);
  EXPECT_EQ(page.find("-3.00"), std::string::npos);
}

}  // namespace
}  // namespace dalmoret

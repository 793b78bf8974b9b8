// SPDX-License-Identifier: MIT
#include "sheet/sheet_html.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "sheet/sheet_text.hpp"

namespace dalmoret {

namespace {

// Text for an element or an attribute.
// What a figure writer writes, in `figure`.
template <typename Record>
std::string_view written(std::array<char, kFigureRoom>& figure, const FigureLine<Record>& line,
                         const Record& record) {
  const TextWriter end = line.write(record, TextWriter(figure.data(), figure.size()));
  return {figure.data(), static_cast<std::size_t>(end.position() - figure.data())};
}

void appendEscaped(std::string& out, std::string_view text) {
  for (char character : text) {
    switch (character) {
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

// A coordinate or length of a drawing, in mm.
void appendMm(std::string& out, double value) { appendSheetFixed(out, value, 3); }

std::string mmText(double value) {
  std::string text;
  appendSheetFixed(text, value, 1);
  return text;
}

// <tag x="..." ...>: the attributes as name and number pairs.
void appendRect(std::string& out, double x, double y, double width, double height,
                std::string_view style) {
  out += "<rect x=\"";
  appendMm(out, x);
  out += "\" y=\"";
  appendMm(out, y);
  out += "\" width=\"";
  appendMm(out, std::max(width, 0.0));
  out += "\" height=\"";
  appendMm(out, std::max(height, 0.0));
  out += "\" ";
  out += style;
  out += "/>";
}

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
  appendMm(out, size / 12);
  out += "\" marker-start=\"url(#ws-arrow)\" marker-end=\"url(#ws-arrow)\"/>";
  const bool vertical = x1 == x2;
  if (vertical) {
    appendText(out, x1 - size * 0.4, (y1 + y2) / 2, size, "middle", label, true);
  } else {
    appendText(out, (x1 + x2) / 2, y1 - size * 0.35, size, "middle", label);
  }
}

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

// The E-I lamination for a centre tongue a wide: outline 3a by 2.5a, windows
// a/2 by 1.5a, the I under the E.
void appendLaminationDrawing(std::string& out, const WindingSheet& sheet) {
  const double a = sheet.coreWidth;
  const double c = sheet.windowWidth;
  const double h = sheet.windowHeight;
  const double width = sheet.laminationWidth;
  const double height = sheet.laminationHeight;
  const double margin = 0.42 * a;
  const double size = 0.13 * a;
  appendSvgStart(out, -margin, -margin, width + 2 * margin, height + 2 * margin,
                 "Chapa E-I con sus medidas en mm");
  out +=
      "<defs><marker id=\"ws-arrow\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" "
      "markerWidth=\"6\" markerHeight=\"6\" orient=\"auto-start-reverse\">"
      "<path d=\"M0 0L10 5L0 10z\"/></marker></defs>";
  // The E: the back along the top, three legs down to the I.
  const double back = a / 2;
  const double legs = back + h;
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
    out += &corner == kCorners ? 'M' : 'L';
    appendMm(out, corner.x);
    out += ' ';
    appendMm(out, corner.y);
  }
  out += "Z\" fill=\"#d4d4d4\" stroke=\"#000\" stroke-width=\"";
  appendMm(out, size / 10);
  out += "\"/>";
  std::string ironStyle = "fill=\"#d4d4d4\" stroke=\"#000\" stroke-width=\"" + mmText(size / 10);
  ironStyle += '"';
  appendRect(out, 0, legs + size / 8, width, height - legs - size / 8, ironStyle);

  appendDimension(out, 0, -margin / 2, width, -margin / 2, size, mmText(width));
  appendDimension(out, -margin / 2, 0, -margin / 2, height, size, mmText(height));
  appendDimension(out, back + c, legs * 0.55, back + c + a, legs * 0.55, size, "a " + mmText(a));
  appendDimension(out, back, legs * 0.85, back + c, legs * 0.85, size, mmText(c));
  appendDimension(out, width + margin / 2, back, width + margin / 2, legs, size, "h " + mmText(h));
  appendText(out, width / 2, height + margin * 0.7, size, "middle",
             "Paquete " + mmText(sheet.stackHeight) + " mm de alto");
  out += "</svg>";
}

// One winding's layers, side by side from `x`, each as long as its turns.
void appendLayers(std::string& out, const SheetWinding& winding, double x, double top,
                  const char* dark, const char* light) {
  constexpr double kMostLayersDrawn = 60;
  const double length = winding.turnsPerLayer * winding.strands * winding.overallDiameter;
  if (winding.layers > kMostLayersDrawn) {
    appendRect(out, x, top, winding.build, length,
               std::string("fill=\"") + dark + "\" stroke=\"none\"");
    return;
  }
  for (int layer = 0; layer < static_cast<int>(winding.layers); ++layer) {
    appendRect(out, x + layer * winding.overallDiameter, top, winding.overallDiameter, length,
               std::string("fill=\"") + (layer % 2 == 0 ? dark : light) + "\" stroke=\"none\"");
  }
}

// A cut through one window, to scale: the centre leg on the left, the outer
// leg on the right, the yokes above and below; on the bobbin's wall the
// primary's layers, the insulation, the secondary's layers and the wrap. A
// build wider than the window runs over the outer leg, drawn up to twice the
// window's width.
void appendWindowDrawing(std::string& out, const WindingSheet& sheet) {
  const double c = sheet.windowWidth;
  const double h = sheet.windowHeight;
  const double shown = std::min(std::max(c, sheet.totalBuild), 2 * c);
  const double iron = 0.18 * c;
  const double size = 0.055 * h;
  const double legendRow = 1.7 * size;
  const double legendWidth = 15 * size;
  const double left = -iron;
  const double top = -iron;
  const double width = shown + 2 * iron + legendWidth;
  const double height = h + 2 * iron;
  appendSvgStart(out, left, top, width, height,
                 "Corte de la ventana a escala: carrete, primario, aislamiento y secundario");
  out += "<defs><clipPath id=\"ws-window-clip\">";
  appendRect(out, left, top, shown + 2 * iron, h + 2 * iron, "");
  out += "</clipPath></defs>";
  const std::string ironStyle =
      "fill=\"#d4d4d4\" stroke=\"#000\" stroke-width=\"" + mmText(size / 12) + "\"";
  appendRect(out, -iron, -iron, iron, h + 2 * iron, ironStyle);
  appendRect(out, c, -iron, iron, h + 2 * iron, ironStyle);
  appendRect(out, 0, -iron, c, iron, ironStyle);
  appendRect(out, 0, h, c, iron, ironStyle);

  out += "<g clip-path=\"url(#ws-window-clip)\">";
  const double cheek = (h - sheet.windingWidth) / 2;
  const char* bobbin = "fill=\"#e8d9a8\" stroke=\"none\"";
  appendRect(out, 0, 0, kBobbinWallMm, h, bobbin);
  appendRect(out, 0, 0, sheet.totalBuild, cheek, bobbin);
  appendRect(out, 0, h - cheek, sheet.totalBuild, cheek, bobbin);
  double x = kBobbinWallMm;
  appendLayers(out, sheet.primary, x, cheek, "#b8692e", "#dd9455");
  x += sheet.primary.build;
  appendRect(out, x, cheek, kInsulationMm, sheet.windingWidth, "fill=\"#4f8fd0\" stroke=\"none\"");
  x += kInsulationMm;
  appendLayers(out, sheet.secondary, x, cheek, "#7a4a1e", "#a8733f");
  x += sheet.secondary.build;
  appendRect(out, x, cheek, kOuterWrapMm, sheet.windingWidth, "fill=\"#555\" stroke=\"none\"");
  out += "</g>";
  if (sheet.totalBuild > c) {
    appendText(out, c / 2, h / 2, size * 1.4, "middle", "¡No cabe!");
  }

  // The legend beside the cut.
  const struct {
    const char* colour;
    const char* name;
  } kLegend[] = {
      {"#e8d9a8", "Carrete (pared 1 mm)"},
      {"#b8692e", "Primario"},
      {"#4f8fd0", "Aislamiento 0.5 mm"},
      {"#7a4a1e", "Secundario"},
  };
  auto layers = [](const SheetWinding& winding) {
    std::string text = ": ";
    appendNumber(text, winding.layers);
    return text + (winding.layers == 1 ? " capa" : " capas");
  };
  const std::string counts[] = {"", layers(sheet.primary), "", layers(sheet.secondary)};
  const double legendLeft = shown + iron + size * 0.8;
  double y = 0;
  for (std::size_t row = 0; row < std::size(kLegend); ++row) {
    appendRect(out, legendLeft, y, size, size,
               std::string("fill=\"") + kLegend[row].colour + "\" stroke=\"#000\"" +
                   " stroke-width=\"" + mmText(size / 20) + "\"");
    appendText(out, legendLeft + size * 1.4, y + size * 0.85, size, "start",
               std::string(kLegend[row].name) + counts[row]);
    y += legendRow;
  }
  appendText(out, legendLeft, y + legendRow, size, "start",
             "Ventana " + mmText(c) + " x " + mmText(h) + " mm");
  appendText(out, legendLeft, y + 2 * legendRow, size, "start",
             "Bobinado " + mmText(sheet.totalBuild) + " mm de " + mmText(c));
  out += "</svg>";
}

void appendTableSection(std::string& out, const WindingSheet& sheet, const SheetSection& section) {
  out += "<table><caption>";
  appendEscaped(out, section.title);
  out += "</caption><tbody>";
  std::array<char, kFigureRoom> figure{};
  for (const SheetLine& line : section.lines) {
    out += "<tr><th scope=\"row\">";
    appendEscaped(out, line.label);
    out += "</th><td>";
    appendEscaped(out, written(figure, line, sheet));
    out += "</td></tr>";
  }
  out += "</tbody></table>";
}

void appendWindingTable(std::string& out, const WindingSheet& sheet) {
  out += "<table class=\"windings\"><caption>";
  appendEscaped(out, kWindingsTitle);
  out +=
      "</caption><thead><tr><td></td><th scope=\"col\">Primario</th>"
      "<th scope=\"col\">Secundario</th></tr></thead><tbody>";
  std::array<char, kFigureRoom> figure{};
  for (const WindingLine& line : kWindingLines) {
    out += "<tr><th scope=\"row\">";
    appendEscaped(out, line.label);
    out += "</th>";
    for (const SheetWinding* winding : {&sheet.primary, &sheet.secondary}) {
      out += "<td>";
      appendEscaped(out, written(figure, line, *winding));
      out += "</td>";
    }
    out += "</tr>";
  }
  out += "</tbody></table>";
}

std::string inputsText(const WindingSheet& sheet) {
  std::string text;
  appendNumber(text, sheet.primaryVoltage);
  text += " V, ";
  appendNumber(text, sheet.secondaryVoltage);
  text += " V, ";
  appendNumber(text, sheet.secondaryCurrent);
  text += " A";
  return text;
}

}  // namespace

std::string windingSheetHtmlFragment(const WindingSheet& sheet) {
  std::string out = "<section class=\"winding-sheet\" lang=\"es\"><h1>Hoja de bobinado: ";
  appendEscaped(out, inputsText(sheet));
  out += "</h1><p class=\"estimate\">";
  appendEscaped(out, sheetAssumptions(sheet));
  out += "</p>";
  bool anyWarning = false;
  for (int index = 0; index < kSheetWarningCount; ++index) {
    const auto warning = static_cast<SheetWarning>(index);
    if (!sheet.has(warning)) continue;
    out += anyWarning ? "" : "<ul class=\"warnings\">";
    anyWarning = true;
    out += "<li data-warning=\"";
    out += warningKey(warning);
    out += "\">";
    appendEscaped(out, warningSentence(sheet, warning));
    out += "</li>";
  }
  if (anyWarning) out += "</ul>";
  out += "<div class=\"drawings\"><figure>";
  appendLaminationDrawing(out, sheet);
  out += "<figcaption>La chapa, medidas en mm</figcaption></figure><figure>";
  appendWindowDrawing(out, sheet);
  out += "<figcaption>Corte de la ventana, a escala</figcaption></figure></div>";
  out += "<div class=\"figures\"><div>";
  appendTableSection(out, sheet, kCoreSection);
  for (const SheetSection& section : kLaterSections) appendTableSection(out, sheet, section);
  out += "</div><div>";
  appendWindingTable(out, sheet);
  out += "</div></div></section>";
  return out;
}

std::string windingSheetHtmlStyle() {
  return ".winding-sheet{font:9pt/1.25 sans-serif;color:#000;max-width:186mm;margin:0 auto}"
         ".winding-sheet h1{font-size:14pt;margin:0 0 2mm}"
         ".winding-sheet .estimate{font-size:8.5pt;margin:0 0 2mm;padding:1mm 2mm;"
         "border:0.3mm solid #777}"
         ".winding-sheet .warnings{margin:0 0 2mm;padding:0;list-style:none}"
         ".winding-sheet .warnings li{margin:0 0 0.8mm;padding:0.2mm 2mm;"
         "border-left:1.2mm solid #c00}"
         ".winding-sheet .drawings{display:flex;gap:6mm;margin:0 0 2mm}"
         ".winding-sheet figure{flex:1;margin:0;text-align:center;min-width:0}"
         ".winding-sheet svg{display:block;width:100%;height:52mm}"
         ".winding-sheet figcaption{font-size:8pt}"
         ".winding-sheet .figures{display:flex;gap:6mm}"
         ".winding-sheet .figures>div{flex:1;min-width:0}"
         ".winding-sheet table{border-collapse:collapse;width:100%;margin:0 0 1.5mm}"
         ".winding-sheet caption{text-align:left;font-weight:bold;padding:0.5mm 0}"
         ".winding-sheet th,.winding-sheet td{padding:0.15mm 1mm;border-bottom:0.2mm solid #bbb;"
         "text-align:left;font-weight:normal;vertical-align:top}"
         ".winding-sheet td{text-align:right;white-space:nowrap}"
         ".winding-sheet thead th{font-weight:bold;text-align:right}"
         "@media print{.winding-sheet{max-width:none}"
         ".winding-sheet .drawings,.winding-sheet table,.winding-sheet li{break-inside:avoid}}";
}

std::string windingSheetHtmlPage(const WindingSheet& sheet) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"es\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>";
  appendEscaped(out, "Hoja de bobinado " + inputsText(sheet));
  out += "</title><style>@page{size:A4;margin:12mm}body{margin:0}";
  out += windingSheetHtmlStyle();
  out += "</style></head><body>";
  out += windingSheetHtmlFragment(sheet);
  out += "</body></html>\n";
  return out;
}

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
// The answer object of a winding design, every figure as computed.

#include <array>
#include <optional>

#include "runtime/decimal_text.hpp"
#include "sheet/design_text.hpp"

namespace dalmoret {

namespace {

// Writes the members of one object or the items of one list, the commas
// between them.
class JsonOut {
 public:
  explicit JsonOut(TextSink sink) : out(sink) {}

  void open(char bracket) {
    out.put(bracket);
    first = true;
  }
  void close(char bracket) {
    out.put(bracket);
    first = false;
  }
  void key(std::string_view name) {
    if (!first) out.put(',');
    first = false;
    out.put('"');
    out.put(name);
    out.put("\":");
  }
  void item() {
    if (!first) out.put(',');
    first = false;
  }
  void number(std::string_view name, double value) {
    key(name);
    putNumber(value);
  }
  void number(std::string_view name, const std::optional<double>& value) {
    key(name);
    if (value) {
      putNumber(*value);
    } else {
      out.put("null");
    }
  }
  void whole(std::string_view name, int value) { number(name, static_cast<double>(value)); }
  void whole(std::string_view name, const std::optional<int>& value) {
    number(name, value ? std::optional<double>(*value) : std::nullopt);
  }
  void boolean(std::string_view name, bool value) {
    key(name);
    out.put(value ? "true" : "false");
  }
  // Names of the program's own tables: plain ASCII, nothing to escape.
  void text(std::string_view name, std::string_view value) {
    key(name);
    out.put('"');
    out.put(value);
    out.put('"');
  }
  void openObject(std::string_view name) {
    key(name);
    open('{');
  }
  void openList(std::string_view name) {
    key(name);
    open('[');
  }
  void openItem() {
    item();
    open('{');
  }
  void textItem(std::string_view value) {
    item();
    out.put('"');
    out.put(value);
    out.put('"');
  }

 private:
  void putNumber(double value) {
    char digits[kLongestShortestDouble];
    const TextWriter end = writeShortestDecimal(TextWriter(digits, sizeof digits), value);
    out.put(std::string_view(digits, static_cast<std::size_t>(end.position() - digits)));
  }

  TextSink out;
  bool first = true;
};

std::string_view laminationName(int lamination) {
  if (lamination < 0 || lamination >= static_cast<int>(kLaminations.size())) return "auto";
  return kLaminations[static_cast<std::size_t>(lamination)].name;
}

void writeRequest(JsonOut& json, const WindingRequest& request) {
  json.openObject("request");
  json.number("primary", request.primary);
  json.boolean("dualPrimary", request.dualPrimary);
  json.whole("hz", request.hz);
  json.openList("secondaries");
  for (int index = 0; index < request.secondaryCount; ++index) {
    const SecondaryRequest& secondary = request.secondaries[static_cast<std::size_t>(index)];
    json.openItem();
    json.number("volts", secondary.volts);
    json.number("amps", secondary.amps);
    json.boolean("centreTap", secondary.centreTap);
    json.text("load", kLoadKindNames[static_cast<std::size_t>(secondary.load)]);
    json.close('}');
  }
  json.close(']');
  json.number("flux", request.flux);
  json.number("currentDensity", request.currentDensity);
  json.text("insulation", kInsulationNames[static_cast<std::size_t>(request.insulation)]);
  json.text("materialGroup", kMaterialGroupNames[static_cast<std::size_t>(request.materialGroup)]);
  json.text("thermalClass", kThermalClassNames[static_cast<std::size_t>(request.thermalClass)]);
  json.number("ambient", request.ambient);
  json.text("lamination", laminationName(request.lamination));
  json.close('}');
}

void writeWire(JsonOut& json, const WireFigures& wire) {
  json.openObject("wire");
  json.number("requiredDiameter", wire.requiredDiameter);
  json.number("diameter", wire.diameter);
  json.whole("strands", wire.strands);
  json.number("overallDiameter", wire.overallDiameter);
  json.whole("awg", wire.awg);
  json.whole("swg", wire.swg);
  json.whole("turnsPerLayer", wire.turnsPerLayer);
  json.whole("layers", wire.layers);
  json.number("interlayerTape", wire.interlayerTape);
  json.number("meanTurn", wire.meanTurn);
  json.number("length", wire.length);
  json.number("resistance20", wire.resistance20);
  json.number("resistanceWarm", wire.resistanceWarm);
  json.number("copperMass", wire.copperMass);
  json.close('}');
}

void writeSecondary(JsonOut& json, const SecondaryFigures& secondary) {
  json.openItem();
  json.number("volts", secondary.asked.volts);
  json.number("amps", secondary.asked.amps);
  json.boolean("centreTap", secondary.asked.centreTap);
  json.text("load", kLoadKindNames[static_cast<std::size_t>(secondary.asked.load)]);
  json.whole("turns", secondary.turns);
  json.number("wireCurrent", secondary.wireCurrent);
  json.number("noLoadVoltage", secondary.noLoadVoltage);
  json.number("fullLoadVoltage", secondary.fullLoadVoltage);
  json.number("regulation", secondary.regulation);
  json.number("capacitorVoltage", secondary.capacitorVoltage);
  json.number("capacitorRating", secondary.capacitorRating);
  json.number("capacitorRipple", secondary.capacitorRipple);
  json.number("diodeCurrent", secondary.diodeCurrent);
  json.number("diodeReverseVoltage", secondary.diodeReverseVoltage);
  json.boolean("safeToTouch", secondary.safeToTouch);
  json.number("fuse", secondary.fuse);
  json.number("shortCircuitCurrent", secondary.shortCircuitCurrent);
  writeWire(json, secondary.wire);
  json.close('}');
}

void writeMaterials(JsonOut& json, const WindingDesign& design) {
  json.openList("materials");
  for (int index = 0; index < design.materialCount; ++index) {
    const MaterialItem& item = design.materials[static_cast<std::size_t>(index)];
    json.openItem();
    switch (item.kind) {
      case MaterialKind::wire:
        json.text("kind", "wire");
        json.number("diameter", item.diameter);
        json.number("metres", item.metres);
        break;
      case MaterialKind::lamination:
        json.text("kind", "lamination");
        json.text("name", laminationName(item.lamination));
        json.whole("pieces", item.pieces);
        break;
      case MaterialKind::bobbin:
        json.text("kind", "bobbin");
        json.text("name", laminationName(item.lamination));
        json.number("stack", item.stack);
        break;
      case MaterialKind::tape:
        json.text("kind", "tape");
        json.number("metres", item.metres);
        break;
      case MaterialKind::fuse:
        json.text("kind", "fuse");
        json.number("amps", item.amps);
        break;
    }
    json.close('}');
  }
  json.close(']');
}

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

void putCsvNumber(TextSink out, const std::optional<double>& value) {
  out.put(',');
  if (!value) return;
  char digits[kLongestShortestDouble];
  const TextWriter end = writeShortestDecimal(TextWriter(digits, sizeof digits), *value);
  out.put(std::string_view(digits, static_cast<std::size_t>(end.position() - digits)));
}

}  // namespace

void writeDesignCsvHeader(TextSink out) {
  for (const std::string_view name : kCsvNames) {
    out.put(',');
    out.put(name);
  }
  out.put(",sheetError");
}

void writeDesignCsv(const WindingDesign& design, TextSink out) {
  const SecondaryFigures& secondary = design.secondaries[0];
  const WireFigures& primaryWire = design.primary.wire;
  const WireFigures& secondaryWire = secondary.wire;
  out.put(',');
  out.put(laminationName(design.core.lamination));
  putCsvNumber(out, design.core.stack);
  putCsvNumber(out, design.core.pieces);
  putCsvNumber(out, design.core.ironMass);
  putCsvNumber(out, design.core.fluxDensity);
  putCsvNumber(out, design.core.turnsPerVolt);
  putCsvNumber(out, design.primary.turns);
  putCsvNumber(out, design.primary.current);
  putCsvNumber(out, primaryWire.diameter);
  putCsvNumber(out, primaryWire.strands);
  putCsvNumber(out, primaryWire.layers);
  putCsvNumber(out, primaryWire.length);
  putCsvNumber(out, primaryWire.resistanceWarm);
  putCsvNumber(out, secondary.turns);
  putCsvNumber(out, secondary.wireCurrent);
  putCsvNumber(out, secondaryWire.diameter);
  putCsvNumber(out, secondaryWire.strands);
  putCsvNumber(out, secondaryWire.layers);
  putCsvNumber(out, secondaryWire.length);
  putCsvNumber(out, secondaryWire.resistanceWarm);
  putCsvNumber(out, secondary.noLoadVoltage);
  putCsvNumber(out, secondary.fullLoadVoltage);
  putCsvNumber(out, secondary.regulation);
  putCsvNumber(out, secondary.fuse);
  putCsvNumber(out, design.window.use);
  putCsvNumber(out, design.window.copperFill);
  putCsvNumber(out, design.losses.copper);
  putCsvNumber(out, design.losses.iron);
  putCsvNumber(out, design.losses.efficiency);
  putCsvNumber(out, design.losses.windingTemperature);
  putCsvNumber(out, design.fuses.primary);
  out.put(',');
  // Keys joined by spaces: no separator of either CSV style, so the field
  // needs no quotes.
  bool first = true;
  for (int index = 0; index < kDesignWarningCount; ++index) {
    if (!design.has(static_cast<DesignWarning>(index))) continue;
    if (!first) out.put(' ');
    first = false;
    out.put(kWarningKeys[static_cast<std::size_t>(index)]);
  }
}

void writeRefusedCsv(TextSink out) {
  for (std::size_t column = 0; column < kCsvNames.size(); ++column) out.put(',');
}

void writeDesignJson(const WindingDesign& design, TextSink out) {
  JsonOut json(out);
  json.open('{');
  writeRequest(json, design.request);

  const CoreFigures& core = design.core;
  json.openObject("core");
  json.text("lamination", laminationName(core.lamination));
  json.number("tongue", core.tongue);
  json.number("stack", core.stack);
  json.whole("pieces", core.pieces);
  json.number("ironMass", core.ironMass);
  json.number("section", core.section);
  json.number("requiredSection", core.requiredSection);
  json.number("fluxDensity", core.fluxDensity);
  json.number("turnsPerVolt", core.turnsPerVolt);
  json.close('}');

  json.openObject("primary");
  json.whole("turns", design.primary.turns);
  json.whole("halves", design.primary.halves);
  json.number("current", design.primary.current);
  writeWire(json, design.primary.wire);
  json.close('}');

  json.openList("secondaries");
  for (int index = 0; index < design.secondaryCount; ++index) {
    writeSecondary(json, design.secondaries[static_cast<std::size_t>(index)]);
  }
  json.close(']');

  const WindowFigures& window = design.window;
  json.openObject("window");
  json.number("width", window.width);
  json.number("height", window.height);
  json.number("margin", window.margin);
  json.number("use", window.use);
  json.number("copperFill", window.copperFill);
  json.number("build", window.build);
  json.close('}');

  const LossFigures& losses = design.losses;
  json.openObject("losses");
  json.number("copper", losses.copper);
  json.number("iron", losses.iron);
  json.number("magnetisingCurrent", losses.magnetisingCurrent);
  json.number("noLoadInput", losses.noLoadInput);
  json.number("inrushPeak", losses.inrushPeak);
  json.number("inrushI2t", losses.inrushI2t);
  json.number("efficiency", losses.efficiency);
  json.number("rise", losses.rise);
  json.number("windingTemperature", losses.windingTemperature);
  json.number("classLimit", losses.classLimit);
  json.close('}');

  json.openObject("fuses");
  json.number("primary", design.fuses.primary);
  json.number("primaryParallel", design.fuses.primaryParallel);
  json.close('}');

  const SafetyFigures& safety = design.safety;
  json.openObject("safety");
  json.number("workingVoltage", safety.workingVoltage);
  json.number("band", safety.band);
  json.number("creepage", safety.creepage);
  json.number("clearance", safety.clearance);
  json.number("insulationThinLayers", safety.insulationThinLayers);
  json.number("insulationSolid", safety.insulationSolid);
  json.number("testVoltage", safety.testVoltage);
  json.number("coreCreepage", safety.coreCreepage);
  json.number("coreClearance", safety.coreClearance);
  json.number("coreTestVoltage", safety.coreTestVoltage);
  json.close('}');

  writeMaterials(json, design);

  json.openList("warnings");
  for (int index = 0; index < kDesignWarningCount; ++index) {
    if (design.has(static_cast<DesignWarning>(index))) {
      json.textItem(kWarningKeys[static_cast<std::size_t>(index)]);
    }
  }
  json.close(']');
  json.close('}');
}

std::string designJson(const WindingDesign& design) {
  std::string text;
  writeDesignJson(design, stringSink(text));
  return text;
}

TextSink stringSink(std::string& text) {
  return {&text, [](void* target, const char* bytes, std::size_t count) {
            static_cast<std::string*>(target)->append(bytes, count);
          }};
}

}  // namespace dalmoret

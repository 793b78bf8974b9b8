// SPDX-License-Identifier: MIT
// The answer object of a winding design, every figure as computed.

#include <array>
#include <bit>
#include <optional>

#include "runtime/decimal_text.hpp"
#include "sheet/design_numbers.hpp"
#include "sheet/design_text.hpp"

namespace dalmoret {

namespace {

// Writes the members of one object or the items of one list, the commas
// between them. Each call writes at most kMemberRoom bytes: a key of the
// answer, its punctuation and a value, a number, a name of the program's
// tables or a bracket.
class JsonOut {
 public:
  // The room is reserved from this figure and nothing in this class checks it, so a longer key or
  // table name may need it raised. The longest key here, insulationThinLayers, takes 20 bytes and
  // its comma, quotes and colon 4, which leaves 32 for the value.
  static constexpr std::size_t kMemberRoom = 56;

  // Works on its own copy of the writer, so the caller has to carry on from end() and not from the
  // writer it passed in.
  explicit JsonOut(TextWriter start) : out(start) {}
  TextWriter end() const { return out; }

  // The first member after an opening bracket takes no comma.
  void open(char bracket) {
    out.put(bracket);
    first = true;
  }
  // The closed object or list was itself a member of the one around it, so whatever follows needs
  // a comma. This is why one flag is enough for any nesting: in {"a":[],"b":1} closing the empty
  // list makes the comma before "b" appear.
  void close(char bracket) {
    out.put(bracket);
    first = false;
  }
  // Exactly one value or opening bracket must follow each call. The name is written without
  // escaping, so it must not hold quotes, backslashes or control characters.
  void key(std::string_view name) {
    if (!first) out.put(',');
    first = false;
    out.put('"');
    out.put(name);
    out.put("\":");
  }
  // The list counterpart of key(): only the comma, as list items have no name.
  void item() {
    if (!first) out.put(',');
    first = false;
  }
  void number(std::string_view name, double value) {
    key(name);
    out = writeShortestDecimal(out, value);
  }
  // An empty value is written as null, so the key is present in every answer and readers need not
  // test for it.
  void number(std::string_view name, const std::optional<double>& value) {
    key(name);
    if (value) {
      out = writeShortestDecimal(out, *value);
    } else {
      out.put("null");
    }
  }
  // Goes through double, which holds every 32-bit int exactly, so counts share the number path
  // without loss.
  void whole(std::string_view name, int value) { number(name, static_cast<double>(value)); }
  // An empty count stays empty through the conversion and ends up as null.
  void whole(std::string_view name, const std::optional<int>& value) {
    number(name, value ? std::optional<double>(*value) : std::nullopt);
  }
  void boolean(std::string_view name, bool value) {
    key(name);
    out.put(value ? std::string_view("true") : std::string_view("false"));
  }
  // Names of the program's own tables: plain ASCII, nothing to escape.
  void text(std::string_view name, std::string_view value) {
    key(name);
    quoted(value);
  }
  // key() must run before open(): it decides on the comma from the state of the surrounding
  // object, which open() then resets for the new one.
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
    quoted(value);
  }

 private:
  void quoted(std::string_view value) {
    out.put('"');
    out.put(value);
    out.put('"');
  }

  TextWriter out;
  // True while nothing has been written yet inside the innermost open bracket.
  bool first = true;
};

// How many calls of JsonOut the answer makes at most: those of every design,
// those of each secondary (its request and its figures), of each material
// and of each warning.
constexpr std::size_t kFixedJsonMembers = 90;
// Six calls for the entry in the request (opening, four members, closing) and 35 in
// writeSecondary, 16 of them from writeWire. Adding a member to any of these means raising this
// count.
constexpr std::size_t kSecondaryJsonMembers = 41;
// Opening, kind, at most two further members, closing. Tape and fuse items use only four.
constexpr std::size_t kMaterialJsonMembers = 5;

// An index outside the table is written as "auto", in the request as well as in the core and the
// materials.
std::string_view laminationName(int lamination) {
  if (lamination < 0 || lamination >= static_cast<int>(kLaminations.size())) return "auto";
  return kLaminations[static_cast<std::size_t>(lamination)].name;
}

// Echoes the input of the design. The enum values serve directly as indexes, so each name table
// must keep the order of its enum.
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

// Shared by the primary and every secondary. Its 16 calls are part of both kFixedJsonMembers and
// kSecondaryJsonMembers, so a new wire member raises both.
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

// The first four members repeat what was asked for this winding, so an entry can be read without
// looking up the request.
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
    // The kind decides which keys an item has. A new kind needs its own case, or its item would
    // come out as {}, and more than two members after the kind would exceed kMaterialJsonMembers.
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

// An object of figures all written as numbers, from a table of its keys.
template <typename Figures>
struct NumberMember {
  std::string_view name;
  // A pointer to a plain double member, so optional or whole-number fields cannot go in such a
  // table.
  double Figures::*field;
};

// The table's order is the order of the keys in the answer. The array size is deduced, so a table
// can grow without a change here, but each entry is one more call to count in kFixedJsonMembers.
template <typename Figures, std::size_t kCount>
void writeNumberObject(JsonOut& json, std::string_view name, const Figures& figures,
                       const std::array<NumberMember<Figures>, kCount>& members) {
  json.openObject(name);
  for (const NumberMember<Figures>& member : members)
    json.number(member.name, figures.*member.field);
  json.close('}');
}

// Six entries, with the opening and closing eight calls of the fixed count.
constexpr std::array<NumberMember<WindowFigures>, 6> kWindowMembers = {{
    {"width", &WindowFigures::width},
    {"height", &WindowFigures::height},
    {"margin", &WindowFigures::margin},
    {"use", &WindowFigures::use},
    {"copperFill", &WindowFigures::copperFill},
    {"build", &WindowFigures::build},
}};

// Ten entries, twelve calls of the fixed count.
constexpr std::array<NumberMember<SafetyFigures>, 10> kSafetyMembers = {{
    {"workingVoltage", &SafetyFigures::workingVoltage},
    {"band", &SafetyFigures::band},
    {"creepage", &SafetyFigures::creepage},
    {"clearance", &SafetyFigures::clearance},
    {"insulationThinLayers", &SafetyFigures::insulationThinLayers},
    {"insulationSolid", &SafetyFigures::insulationSolid},
    {"testVoltage", &SafetyFigures::testVoltage},
    {"coreCreepage", &SafetyFigures::coreCreepage},
    {"coreClearance", &SafetyFigures::coreClearance},
    {"coreTestVoltage", &SafetyFigures::coreTestVoltage},
}};

// Names the lamination of the finished design, while the request names the one asked for; the two
// can differ.
void writeCore(JsonOut& json, const CoreFigures& core) {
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
}

void writePrimary(JsonOut& json, const PrimaryFigures& primary) {
  json.openObject("primary");
  json.whole("turns", primary.turns);
  json.whole("halves", primary.halves);
  json.number("current", primary.current);
  writeWire(json, primary.wire);
  json.close('}');
}

void writeLosses(JsonOut& json, const LossFigures& losses) {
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
}

// Makes exactly 90 calls for a design without secondaries, materials or warnings, which is
// kFixedJsonMembers. Every opening call needs its closing one here or in the helper, as JsonOut
// does not check the pairing.
void writeAnswer(JsonOut& json, const WindingDesign& design) {
  json.open('{');
  writeRequest(json, design.request);
  writeCore(json, design.core);
  writePrimary(json, design.primary);
  json.openList("secondaries");
  for (int index = 0; index < design.secondaryCount; ++index) {
    writeSecondary(json, design.secondaries[static_cast<std::size_t>(index)]);
  }
  json.close(']');
  writeNumberObject(json, "window", design.window, kWindowMembers);
  writeLosses(json, design.losses);
  json.openObject("fuses");
  json.number("primary", design.fuses.primary);
  json.number("primaryParallel", design.fuses.primaryParallel);
  json.close('}');
  writeNumberObject(json, "safety", design.safety, kSafetyMembers);
  writeMaterials(json, design);
  json.openList("warnings");
  // Same order as in the CSV row, that of the DesignWarning values. Without warnings the list is
  // written as [].
  for (int index = 0; index < kDesignWarningCount; ++index) {
    if (design.has(static_cast<DesignWarning>(index))) {
      json.textItem(kWarningKeys[static_cast<std::size_t>(index)]);
    }
  }
  json.close(']');
  json.close('}');
}

}  // namespace

// An upper bound, not the exact length. One secondary, two materials and one warning give 90 + 41
// + 10 + 1 = 142 calls, times 56 is 7952 bytes. The request's secondaries are counted through
// design.secondaryCount too, so request.secondaryCount must not be larger.
std::size_t designJsonRoom(const WindingDesign& design) {
  const auto warnings = static_cast<std::size_t>(std::popcount(design.warnings));
  return JsonOut::kMemberRoom *
         (kFixedJsonMembers +
          kSecondaryJsonMembers * static_cast<std::size_t>(design.secondaryCount) +
          kMaterialJsonMembers * static_cast<std::size_t>(design.materialCount) + warnings);
}

// The answer is written through the writer that writeWithin hands in, and the advanced writer goes
// back to it as the result.
TextWriter writeDesignJson(TextWriter out, const WindingDesign& design) {
  return writeWithin(out, designJsonRoom(design), [&](TextWriter room) {
    JsonOut json(room);
    writeAnswer(json, design);
    return json.end();
  });
}

// Asks for the same room as writeDesignJson does, so both must go on using designJsonRoom for the
// same design.
std::string designJson(const WindingDesign& design) {
  std::string text;
  appendWritten(text, designJsonRoom(design),
                [&](TextWriter out) { return writeDesignJson(out, design); });
  return text;
}

}  // namespace dalmoret

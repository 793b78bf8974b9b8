// SPDX-License-Identifier: MIT
#include "sheet/design_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/decimal_text.hpp"
#include "runtime/json_reader.hpp"
#include "sheet/design_numbers.hpp"

namespace dalmoret {
namespace {

// A valve amplifier's transformer, figures filled by hand: a 250 V 0.1 A
// bridge and a 6.3 V 3 A heater winding on a 230 V primary.
WindingDesign valveAmplifier() {
  // The tests of the three forms all start from this record, directly or through longestDesign, so
  // a figure changed here also changes the texts they look for.
  WindingDesign design;
  WindingRequest& request = design.request;
  request.primary = 230;
  // The number of secondaries is held in the request and again in the design. A test that changes
  // one has to change the other.
  request.secondaryCount = 2;
  request.secondaries[0] = {250, 0.1, false, LoadKind::bridge};
  request.secondaries[1] = {6.3, 3, false, LoadKind::ac};
  design.secondaryCount = 2;
  // Filled by position: lamination, tongue, stack, pieces, iron mass, section, required section,
  // flux density, turns per volt. A field moved in the struct would shift these figures without a
  // word from the compiler where the types still convert. The section agrees with the sizes: 25.4
  // mm x 32 mm = 812.8 mm², or 8.128 cm².
  design.core = {8, 25.4, 32, 61, 0.9012, 8.128, 7.31, 1.2873, 4.3402};
  design.primary.turns = 999;
  design.primary.current = 0.2312;
  // The wire figures agree with the turns: 48 a layer in 21 layers hold 1008, enough for 999, and
  // 999 turns of 128.4 mm make 128.3 m.
  design.primary.wire = {0.29, 0.3, 1, 0.3346, 28, 29, 48, 21, 1.0, 128.4, 128.3, 53.1, 63.2, 80.7};
  SecondaryFigures& high = design.secondaries[0];
  high.asked = request.secondaries[0];
  high.turns = 1200;
  high.wireCurrent = 0.18;
  high.noLoadVoltage = 276.1;
  high.fullLoadVoltage = 250.4;
  // (276.1 - 250.4) / 250.4 = 10.26 %, the drop under load relative to the full-load voltage.
  high.regulation = 10.26;
  high.capacitorVoltage = 389.1;
  high.capacitorRating = 500;
  // A double just above 0.15. The JSON must keep all its digits while the plain sheet rounds it to
  // 0.15, so this one value tells the two number forms apart.
  high.capacitorRipple = 0.15000000000000002;
  high.diodeCurrent = 0.1;
  high.diodeReverseVoltage = 488.1;
  high.fuse = 0.2;
  high.shortCircuitCurrent = 1.9;
  high.wire = {0.256, 0.265, 1, 0.2977, 29, 30, 54, 23, 1.1, 160.2, 192.2, 81.1, 96.4, 94.2};
  // The heater feeds an AC load, so its capacitor and diode figures are left unset. The JSON test
  // relies on that to see a null.
  SecondaryFigures& heater = design.secondaries[1];
  heater.asked = request.secondaries[1];
  heater.turns = 29;
  heater.wireCurrent = 3;
  heater.noLoadVoltage = 6.9;
  heater.fullLoadVoltage = 6.3;
  heater.regulation = 9.5;
  heater.safeToTouch = false;
  heater.fuse = 3.15;
  heater.shortCircuitCurrent = 42;
  heater.wire = {1.045, 1.06, 1, 1.1215, 17, 19, 30, 1, 0, 190.3, 5.52, 0.1081, 0.1312, 43.3};
  // The fourth figure, 1.5, is the bobbin wall, which the JSON window does not list. The use
  // follows from the build and the width: 10.94 / 12.7 = 86.1 %.
  design.window = {12.7, 38.1, 0, 1.5, 86.1, 31.2, 10.94};
  design.losses = {6.1, 1.5, 0.031, 6.9, 8.7, 0.63, 86.4, 38.2, 78.2, 100};
  design.fuses.primary = 0.4;
  design.safety = {526.1, 600, 12, 5.5, 0.4, 1.5, 4200, 3, 1.5, 1500};
  // One record type serves every kind of material, and the fields a kind does not use stay zero.
  // The JSON writes only those that belong to the kind, so a wire has a diameter and metres but no
  // pieces.
  design.materials[0] = {MaterialKind::wire, 0.3, 58.6, 0, 0, 0, 0};
  design.materials[1] = {MaterialKind::lamination, 0, 0, 8, 61, 0, 0};
  design.materials[2] = {MaterialKind::fuse, 0, 0, 0, 0, 0, 0.4};
  design.materialCount = 3;
  // Warnings are a set of bits, one at the position of each enumerator's value. The order they are
  // joined in here is therefore lost, and the order in the output is the writer's.
  design.warnings = 1U << static_cast<unsigned>(DesignWarning::hazardousSecondary) |
                    1U << static_cast<unsigned>(DesignWarning::mainsPrimary);
  return design;
}

// A newline at the very end adds no empty line, and a last line without one is still returned.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Gives the first line that begins with the text, or an empty string when there is none. A search
// in that empty string finds nothing, so a check that something is absent would pass on a missing
// line; such checks need a positive one on the same line beside them.
std::string lineWith(const std::string& text, const std::string& start) {
  for (const std::string& line : linesOf(text)) {
    // With position 0, rfind compares only at the start of the line, so a label further along does
    // not count.
    if (line.rfind(start, 0) == 0) return line;
  }
  return {};
}

// Each character of a UTF-8 line as one byte ('?' for any not ASCII), so
// that positions count characters.
std::string shown(const std::string& line) {
  std::string characters;
  for (const char byte : line) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      // Continuation bytes (10xxxxxx) add nothing; only the lead byte gives a '?'. "ó" is C3 B3:
      // C3 & C0 = C0 adds one '?', B3 & C0 = 80 is passed over.
      characters += byte;
    } else if ((code & 0xC0U) != 0x80U) {
      characters += '?';
    }
  }
  return characters;
}

// Being a set, it compares names whatever their order, and a missing or additional key fails the
// test. A key written twice would not show.
std::set<std::string> keysOf(const JsonValue& object) {
  std::set<std::string> keys;
  for (const JsonMember& member : object.members) keys.insert(member.name);
  return keys;
}

TEST(DesignJson, HasEveryKeyOfTheAnswerWithTheFiguresAsComputed) {
  const std::string text = designJson(valveAmplifier());
  // Reading the text back proves it well formed and lets the checks below go by key rather than by
  // place in the text.
  const Result<JsonValue> read = readJson(text);
  ASSERT_TRUE(read.ok()) << read.refusal() << "\n" << text;
  const JsonValue& answer = read.value();
  // Only the outermost keys are held to an order; those of the nested objects are compared as
  // sets.
  std::vector<std::string> order;
  for (const JsonMember& member : answer.members) order.push_back(member.name);
  EXPECT_EQ(order,
            (std::vector<std::string>{"request", "core", "primary", "secondaries", "window",
                                      "losses", "fuses", "safety", "materials", "warnings"}));
  EXPECT_EQ(keysOf(*answer.member("request")),
            (std::set<std::string>{"primary", "dualPrimary", "hz", "secondaries", "flux",
                                   "currentDensity", "insulation", "materialGroup", "thermalClass",
                                   "ambient", "lamination"}));
  // The request keeps what was asked, an automatic choice, while the core below names the
  // lamination that was chosen.
  EXPECT_EQ(answer.member("request")->member("lamination")->text, "auto");
  EXPECT_EQ(answer.member("request")->member("materialGroup")->text, "IIIb");
  EXPECT_EQ(keysOf(*answer.member("core")),
            (std::set<std::string>{"lamination", "tongue", "stack", "pieces", "ironMass", "section",
                                   "requiredSection", "fluxDensity", "turnsPerVolt"}));
  // The record holds 8 here; the writer turns it into the lamination's name.
  EXPECT_EQ(answer.member("core")->member("lamination")->text, "EI-76");
  const JsonValue& high = answer.member("secondaries")->items.at(0);
  EXPECT_EQ(keysOf(high),
            (std::set<std::string>{"volts", "amps", "centreTap", "load", "turns", "wireCurrent",
                                   "noLoadVoltage", "fullLoadVoltage", "regulation",
                                   "capacitorVoltage", "capacitorRating", "capacitorRipple",
                                   "diodeCurrent", "diodeReverseVoltage", "safeToTouch", "fuse",
                                   "shortCircuitCurrent", "wire"}));
  EXPECT_EQ(
      keysOf(*high.member("wire")),
      (std::set<std::string>{"requiredDiameter", "diameter", "strands", "overallDiameter", "awg",
                             "swg", "turnsPerLayer", "layers", "interlayerTape", "meanTurn",
                             "length", "resistance20", "resistanceWarm", "copperMass"}));
  // Every figure as computed: the double's own shortest digits.
  EXPECT_NE(text.find("\"capacitorRipple\":0.15000000000000002"), std::string::npos);
  EXPECT_EQ(high.member("load")->text, "bridge");
  const JsonValue& heater = answer.member("secondaries")->items.at(1);
  // A figure that does not apply keeps its key with a null value, so every secondary has the same
  // keys whatever its load.
  EXPECT_EQ(heater.member("capacitorVoltage")->kind, JsonKind::null);
  // Exact equality holds because the shortest digits of a double read back as that same double.
  EXPECT_EQ(heater.member("volts")->number, 6.3);
  EXPECT_EQ(keysOf(*answer.member("window")),
            (std::set<std::string>{"width", "height", "margin", "use", "copperFill", "build"}));
  EXPECT_EQ(keysOf(*answer.member("losses")),
            (std::set<std::string>{"copper", "iron", "magnetisingCurrent", "noLoadInput",
                                   "inrushPeak", "inrushI2t", "efficiency", "rise",
                                   "windingTemperature", "classLimit"}));
  // Only a dual primary has a fuse for the parallel connection, and this one is single.
  EXPECT_EQ(answer.member("fuses")->member("primaryParallel")->kind, JsonKind::null);
  EXPECT_EQ(keysOf(*answer.member("safety")),
            (std::set<std::string>{"workingVoltage", "band", "creepage", "clearance",
                                   "insulationThinLayers", "insulationSolid", "testVoltage",
                                   "coreCreepage", "coreClearance", "coreTestVoltage"}));
  const JsonValue& materials = *answer.member("materials");
  // An assertion rather than an expectation, since the lines below index up to the third item.
  ASSERT_EQ(materials.items.size(), 3U);
  EXPECT_EQ(keysOf(materials.items[0]), (std::set<std::string>{"kind", "diameter", "metres"}));
  EXPECT_EQ(keysOf(materials.items[1]), (std::set<std::string>{"kind", "name", "pieces"}));
  EXPECT_EQ(materials.items[2].member("amps")->number, 0.4);
  const JsonValue& warnings = *answer.member("warnings");
  ASSERT_EQ(warnings.items.size(), 2U);
  EXPECT_EQ(warnings.items[0].text, "hazardousSecondary");
  EXPECT_EQ(warnings.items[1].text, "mainsPrimary");
}

TEST(DesignPlain, OneColumnAWindingWithFiguresAsPeopleWriteThem) {
  const std::string sheet = designPlain(valveAmplifier());
  EXPECT_EQ(sheet.rfind("HOJA DE BOBINADO\n", 0), 0U);
  EXPECT_NE(lineWith(sheet, "  Bobinado").find("Primario"), std::string::npos);
  const std::string volts = lineWith(sheet, "  Tensión (V)");
  // The blanks on both sides make sure the figure stands alone in its column and is not part of a
  // longer one.
  EXPECT_NE(volts.find("  230  "), std::string::npos) << volts;
  EXPECT_NE(volts.find("  6.3"), std::string::npos) << volts;
  EXPECT_NE(lineWith(sheet, "  Corriente (A)").find(" 0.1 "), std::string::npos);
  EXPECT_NE(lineWith(sheet, "  Rizado del condensador (A)").find(" 0.15"), std::string::npos);
  // The line above has already shown that this line exists; alone, this check would also pass
  // without it.
  EXPECT_EQ(lineWith(sheet, "  Rizado del condensador (A)").find("0.15000"), std::string::npos);
  // The blanks after the label keep out longer labels that begin with the same word, such as the
  // parallel primary's fuse.
  EXPECT_NE(lineWith(sheet, "  Fusible  ").find("T 3.15 A"), std::string::npos);
  EXPECT_NE(sheet.find("[hazardousSecondary] "), std::string::npos);
  // The sentence takes its voltage from the request, so the code in brackets and the filled-in
  // figure are checked together.
  EXPECT_NE(sheet.find("[mainsPrimary] El primario va a 230 V"), std::string::npos);
  EXPECT_NE(sheet.find("SUPUESTOS"), std::string::npos);
  EXPECT_NE(sheet.find("4200 V durante 60 s"), std::string::npos);
}

// Every figure in its own column, however wide: the columns of all lines of
// the windings' table end at the same places.
TEST(DesignPlain, KeepsTheColumnsWhateverTheWidthAndShowsNoNegativeVoltage) {
  // Four disturbances at once: a length of 14 characters, a voltage below zero, a regulation that
  // is absent and a resistance that needs an exponent.
  WindingDesign design = valveAmplifier();
  design.secondaries[0].wire.length = 123456789012.5;
  design.secondaries[0].fullLoadVoltage = -566.28;
  design.secondaries[0].regulation.reset();
  design.secondaries[1].wire.resistanceWarm = 1e300;
  const std::string sheet = designPlain(design);
  const std::string header = shown(lineWith(sheet, "  Bobinado"));
  // Figures are aligned on the right, so a column ends where its heading ends. This is the
  // position just past the heading's last letter, counted in characters and not in bytes.
  const std::size_t firstEnd = header.find("Primario") + std::string("Primario").size();
  const std::size_t secondEnd = header.find("Secundario 1") + std::string("Secundario 1").size();
  for (const char* label :
       {"  Longitud de un hilo (m)", "  Resistencia en caliente", "  Capas", "  Espiras  "}) {
    const std::string line = shown(lineWith(sheet, label));
    // Stops the test before line[secondEnd] could reach past the text. It also shows that
    // something follows the first secondary's column.
    ASSERT_GT(line.size(), secondEnd) << label;
    // A figure in the last place and a blank right after it mean that the column ends exactly
    // here. A figure that pushed the rest of its line to the right would fail one or the other.
    EXPECT_NE(line[firstEnd - 1], ' ') << line;
    EXPECT_EQ(line[firstEnd], ' ') << line;
    EXPECT_NE(line[secondEnd - 1], ' ') << line;
    EXPECT_EQ(line[secondEnd], ' ') << line;
  }
  // The column must grow to hold the figure, not cut it.
  EXPECT_NE(lineWith(sheet, "  Longitud de un hilo (m)").find("123456789012.5"), std::string::npos);
  EXPECT_NE(lineWith(sheet, "  Resistencia en caliente").find("1e+300"), std::string::npos);
  const std::string fullLoad = lineWith(sheet, "  Tensión a plena carga (V)");
  // This looks for the ASCII minus only. The long dash that replaces the voltage is made of the
  // bytes E2 80 94, so the two checks do not disturb each other.
  EXPECT_EQ(fullLoad.find('-'), std::string::npos) << fullLoad;
  EXPECT_NE(fullLoad.find("\xE2\x80\x94"), std::string::npos) << fullLoad;
  EXPECT_NE(lineWith(sheet, "  Regulación (%)").find("\xE2\x80\x94"), std::string::npos);
}

TEST(DesignPlain, SaysWhereItDepartsFromTheScreens) {
  WindingDesign design = valveAmplifier();
  design.request.primary = 120;
  design.request.hz = 60;
  design.secondaryCount = 1;
  design.request.secondaryCount = 1;
  design.screensPrimaryTurns = 1833;
  design.primary.turns = 612;
  // Assigned, not added: the two warnings of the starting record are dropped.
  design.warnings = 1U << static_cast<unsigned>(DesignWarning::screensDiffer);
  const std::string sheet = designPlain(design);
  // The 1833, 612, 120 V and 60 Hz come from the record. The 220 V and 50 Hz are the conditions of
  // the screen's figure and differ from the request on purpose.
  EXPECT_NE(sheet.find("La pantalla da 1833 espiras, calculadas para 220 V a 50 Hz; para 120 V a "
                       "60 Hz esta hoja bobina 612."),
            std::string::npos)
      << sheet;
  EXPECT_NE(sheet.find("[screensDiffer] "), std::string::npos);
}

TEST(DesignCsv, OneValueForEveryColumn) {
  std::string header;
  // The lambda returns the writer as it stands after the last character, which marks how much of
  // the room was used.
  appendWritten(header, kDesignCsvHeaderRoom,
                [](TextWriter out) { return writeDesignCsvHeader(out, ','); });
  std::string values;
  // The point as decimal mark matters here: with a comma, the figures themselves would add to the
  // separators counted below.
  appendWritten(values, kDesignCsvRoom,
                [](TextWriter out) { return writeDesignCsv(out, valveAmplifier(), ',', '.'); });
  std::string refused;
  appendWritten(refused, kRefusedCsvRoom, [](TextWriter out) { return writeRefusedCsv(out, ','); });
  // Counts every comma without regard to quoting, so it equals the number of separators only while
  // no field holds a comma.
  const auto count = [](const std::string& text) {
    return std::count(text.begin(), text.end(), ',');
  };
  // The header's last column, sheetError, is the caller's to fill.
  EXPECT_EQ(count(values), count(header) - 1);
  // A refused row must have as many separators as a full one, or its later columns would slide
  // under the wrong headings.
  EXPECT_EQ(count(refused), count(header) - 1);
  // The row opens with a separator. The core's tongue, 25.4, is left out between the lamination's
  // name and the stack.
  EXPECT_EQ(values.rfind(",EI-76,32,61,", 0), 0U) << values;
  EXPECT_NE(values.find(",hazardousSecondary mainsPrimary"), std::string::npos);
}

// The most each form writes: eight rectified secondaries with centre taps,
// a dual primary, every warning, every material the list holds, every
// figure as long as its form writes it.
WindingDesign longestDesign() {
  WindingDesign design = valveAmplifier();
  // The lowest double: a sign, 17 digits with their point, and the five characters of e+308.
  constexpr double kLongest = -1.7976931348623157e308;  // 24 characters in either form
  design.request.dualPrimary = true;
  design.request.primary = kLongest;
  // The lowest int, -2147483648, takes 11 characters, one more than the highest.
  design.request.hz = std::numeric_limits<int>::min();
  design.request.secondaryCount = kMaxSecondaries;
  design.secondaryCount = kMaxSecondaries;
  design.primary.halves = 2;
  design.primary.turns = std::numeric_limits<int>::min();
  design.primary.fuseMarking.gG = true;
  design.core.pieces = std::numeric_limits<int>::min();
  design.core.tongue = kLongest;
  for (SecondaryFigures& secondary : design.secondaries) {
    // The first pass assigns the element to itself; the later ones copy it as already lengthened.
    // Starting from the rectified winding gives each one the capacitor and diode figures that the
    // heater lacks.
    secondary = design.secondaries[0];
    secondary.asked = {kLongest, kLongest, true, LoadKind::dualRail};
    secondary.turns = std::numeric_limits<int>::min();
    secondary.wire.strands = std::numeric_limits<int>::min();
    secondary.wire.awg = std::numeric_limits<int>::min();
    secondary.fuse = kLongest;
    secondary.fuseMarking.gG = true;
  }
  // Setting it also brings in a line that a single primary's sheet does not have.
  design.fuses.primaryParallel = kLongest;
  design.screensPrimaryTurns = kLongest;
  design.window.use = kLongest;
  design.losses.windingTemperature = kLongest;
  for (MaterialItem& item : design.materials) {
    item = {MaterialKind::wire, kLongest, kLongest, 0, std::numeric_limits<int>::min(),
            kLongest,           kLongest};
  }
  design.materialCount = kMaxMaterials;
  // All bits below the count: with a count of 3, 1000 - 1 = 111 in binary. The count must stay
  // below the width of unsigned for the shift to be defined.
  design.warnings = (1U << kDesignWarningCount) - 1;
  return design;
}

// Each form written into just the room it says it needs: the builds that
// check the room stop the test where a form writes more.
TEST(DesignText, EveryFormKeepsWithinTheRoomItReserves) {
  const WindingDesign design = longestDesign();
  const std::string plain = designPlain(design);
  // These three searches confirm that the optional parts were really written; without them the
  // room would be tried with a shorter text than intended.
  EXPECT_NE(plain.find("[screensDiffer] "), std::string::npos);
  EXPECT_NE(plain.find("Fusible del primario en paralelo"), std::string::npos);
  EXPECT_NE(designJson(design).find("\"manyStrands\""), std::string::npos);
  std::string csv;
  appendWritten(csv, kDesignCsvRoom,
                [&](TextWriter out) { return writeDesignCsv(out, design, ';', ','); });
  // With ';' between columns, the decimal mark may be a comma, and the longest figure must come
  // out whole in that form.
  EXPECT_NE(csv.find(";-1,7976931348623157e+308;"), std::string::npos) << csv;
  // Each warning is written by itself, as its room is for one sentence, and none may come out
  // empty.
  for (int index = 0; index < kDesignWarningCount; ++index) {
    std::string sentence;
    appendWritten(sentence, kWarningSentenceRoom, [&](TextWriter out) {
      return writeWarningSentence(out, design, static_cast<DesignWarning>(index));
    });
    EXPECT_FALSE(sentence.empty());
  }
}

TEST(DesignNumbers, ShortestAndPeopleForms) {
  // The second form rounds to at most two places and drops trailing zeros, so 10 gets no decimals.
  // What rounds to nothing is "0" without a sign, as -0.001 shows, while 1e20 keeps its exponent.
  const struct {
    double value;
    const char* shortest;
    const char* people;  // two places
  } cases[] = {
      {0.1, "0.1", "0.1"},
      {6.3, "6.3", "6.3"},
      {10, "10", "10"},
      {1833, "1833", "1833"},
      {0.15000000000000002, "0.15000000000000002", "0.15"},
      {-566.28, "-566.28", "-566.28"},
      {2.5e-05, "2.5e-05", "0"},
      {1e20, "1e+20", "1e+20"},
      {-0.001, "-0.001", "0"},
      {123456789012.5, "123456789012.5", "123456789012.5"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(shortestDecimal(each.value), each.shortest);
    char text[kDesignNumberRoom];
    const TextWriter end = writePeopleNumber(TextWriter(text, sizeof text), each.value, 2);
    // The string is built from the start and end pointers, so the written text needs no
    // terminating zero.
    EXPECT_EQ(std::string(text, end.position()), each.people);
  }
}

}  // namespace
}  // namespace dalmoret

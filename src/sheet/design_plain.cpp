// SPDX-License-Identifier: MIT
// The plain Spanish sheet of a winding design: the core, one column a
// winding, the window, losses and heat, fuses, safety, materials, the
// warnings (each a sentence with its key), what the builder must also know,
// and the assumptions. Figures as people write them.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "sheet/design_numbers.hpp"
#include "sheet/design_text.hpp"

namespace dalmoret {

namespace {

// Turns a finished WindingDesign into one UTF-8 text, working nothing out but halves, widths and
// one warning's flux figure. designPlain sizes a string with designPlainRoom and has
// writeDesignPlain fill it, section after section. A TextWriter goes into each section by value
// and its advanced copy comes back, so a returned writer that is dropped loses the text's end. The
// room functions and the writers are pairs: a line added to a section must be covered by that
// section's room. The windings go through WindingTable, which holds every cell until the column
// widths are known; the other sections are written straight out.
constexpr std::string_view kDash = "\xE2\x80\x94";  // "—": the figure has no value

// Characters, not bytes, of a UTF-8 text.
constexpr std::size_t shownWidth(std::string_view text) {
  // Counts the bytes that do not continue a character, those whose top two bits are not 10. kDash
  // is E2 80 94: the first counts, the other two do not, so its width is 1 though it takes 3
  // bytes.
  std::size_t width = 0;
  for (const char character : text) {
    width += (static_cast<unsigned char>(character) & 0xC0U) != 0x80U ? 1 : 0;
  }
  return width;
}

// A label of the program's own, its width counted once, as it is compiled.
struct Label {
  // Needed for the table's array of labels, which starts as empty texts of width 0 before rows
  // fill it.
  constexpr Label() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): labels are written as literals
  consteval Label(const char* literal) : text(literal), width(shownWidth(literal)) {}
  // Points at the literal itself, which lives as long as the program, so a Label can be copied
  // into a table without copying its text.
  std::string_view text;
  // In characters, while text.size() is in bytes: "Tensión (V)" has 12 bytes and a width of 11.
  // Padding goes by the width, room by the bytes.
  std::size_t width = 0;
};

// The most a line of a section takes: its label padded (kLabelRoom), its
// figure's texts and up to four figures, its line feed.
constexpr std::size_t kLabelRoom = 64;
// 2 for the margin, 64 for the label, 96 for texts, 4 x 40 for figures and 1 for the line feed:
// 323 bytes. A line with a fifth figure or longer texts needs this raised.
constexpr std::size_t kLineRoom = 2 + kLabelRoom + 96 + 4 * kDesignNumberRoom + 1;
// A section's title with its empty line before it.
constexpr std::size_t kTitleRoom = 80;
// A line of the sheet's notes and assumptions: a sentence and its margin.
constexpr std::size_t kNoteRoom = 8 + kWarningSentenceRoom;

// Short texts and runs of spaces stored in whole blocks of kBlock bytes,
// one store each rather than a call: what a block holds past the text is
// written over by what follows, so each needs kBlock bytes of room beyond
// the text. The table and the lines reserve that much over their widest
// texts.
constexpr std::size_t kBlock = 32;
// Must hold exactly kBlock spaces, since putSpaces copies that many bytes from it whatever count
// it was asked for.
constexpr std::string_view kSpaceBlock = "                                ";
static_assert(kSpaceBlock.size() == kBlock);

// Advances by `count` but writes whole blocks, so up to kBlock - 1 bytes past the new position are
// touched too. For 42 spaces it stores blocks at 0 and 32, 64 bytes in all, and moves on by 42. A
// count of 0 stores nothing.
TextWriter putSpaces(TextWriter out, std::size_t count) {
  // The extra block covers the last store's overhang, which the advance below does not claim.
  char* const start = out.reserve(count + kBlock);
  for (std::size_t done = 0; done < count; done += kBlock) {
    std::memcpy(start + done, kSpaceBlock.data(), kBlock);
  }
  out.advance(count);
  return out;
}

// `text` must be followed by a block's bytes that may be read.
TextWriter putShort(TextWriter out, std::string_view text) {
  // One block would cut a longer text short, so this goes through the ordinary copy of its exact
  // length.
  if (text.size() > kBlock) {
    out.put(text);
    return out;
  }
  char* const start = out.reserve(kBlock);
  // Copies 32 bytes even for a text of 3, which is why the source needs readable bytes after it;
  // the advance then claims the text's own length alone.
  std::memcpy(start, text.data(), kBlock);
  out.advance(text.size());
  return out;
}

// Places for a resistance: four significant digits or so over the decades a
// winding's resistance spans.
int resistancePlaces(double ohms) {
  // The size decides the places before rounding: 0.3517 keeps four, 5.678 three, 47.25 two and
  // 312.4 one. They are the most shown, as writePeopleNumber drops trailing zeros. A NaN fails
  // every comparison and gets 1.
  const double size = std::fabs(ohms);
  if (size < 1) return 4;
  if (size < 10) return 3;
  if (size < 100) return 2;
  return 1;
}

// Hands back the run it was given, so calls can be chained and the caller's named run holds the
// result.
TextRun& optionalNumber(TextRun& run, const std::optional<double>& value, int places) {
  return value ? run.number(*value, places) : run.text(kDash);
}

// A voltage that must be above zero to mean anything: "—" otherwise (a
// warning says why).
TextRun& positiveVolts(TextRun& run, double volts) {
  // The test is on the unrounded figure, so 0.004 V passes it and is shown as "0". Zero, negative
  // values and NaN get the dash.
  return volts > 0 ? run.number(volts, 2) : run.text(kDash);
}

// An index outside kLaminations, below zero or past its end, reads as "auto" and never touches the
// array.
std::string_view laminationName(int lamination) {
  if (lamination < 0 || lamination >= static_cast<int>(kLaminations.size())) return "auto";
  return kLaminations[static_cast<std::size_t>(lamination)].name;
}

// Indexed by the number behind a LoadKind, with no check where it is read: the order must follow
// that enum, and a new kind needs its name here.
constexpr std::array<std::string_view, 4> kLoadNames = {"alterna", "puente", "onda completa",
                                                        "doble rama"};
// Indexed by the number behind a fuse marking's `breaking`, so the order must follow that enum
// too.
constexpr std::array<std::string_view, 3> kBreakingNames = {"L", "E", "H"};

// The figures of the windings as a table: a label column and one column a
// winding, each as wide as its widest cell, however wide that is. The cells
// are written one after the other into the table's cellText, each within
// kCellRoom, and the table then written whole.
class WindingTable {
 public:
  // The four add...Rows functions ask for 30 rows when a secondary is rectified (6 + 12 + 8 + 4)
  // and 25 when none is. That leaves two to spare; a row past the limit is dropped without a sign
  // on the sheet.
  static constexpr int kMostRows = 32;
  // The primary in column 0, then the secondaries. This is also the distance between rows in
  // `cells`, whatever number of columns is in use.
  static constexpr int kMostColumns = 1 + kMaxSecondaries;
  // In bytes. A double primary's voltage is among the longest cells: two figures of 40, " (2 x "
  // and ")" come to 87.
  static constexpr std::size_t kCellRoom = 96;

  // The most the table of `windings` columns takes.
  static constexpr std::size_t roomOf(int windings) {
    // Each row has 3 bytes for margin and line feed, its label, and for each winding 2 spaces, up
    // to a cell's room of padding and a cell's room of text. Two windings give 32 x (67 + 2 x 194)
    // = 14560 bytes. It counts kMostRows whatever number is filled, so it needs no change when
    // rows come or go below that limit.
    return static_cast<std::size_t>(kMostRows) *
           (3 + kLabelRoom + static_cast<std::size_t>(windings) * (2 + 2 * kCellRoom));
  }

  // `windings` counts the primary and must not exceed kMostColumns: with more, index() would run
  // into the next row's cells.
  explicit WindingTable(int windings) : columns(windings) {}

  // Starts a row that later keep() and put() calls fill. A column that gets no cell stays blank,
  // as the primary's does under "Carga".
  void row(Label label) {
    // Once full, the table stays so: `rows` no longer moves, and keep() drops what follows instead
    // of writing it over the last good row.
    if (rows == kMostRows) {
      full = true;
      return;
    }
    labels[static_cast<std::size_t>(rows)] = label;
    // The cells have no initial value, and write() reads every column of a started row, so they
    // are set to length and width 0 here.
    for (int column = 0; column < columns; ++column) cells[index(rows, column)] = Cell{};
    ++rows;
  }
  // The next cell's room, for a run that keep() then puts in `column` of the
  // last row.
  TextRun cell() { return TextRun(TextWriter(cellText.data() + used, kCellRoom)); }
  // Closes the cell opened by cell(), which hands out the same place until keep() moves `used` on.
  // One cell must therefore be kept before the next is opened, or the second is written over the
  // first. The run must come from this table's last cell().
  void keep(int column, const TextRun& run) {
    char* const start = cellText.data() + used;
    // The length is how far the run got from the cell's start, in bytes. No count is kept while it
    // is written.
    const auto length = static_cast<std::size_t>(run.end().position() - start);
    // Returning before `used` moves lets the next cell reuse this place, so dropped cells take no
    // room.
    if (rows == 0 || full) return;
    Cell& kept = cells[index(rows - 1, column)];
    kept.begin = static_cast<std::uint16_t>(used);
    kept.length = static_cast<std::uint16_t>(length);
    // Measured once here and kept, as write() needs it both to find the widest cell and to pad.
    kept.width = static_cast<std::uint16_t>(shownWidth(std::string_view(start, length)));
    used += length;
  }
  void put(int column, std::string_view text) { keep(column, cell().text(text)); }

  // Reads all rows before writing the first, since the widest label or cell may stand in the last
  // one.
  TextWriter write(TextWriter out) const {
    std::size_t labelWidth = 0;
    for (int each = 0; each < rows; ++each) {
      labelWidth = std::max(labelWidth, labels[static_cast<std::size_t>(each)].width);
    }
    std::array<std::size_t, kMostColumns> widths{};
    for (int each = 0; each < rows; ++each) {
      for (int column = 0; column < columns; ++column) {
        widths[static_cast<std::size_t>(column)] =
            std::max(widths[static_cast<std::size_t>(column)],
                     std::size_t{cells[index(each, column)].width});
      }
    }
    for (int each = 0; each < rows; ++each) {
      const Label& label = labels[static_cast<std::size_t>(each)];
      out.put("  ");
      out.put(label.text);
      // labelWidth is the largest of these widths, so the difference cannot fall below zero and
      // wrap round. The columns below rest on the same rule.
      out = putSpaces(out, labelWidth - label.width);
      for (int column = 0; column < columns; ++column) {
        const Cell& cell = cells[index(each, column)];
        // Figures stand to the right of their column, two spaces apart at least.
        out = putSpaces(out, 2 + widths[static_cast<std::size_t>(column)] - cell.width);
        // The source may be read a block on from any cell because cellText is one block longer
        // than its cells can fill.
        out = putShort(out, std::string_view(cellText.data() + cell.begin, cell.length));
      }
      out.put('\n');
    }
    return out;
  }

 private:
  // Left uninitialised until its row is started.
  struct Cell {
    // 16 bits must hold every offset into cellText. A column takes 32 x 96 = 3072 bytes, so up to
    // 21 columns fit; beyond that these fields must grow.
    std::uint16_t begin;  // in `cellText`
    std::uint16_t length;
    // In characters, as opposed to `length`, which is in bytes.
    std::uint16_t width;
  };
  static std::size_t index(int row, int column) {
    // Steps by kMostColumns and not by `columns`, so a cell's place does not depend on how many
    // windings there are.
    return static_cast<std::size_t>(row * kMostColumns + column);
  }

  int columns;
  int rows = 0;
  bool full = false;  // a row past kMostRows was asked for; its cells are left out
  // The bytes of cellText taken so far. Cells are packed by their true length, so this grows by
  // less than kCellRoom for a short cell.
  std::size_t used = 0;
  std::array<Label, kMostRows> labels{};
  std::array<Cell, static_cast<std::size_t>(kMostRows) * kMostColumns> cells;
  // Default-initialised: only what the cells wrote is read as text (putShort
  // copies a block, hence the one block more).
  std::array<char, static_cast<std::size_t>(kMostRows) * kMostColumns * kCellRoom + kBlock>
      cellText;
};

// A line of a section: its label padded to a common width, then a run for
// its figure, which endLine() ends.
TextRun line(TextWriter out, Label label) {
  // "Pila", 4 wide, gets 38 spaces, so figures begin 44 characters into the line. lineOf uses the
  // same width, and both must change together or the materials no longer line up with the other
  // sections. A label of 42 or more still gets one space.
  constexpr std::size_t kLabelWidth = 42;
  out.put("  ");
  out.put(label.text);
  return TextRun(putSpaces(out, label.width < kLabelWidth ? kLabelWidth - label.width : 1));
}

// The same for a label put together by `writeLabel` (TextRun& -> TextRun&).
template <typename WriteLabel>
TextRun lineOf(TextWriter out, WriteLabel writeLabel) {
  constexpr std::size_t kLabelWidth = 42;
  out.put("  ");
  // Taken before the label is written, because its width can be measured only afterwards, from the
  // bytes between here and the new position.
  char* const start = out.position();
  TextRun label(out);
  // The run works on its own copy of the writer, so its end must be brought back before the spaces
  // are put after it.
  out = writeLabel(label).end();
  const std::size_t width =
      shownWidth(std::string_view(start, static_cast<std::size_t>(out.position() - start)));
  return TextRun(putSpaces(out, width < kLabelWidth ? kLabelWidth - width : 1));
}

// The empty line comes before the title, so sections stay apart without each of them ending in
// one. The two line feeds and the text's bytes must fit kTitleRoom.
TextWriter title(TextWriter out, std::string_view text) {
  out.put('\n');
  out.put(text);
  out.put('\n');
  return out;
}

// 0.315 gives "T 0.315 A". No value means that no fuse was chosen, which is said in words and not
// by a dash; the builder's notes explain those words.
TextRun& fuse(TextRun& run, const std::optional<double>& amps) {
  return amps ? run.text("T ").number(*amps, 4).text(" A") : run.text("a elegir a mano");
}

// Shows one of three forms: a dash where there is no fuse to mark, the gG type with its amperes,
// or the breaking letter with the marked voltage, as in "L 250 V". The amperes decide first, so
// the mark of a missing fuse is not read.
TextRun& marking(TextRun& run, const std::optional<double>& amps, const FuseMarking& marked) {
  if (!amps) return run.text(kDash);
  if (marked.gG) return run.text("gG (IEC 60269) de ").number(*amps, 4).text(" A");
  return run.text(kBreakingNames[static_cast<std::size_t>(marked.breaking)])
      .text(" ")
      .whole(marked.markedVolts)
      .text(" V");
}

// The request line: the mains, then each secondary as asked.
constexpr std::size_t kMainsRoom = 96 + 3 * kDesignNumberRoom;
// Per secondary: its fixed words, its separator and the load's name in 48 bytes, and two figures,
// volts and amperes.
constexpr std::size_t kAskedRoom = 48 + 2 * kDesignNumberRoom;

// For two secondaries: 216 for the mains, 2 x 128 for what was asked and 2 for the closing text,
// 474 bytes.
std::size_t requestLineRoom(const WindingDesign& design) {
  return kMainsRoom + static_cast<std::size_t>(design.secondaryCount) * kAskedRoom + 2;
}

// For 230 V at 50 Hz and one centre-tapped secondary of 12 V and 1.5 A it begins "Red 230 V, 50
// Hz; 2 x 12 V 1.5 A ", then the load's name. The line feed is part of the last text, so this ends
// with end() and not endLine().
TextWriter writeRequestLine(TextWriter out, const WindingDesign& design) {
  const WindingRequest& request = design.request;
  TextRun run(out);
  run.text("Red ").number(request.primary, 2).text(" V, ").whole(request.hz).text(" Hz");
  if (request.dualPrimary) {
    run.text("; primario doble de 2 x ").number(request.primary / 2, 2).text(" V");
  }
  run.text("; ");
  for (int index = 0; index < design.secondaryCount; ++index) {
    const SecondaryRequest& asked = design.secondaries[static_cast<std::size_t>(index)].asked;
    // The comma goes before each secondary but the first, so the list needs no trimming at its
    // end.
    if (index > 0) run.text(", ");
    if (asked.centreTap) run.text("2 x ");
    run.number(asked.volts, 3).text(" V ").number(asked.amps, 3).text(" A ");
    run.text(kLoadNames[static_cast<std::size_t>(asked.load)]);
  }
  return run.text(".\n").end();
}

// The seven are exactly the lines writeCore puts out; an eighth needs the count raised.
constexpr std::size_t kCoreRoom = kTitleRoom + 7 * kLineRoom;

TextWriter writeCore(TextWriter out, const WindingDesign& design) {
  const CoreFigures& core = design.core;
  out = title(out, "NÚCLEO");
  out = line(out, "Chapa E-I")
            .text(laminationName(core.lamination))
            .text(", lengüeta ")
            .number(core.tongue, 1)
            .text(" mm")
            .endLine();
  out = line(out, "Pila").number(core.stack, 1).text(" mm").endLine();
  // One count stands for both shapes: `pieces` is the number of E and, again, the number of I.
  out =
      line(out, "Chapas").whole(core.pieces).text(" E y ").whole(core.pieces).text(" I").endLine();
  out = line(out, "Hierro").number(core.ironMass, 3).text(" kg").endLine();
  out = line(out, "Sección")
            .number(core.section, 2)
            .text(" cm² (necesaria ")
            .number(core.requiredSection, 2)
            .text(" cm²)")
            .endLine();
  out = line(out, "Inducción").number(core.fluxDensity, 3).text(" T").endLine();
  return line(out, "Espiras por voltio").number(core.turnsPerVolt, 3).endLine();
}

// The windings' table, a step for each group of rows: what each winding is
// and carries; its wire and how it is wound; its copper; what a secondary
// gives, and its rectifier where it has one; its fuse.
struct WindingColumns {
  // A reference, so the design must outlive this struct; writeWindings makes it and lets it go
  // within one call.
  const WindingDesign& design;
  int windings;

  // Column 1 is secondaries[0]. Column 0 must not be asked for: it would turn -1 into a huge
  // index. That is why loops over secondary figures start at 1, while those over wire() may start
  // at 0.
  const SecondaryFigures& secondary(int column) const {
    return design.secondaries[static_cast<std::size_t>(column - 1)];
  }
  const WireFigures& wire(int column) const {
    return column == 0 ? design.primary.wire : secondary(column).wire;
  }
};

// Each function of this group must start a row before filling it, as cells go to the last row
// started.
void addWindingRows(WindingTable& table, const WindingColumns& at) {
  const WindingDesign& design = at.design;
  const WindingRequest& request = design.request;
  table.row("Bobinado");
  table.put(0, "Primario");
  for (int column = 1; column < at.windings; ++column) {
    table.keep(column, table.cell().text("Secundario ").whole(column));
  }
  table.row("Tensión (V)");
  TextRun mains = table.cell();
  mains.number(request.primary, 2);
  if (request.dualPrimary) mains.text(" (2 x ").number(request.primary / 2, 2).text(")");
  table.keep(0, mains);
  for (int column = 1; column < at.windings; ++column) {
    TextRun volts = table.cell();
    // The volts are those of one half and the prefix says there are two, while the turns further
    // down are given for the whole winding with the half in brackets.
    if (at.secondary(column).asked.centreTap) volts.text("2 x ");
    table.keep(column, volts.number(at.secondary(column).asked.volts, 3));
  }
  table.row("Carga");
  for (int column = 1; column < at.windings; ++column) {
    table.put(column, kLoadNames[static_cast<std::size_t>(at.secondary(column).asked.load)]);
  }
  table.row("Corriente (A)");
  table.keep(0, table.cell().number(design.primary.current, 3));
  for (int column = 1; column < at.windings; ++column) {
    table.keep(column, table.cell().number(at.secondary(column).asked.amps, 3));
  }
  table.row("Espiras");
  TextRun primaryTurns = table.cell();
  primaryTurns.whole(design.primary.turns);
  // 840 turns in two halves read "840 (2 x 420)". The total stays in front, so a winding without
  // halves shows the same figure in the same place.
  if (design.primary.halves == 2) {
    primaryTurns.text(" (2 x ").whole(design.primary.turns / 2).text(")");
  }
  table.keep(0, primaryTurns);
  for (int column = 1; column < at.windings; ++column) {
    TextRun turns = table.cell();
    turns.whole(at.secondary(column).turns);
    if (at.secondary(column).asked.centreTap) {
      turns.text(" (2 x ").whole(at.secondary(column).turns / 2).text(")");
    }
    table.keep(column, turns);
  }
  // The current in the wire is kept apart from the amperes asked for in the row above the turns.
  // The primary's cell is left blank.
  table.row("Corriente en el hilo (A)");
  for (int column = 1; column < at.windings; ++column) {
    table.keep(column, table.cell().number(at.secondary(column).wireCurrent, 3));
  }
}

// A row of one figure of each winding's wire, with `places` decimals.
void addWireRow(WindingTable& table, const WindingColumns& at, Label label,
                double WireFigures::*figure, int places) {
  // The member pointer picks the figure, so one loop serves every row made of a double. Rows of
  // whole numbers, or whose decimals vary by winding, are written out by hand in addWireRows.
  table.row(label);
  for (int column = 0; column < at.windings; ++column) {
    table.keep(column, table.cell().number(at.wire(column).*figure, places));
  }
}

// Writes into the run it is given and returns it, so the two gauges and the slash between them
// build up in one cell, as in "24 / —".
TextRun& gauge(TextRun& run, const std::optional<int>& number) {
  return number ? run.whole(*number) : run.text(kDash);
}

void addWireRows(WindingTable& table, const WindingColumns& at) {
  addWireRow(table, at, "Diámetro necesario (mm)", &WireFigures::requiredDiameter, 3);
  table.row("Hilo esmaltado (mm)");
  for (int column = 0; column < at.windings; ++column) {
    TextRun size = table.cell();
    // The count appears only for wires wound in parallel: "2 x 0.8" is two strands of 0.8 mm, and
    // a single one reads "0.8".
    if (at.wire(column).strands > 1) size.whole(at.wire(column).strands).text(" x ");
    table.keep(column, size.number(at.wire(column).diameter, 3));
  }
  addWireRow(table, at, "Diámetro con esmalte (mm)", &WireFigures::overallDiameter, 3);
  table.row("AWG / SWG");
  for (int column = 0; column < at.windings; ++column) {
    TextRun gauges = table.cell();
    gauge(gauges, at.wire(column).awg).text(" / ");
    table.keep(column, gauge(gauges, at.wire(column).swg));
  }
  table.row("Espiras por capa");
  for (int column = 0; column < at.windings; ++column) {
    table.keep(column, table.cell().whole(at.wire(column).turnsPerLayer));
  }
  table.row("Capas");
  for (int column = 0; column < at.windings; ++column) {
    table.keep(column, table.cell().whole(at.wire(column).layers));
  }
  addWireRow(table, at, "Cinta entre capas (mm)", &WireFigures::interlayerTape, 2);
  addWireRow(table, at, "Espira media (mm)", &WireFigures::meanTurn, 1);
  addWireRow(table, at, "Longitud de un hilo (m)", &WireFigures::length, 2);
  table.row("Resistencia a 20 °C (Ω)");
  for (int column = 0; column < at.windings; ++column) {
    const double ohms = at.wire(column).resistance20;
    // The decimals are chosen cell by cell, so a primary may show two and a low-voltage secondary
    // four in the same row. Cells line up by their right edge, not by the decimal point.
    table.keep(column, table.cell().number(ohms, resistancePlaces(ohms)));
  }
  table.row("Resistencia en caliente (Ω)");
  for (int column = 0; column < at.windings; ++column) {
    const double ohms = at.wire(column).resistanceWarm;
    table.keep(column, table.cell().number(ohms, resistancePlaces(ohms)));
  }
  addWireRow(table, at, "Cobre (g)", &WireFigures::copperMass, 1);
}

// A row of one optional figure of each rectified secondary.
void addRectifierRow(WindingTable& table, const WindingColumns& at, Label label,
                     std::optional<double> SecondaryFigures::*figure, int places) {
  table.row(label);
  for (int column = 1; column < at.windings; ++column) {
    // A secondary with no rectifier leaves a blank, while a rectified one whose figure is empty
    // gets a dash: the two mean different things to the reader.
    if (at.secondary(column).asked.load == LoadKind::ac) continue;
    TextRun run = table.cell();
    table.keep(column, optionalNumber(run, at.secondary(column).*figure, places));
  }
}

void addOutputRows(WindingTable& table, const WindingColumns& at) {
  table.row("Tensión en vacío (V)");
  for (int column = 1; column < at.windings; ++column) {
    table.keep(column, table.cell().number(at.secondary(column).noLoadVoltage, 2));
  }
  table.row("Tensión a plena carga (V)");
  for (int column = 1; column < at.windings; ++column) {
    // A named run is needed because positiveVolts, like optionalNumber and fuse, takes a reference
    // that can be written to, which a temporary cannot give.
    TextRun run = table.cell();
    table.keep(column, positiveVolts(run, at.secondary(column).fullLoadVoltage));
  }
  table.row("Regulación (%)");
  for (int column = 1; column < at.windings; ++column) {
    TextRun run = table.cell();
    table.keep(column, optionalNumber(run, at.secondary(column).regulation, 1));
  }
  bool rectified = false;
  for (int column = 1; column < at.windings; ++column) {
    rectified = rectified || at.secondary(column).asked.load != LoadKind::ac;
  }
  // With no rectifier at all the five rows below would be empty, so they are left out and the
  // table is that much shorter.
  if (!rectified) return;
  addRectifierRow(table, at, "Condensador en vacío (V)", &SecondaryFigures::capacitorVoltage, 2);
  addRectifierRow(table, at, "Condensador a comprar (V)", &SecondaryFigures::capacitorRating, 0);
  addRectifierRow(table, at, "Rizado del condensador (A)", &SecondaryFigures::capacitorRipple, 3);
  addRectifierRow(table, at, "Corriente de diodo (A)", &SecondaryFigures::diodeCurrent, 3);
  addRectifierRow(table, at, "Tensión inversa de diodo (V)", &SecondaryFigures::diodeReverseVoltage,
                  1);
}

// Closes the table with how each winding is protected. The touch and short-circuit rows leave the
// primary blank; the two fuse rows fill it.
void addFuseRows(WindingTable& table, const WindingColumns& at) {
  const WindingDesign& design = at.design;
  table.row("Al tacto");
  for (int column = 1; column < at.windings; ++column) {
    table.put(column, at.secondary(column).safeToTouch ? "seguro" : "peligroso");
  }
  table.row("Fusible");
  TextRun primaryFuse = table.cell();
  table.keep(0, fuse(primaryFuse, design.fuses.primary));
  for (int column = 1; column < at.windings; ++column) {
    const SecondaryFigures& secondary = at.secondary(column);
    const LoadKind load = secondary.asked.load;
    TextRun run = table.cell();
    // These two loads show a pair of fuses, "2 x T 1.6 A". The test for a fuse comes first because
    // "2 x" before "a elegir a mano" would make no sense.
    if (secondary.fuse && (load == LoadKind::fullWave || load == LoadKind::dualRail)) {
      run.text("2 x ");
    }
    table.keep(column, fuse(run, secondary.fuse));
  }
  table.row("Marcado del fusible");
  TextRun primaryMarking = table.cell();
  table.keep(0, marking(primaryMarking, design.fuses.primary, design.primary.fuseMarking));
  for (int column = 1; column < at.windings; ++column) {
    TextRun run = table.cell();
    table.keep(column, marking(run, at.secondary(column).fuse, at.secondary(column).fuseMarking));
  }
  table.row("Corriente de cortocircuito (A)");
  for (int column = 1; column < at.windings; ++column) {
    table.keep(column, table.cell().number(at.secondary(column).shortCircuitCurrent, 1));
  }
}

// The last line's room is for the parallel primary fuse, counted whether it is written or not. The
// number of columns must be the one writeWindings gives its table.
std::size_t windingsRoom(const WindingDesign& design) {
  return kTitleRoom + WindingTable::roomOf(1 + design.secondaryCount) + kLineRoom;
}

// The order of the four calls is the order of the rows on the sheet. Nothing reaches `out` until
// the last has returned, since a late row can still widen a column.
TextWriter writeWindings(TextWriter out, const WindingDesign& design) {
  out = title(out, "BOBINADOS (del carrete hacia fuera)");
  const WindingColumns columns{design, 1 + design.secondaryCount};
  WindingTable table(columns.windings);
  addWindingRows(table, columns);
  addWireRows(table, columns);
  addOutputRows(table, columns);
  addFuseRows(table, columns);
  out = table.write(out);
  // The line below the table is for a primary whose halves can be joined in parallel, at half the
  // voltage: 230 V reads "(a 115 V)". Without that fuse the section ends with the table.
  if (!design.fuses.primaryParallel) return out;
  TextRun run = line(out, "Fusible del primario en paralelo");
  return fuse(run, design.fuses.primaryParallel)
      .text(" (a ")
      .number(design.request.primary / 2, 2)
      .text(" V)")
      .endLine();
}

constexpr std::size_t kWindowRoom = kTitleRoom + 6 * kLineRoom;

// The bobbin's line depends on the insulation asked for: a split one is described by the wall
// between its sections, one with a single section by the margin at each side. The other of the two
// figures is not shown.
TextWriter writeWindow(TextWriter out, const WindingDesign& design) {
  const WindowFigures& window = design.window;
  out = title(out, "VENTANA");
  out = line(out, "Ventana")
            .number(window.width, 2)
            .text(" x ")
            .number(window.height, 2)
            .text(" mm")
            .endLine();
  if (design.request.insulation == Insulation::splitBobbin) {
    out = line(out, "Carrete")
              .text("de dos secciones, tabique de ")
              .number(window.wall, 2)
              .text(" mm")
              .endLine();
  } else {
    out = line(out, "Carrete")
              .text("de una sección, margen de ")
              .number(window.margin, 2)
              .text(" mm a cada lado")
              .endLine();
  }
  out = line(out, "Altura bobinada (la sección más llena)")
            .number(window.build, 2)
            .text(" mm")
            .endLine();
  out = line(out, "Uso de la ventana").number(window.use, 1).text(" %").endLine();
  return line(out, "Relleno de cobre").number(window.copperFill, 1).text(" %").endLine();
}

constexpr std::size_t kLossesRoom = kTitleRoom + 9 * kLineRoom;

TextWriter writeLosses(TextWriter out, const WindingDesign& design) {
  const LossFigures& losses = design.losses;
  out = title(out, "PÉRDIDAS Y CALOR");
  out = line(out, "Pérdidas en el cobre").number(losses.copper, 2).text(" W").endLine();
  out = line(out, "Pérdidas en el hierro").number(losses.iron, 2).text(" W").endLine();
  out =
      line(out, "Corriente magnetizante").number(losses.magnetisingCurrent, 4).text(" A").endLine();
  out = line(out, "Potencia en vacío").number(losses.noLoadInput, 2).text(" VA").endLine();
  out = line(out, "Pico de conexión (en frío)").number(losses.inrushPeak, 1).text(" A").endLine();
  out = line(out, "I²t de la conexión").number(losses.inrushI2t, 2).text(" A²s").endLine();
  // Named so that the percent sign can be added only when there is a figure; without one the line
  // holds the dash alone.
  TextRun efficiency = line(out, "Rendimiento");
  optionalNumber(efficiency, losses.efficiency, 1);
  if (losses.efficiency) efficiency.text(" %");
  out = efficiency.endLine();
  out = line(out, "Calentamiento").number(losses.rise, 1).text(" K").endLine();
  return line(out, "Temperatura del bobinado")
      .number(losses.windingTemperature, 1)
      .text(" °C (límite de la clase ")
      .text(kThermalClassNames[static_cast<std::size_t>(design.request.thermalClass)])
      .text(": ")
      .number(losses.classLimit, 0)
      .text(" °C)")
      .endLine();
}

constexpr std::size_t kSafetyRoom = kTitleRoom + 9 * kLineRoom;

TextWriter writeSafety(TextWriter out, const WindingDesign& design) {
  const SafetyFigures& safety = design.safety;
  out = title(out, "SEGURIDAD (aislamiento reforzado entre primario y secundarios)");
  out = line(out, "Tensión de trabajo")
            .number(safety.workingVoltage, 1)
            .text(" V (banda de ")
            .number(safety.band, 0)
            .text(" V)")
            .endLine();
  out = line(out, "Línea de fuga").number(safety.creepage, 2).text(" mm").endLine();
  out = line(out, "Distancia en el aire").number(safety.clearance, 2).text(" mm").endLine();
  out = line(out, "Aislamiento en capas finas")
            .number(safety.insulationThinLayers, 2)
            .text(" mm")
            .endLine();
  out = line(out, "Aislamiento macizo").number(safety.insulationSolid, 2).text(" mm").endLine();
  out = line(out, "Tensión de ensayo").number(safety.testVoltage, 0).text(" V eficaces").endLine();
  out = line(out, "Primario al núcleo: línea de fuga")
            .number(safety.coreCreepage, 2)
            .text(" mm")
            .endLine();
  out = line(out, "Primario al núcleo: distancia en el aire")
            .number(safety.coreClearance, 2)
            .text(" mm")
            .endLine();
  return line(out, "Primario al núcleo: tensión de ensayo")
      .number(safety.coreTestVoltage, 0)
      .text(" V eficaces")
      .endLine();
}

// One line for each item, which holds as long as every case in writeMaterials writes a single
// line.
std::size_t materialsRoom(const WindingDesign& design) {
  return kTitleRoom + static_cast<std::size_t>(design.materialCount) * kLineRoom;
}

TextWriter writeMaterials(TextWriter out, const WindingDesign& design) {
  out = title(out, "MATERIALES (con un 10 % de más)");
  for (int index = 0; index < design.materialCount; ++index) {
    const MaterialItem& item = design.materials[static_cast<std::size_t>(index)];
    // There is no default: an item of a kind without a case here adds nothing to the list. The
    // fields read depend on the kind, such as metres for wire and tape or amps for a fuse.
    switch (item.kind) {
      case MaterialKind::wire:
        // Wire, laminations and bobbins carry a figure or a name in their label, so the width must
        // be measured as it is written; the other two have fixed labels and use line().
        out = lineOf(out,
                     [&](TextRun& label) -> TextRun& {
                       return label.text("Hilo esmaltado de ").number(item.diameter, 3).text(" mm");
                     })
                  .number(item.metres, 1)
                  .text(" m")
                  .endLine();
        break;
      case MaterialKind::lamination:
        out = lineOf(out,
                     [&](TextRun& label) -> TextRun& {
                       return label.text("Chapas ").text(laminationName(item.lamination));
                     })
                  .whole(item.pieces)
                  .text(" E y ")
                  .whole(item.pieces)
                  .text(" I")
                  .endLine();
        break;
      case MaterialKind::bobbin:
        out = lineOf(out,
                     [&](TextRun& label) -> TextRun& {
                       return label.text("Carrete ").text(laminationName(item.lamination));
                     })
                  .text("para una pila de ")
                  .number(item.stack, 1)
                  .text(" mm")
                  .endLine();
        break;
      case MaterialKind::tape:
        out = line(out, "Cinta aislante de 0.05 mm").number(item.metres, 1).text(" m").endLine();
        break;
      case MaterialKind::fuse:
        out = line(out, "Fusible retardado").number(item.amps, 4).text(" A").endLine();
        break;
    }
  }
  return out;
}

std::size_t warningsRoom(const WindingDesign& design) {
  // Six of the 32 bytes go to the brackets, spaces and line feed, which leaves 26 for the longest
  // key.
  constexpr std::size_t kKeyRoom = 32;  // "  [key] " and the line feed
  // `warnings` is a set of bits, one per warning, so the number of ones is the number of lines to
  // come.
  const auto warnings = static_cast<std::size_t>(std::popcount(design.warnings));
  return kTitleRoom + warnings * (kKeyRoom + kWarningSentenceRoom);
}

TextWriter writeWarnings(TextWriter out, const WindingDesign& design) {
  // With nothing to warn of even the title is left out, so the sheet goes straight from the
  // materials to the builder's notes.
  if (design.warnings == 0) return out;
  out = title(out, "AVISOS");
  // Goes through the enum's numbers, so warnings come out in that order, and the same number picks
  // the key from kWarningKeys.
  for (int index = 0; index < kDesignWarningCount; ++index) {
    const auto warning = static_cast<DesignWarning>(index);
    if (!design.has(warning)) continue;
    out.put("  [");
    out.put(kWarningKeys[static_cast<std::size_t>(index)]);
    out.put("] ");
    out = writeWarningSentence(out, design, warning);
    out.put('\n');
  }
  return out;
}

TextWriter note(TextWriter out, std::string_view text) {
  out.put("  - ");
  out.put(text);
  out.put('\n');
  return out;
}

// A note put together as a run, which endNote() ends.
TextRun startNote(TextWriter out) {
  out.put("  - ");
  return TextRun(out);
}

// At most 12 notes are written: the fixed ones, one of the two on insulation, and the four that
// depend on the design. The rest is to spare, and each note must fit kNoteRoom with its margin.
constexpr std::size_t kBuilderNotesRoom = kTitleRoom + 14 * kNoteRoom;

TextWriter writeBuilderNotes(TextWriter out, const WindingDesign& design) {
  const WindingRequest& request = design.request;
  out = title(out, "AL BOBINAR Y ANTES DE ENCHUFAR");
  out = note(out,
             "Marque el principio (S) y el final (F) de cada bobinado: S1/F1 el primario, "
             "S2/F2 el secundario 1, y así los demás, en el orden de bobinado.");
  if (request.dualPrimary) {
    out = startNote(out)
              .text("Primario doble: en serie (")
              .number(request.primary, 2)
              .text(" V) una F1 con S2; en paralelo (")
              .number(request.primary / 2, 2)
              .text(
                  " V) S1 con S2 y F1 con F2. Un par en paralelo mal fasado es un "
                  "cortocircuito.")
              .endLine();
  }
  // One centre tap among the secondaries is enough for the note, which is given once however many
  // there are.
  bool centreTap = false;
  for (int index = 0; index < design.secondaryCount; ++index) {
    centreTap = centreTap || design.secondaries[static_cast<std::size_t>(index)].asked.centreTap;
  }
  if (centreTap) {
    out = note(out,
               "Toma central: una la F de la primera mitad con la S de la segunda; esa unión "
               "es la toma.");
  }
  out = startNote(out)
            .text("Apile las chapas E e I alternadas, de una en una (")
            .whole(design.core.pieces)
            .text(" de cada).")
            .endLine();
  // The two kinds of bobbin keep primary and secondaries apart in different ways, so exactly one
  // of these notes appears: creepage across the wall, or solid insulation over crossing leads.
  if (request.insulation == Insulation::splitBobbin) {
    out = startNote(out)
              .text("El tabique del carrete debe dar ")
              .number(design.safety.creepage, 2)
              .text(" mm de línea de fuga entre las dos secciones.")
              .endLine();
  } else {
    out = startNote(out)
              .text("Todo terminal que cruce el bobinado del otro lado va enfundado con ")
              .number(design.safety.insulationSolid, 2)
              .text(" mm de aislamiento macizo.")
              .endLine();
  }
  out = startNote(out)
            .text("Las alas del carrete deben dar ")
            .number(design.safety.coreCreepage, 2)
            .text(" mm de línea de fuga y ")
            .number(design.safety.coreClearance, 2)
            .text(" mm en el aire del primario al núcleo; el núcleo va a tierra.")
            .endLine();
  out = startNote(out)
            .text("Carrete y cintas de material del grupo ")
            .text(kMaterialGroupNames[static_cast<std::size_t>(request.materialGroup)])
            .text(" y de clase térmica ")
            .text(kThermalClassNames[static_cast<std::size_t>(request.thermalClass)])
            .text(" o superior.")
            .endLine();
  out = startNote(out)
            .text("Antes del primer uso: ")
            .number(design.safety.testVoltage, 0)
            .text(" V durante 60 s entre el primario y los secundarios con el núcleo, y ")
            .number(design.safety.coreTestVoltage, 0)
            .text(" V entre el primario y el núcleo.")
            .endLine();
  out = note(out,
             "El fusible del primario es retardado y protege contra el cortocircuito; el "
             "transformador no aguanta un cortocircuito por sí mismo.");
  out = startNote(out)
            .text("La conexión en frío puede pedir ")
            .number(design.losses.inrushPeak, 1)
            .text(" A de pico (")
            .number(design.losses.inrushI2t, 2)
            .text(
                " A²s en medio ciclo): el I²t de fusión del fusible del primario debe "
                "superarlo; si la tabla del fabricante dice que no, ponga un NTC o el valor "
                "siguiente.")
            .endLine();
  // Gathers whether the two notes at the end are needed: one for fuses left to be chosen by hand,
  // one for gG fuses. Both explain words the table uses, so their tests must go with what fuse()
  // and marking() print.
  bool byHand = !design.fuses.primary;
  bool gG = design.primary.fuseMarking.gG;
  for (int index = 0; index < design.secondaryCount; ++index) {
    const SecondaryFigures& secondary = design.secondaries[static_cast<std::size_t>(index)];
    byHand = byHand || !secondary.fuse;
    // A secondary's mark counts only where it has a fuse, as marking() shows a dash without one
    // and the note would then point at nothing.
    gG = gG || (secondary.fuse && secondary.fuseMarking.gG);
  }
  if (byHand) {
    out = note(out,
               "Donde dice «a elegir a mano», ningún fusible de la serie protege bien: elija la "
               "protección a mano.");
  }
  if (gG) {
    out = note(out,
               "Donde dice gG, ponga un fusible IEC 60269 gG de ese valor en vez del de IEC "
               "60127.");
  }
  return out;
}

constexpr std::size_t kAssumptionsRoom = kTitleRoom + 6 * kNoteRoom;

TextWriter writeAssumptions(TextWriter out, const WindingDesign& design) {
  const WindingRequest& request = design.request;
  out = title(out, "SUPUESTOS");
  // The lamination's thickness and grade and the stacking figure are fixed words here, not read
  // from the design: if the calculation changes them, this text must be changed too. The flux
  // density and current density come from the request.
  out = TextRun(out)
            .text("  Chapa E-I sin recortes de 0.5 mm (M800-50A), apilado 0.95; ")
            .text("hilo esmaltado de grado 1; inducción de diseño ")
            .number(request.flux, 3)
            .text(" T; ")
            .number(request.currentDensity, 2)
            .text(" A/mm²;")
            .endLine();
  out = TextRun(out)
            .text("  ambiente de ")
            .number(request.ambient, 1)
            .text(" °C; aislamiento reforzado, contaminación 2, categoría II;")
            .endLine();
  out.put("  cifras de ingeniería: compruébelas con las piezas que compre.\n");
  out.put(
      "  Esta hoja es el diseño propio del programa; las pantallas siguen el método clásico.\n");
  // The last sentence compares two counts of turns, so it is left out when the design has none for
  // the screens. It uses end() because its line feed is already in the text.
  if (!design.screensPrimaryTurns) return out;
  return TextRun(out)
      .text("  La pantalla da ")
      .number(*design.screensPrimaryTurns, 0)
      .text(" espiras, calculadas para 220 V a 50 Hz;")
      .text(" para ")
      .number(request.primary, 2)
      .text(" V a ")
      .whole(request.hz)
      .text(" Hz esta hoja bobina ")
      .whole(design.primary.turns)
      .text(".\n")
      .end();
}

}  // namespace

// Outside the unnamed namespace, so it can be called from elsewhere than the sheet. It writes the
// sentence alone, with neither key nor line feed, which writeWarnings puts round it.
TextWriter writeWarningSentence(TextWriter out, const WindingDesign& design,
                                DesignWarning warning) {
  // Asks once for the most a sentence may take; kNoteRoom and warningsRoom count on the same
  // limit, so a longer sentence needs the constant raised.
  static_cast<void>(out.reserve(kWarningSentenceRoom));
  const WindingRequest& request = design.request;
  TextRun sentence(out);
  // The limits named in these sentences, such as 90 %, 95 %, 50 V or 2.5 mm, are plain text. They
  // must follow the tests that raise the warnings, which are made elsewhere.
  switch (warning) {
    case DesignWarning::windowTight:
      return sentence.text("La ventana va llena al ")
          .number(design.window.use, 1)
          .text(" %: bobine apretado y con las capas bien asentadas.")
          .end();
    case DesignWarning::windowOverfull:
      return sentence.text("Los bobinados no caben: piden el ")
          .number(design.window.use, 1)
          .text(" % de la ventana. Pida una chapa mayor o menos corriente.")
          .end();
    case DesignWarning::hot:
      return sentence.text("El bobinado llega a ")
          .number(design.losses.windingTemperature, 1)
          .text(" °C, por encima de los ")
          .number(design.losses.classLimit, 0)
          .text(" °C de su clase: elija una clase más alta o una chapa mayor.")
          .end();
    case DesignWarning::noFit:
      return sentence
          .text(
              "Ninguna chapa de la lista cumple a la vez el uso de la ventana (90 %) y el "
              "límite de temperatura: esta es la que menos se pasa.")
          .end();
    case DesignWarning::lowOutput:
      return sentence
          .text("Un secundario da a plena carga menos del 95 % de su tensión (vea la tabla).")
          .end();
    case DesignWarning::highOutput:
      return sentence
          .text("Un secundario da a plena carga más del 105 % de su tensión (vea la tabla).")
          .end();
    case DesignWarning::hazardousSecondary:
      return sentence
          .text(
              "Hay secundarios de más de 50 V en vacío: no son seguros al tacto; aíslelos y "
              "protéjalos como la red.")
          .end();
    case DesignWarning::mainsPrimary:
      return sentence.text("El primario va a ")
          .number(request.primary, 2)
          .text(" V: caja cerrada, toma de tierra, fusible y aislamiento reforzado.")
          .end();
    case DesignWarning::capacitorOverRange:
      return sentence
          .text(
              "Un condensador pide más de 600 V de tensión nominal: no hay valor de la serie; "
              "elíjalo a mano o ponga varios en serie.")
          .end();
    case DesignWarning::thickWire:
      return sentence
          .text("Un hilo pasa de 2.5 mm: duro de bobinar; piense en varios hilos en paralelo.")
          .end();
    case DesignWarning::fineWire:
      return sentence
          .text("Un hilo baja de 0.10 mm: se rompe con facilidad; bobine con poca tensión.")
          .end();
    case DesignWarning::highFlux:
      return sentence.text("Con la red un 10 % alta la inducción llega a ")
          .number(1.1 * design.core.fluxDensity, 3)
          .text(" T, más de 1.5 T: el núcleo se satura; baje la inducción de diseño.")
          .end();
    case DesignWarning::manyStrands:
      return sentence
          .text("Un bobinado lleva más de 4 hilos en paralelo: bobínelos juntos, sin cruzarlos.")
          .end();
    case DesignWarning::screensDiffer:
      sentence.text("La pantalla da ");
      // Reading an empty optional is undefined, so the figure is written only when it is there.
      if (design.screensPrimaryTurns) sentence.number(*design.screensPrimaryTurns, 0);
      return sentence.text(" espiras de primario y esta hoja ")
          .whole(design.primary.turns)
          .text(": la pantalla las cuenta para 220 V a 50 Hz, la hoja para ")
          .number(request.primary, 2)
          .text(" V a ")
          .whole(request.hz)
          .text(" Hz y su propia chapa.")
          .end();
  }
  // Reached for a value that matches no case. `sentence` has its own copy of the writer, so this
  // one is returned where it stood and no text is added.
  return out;
}

std::size_t designPlainRoom(const WindingDesign& design) {
  // Covers the heading's 17 bytes, which are written before the first part and so belong to no
  // part's room.
  constexpr std::size_t kHeadingRoom = 32;
  // Must add up the same rooms that writeDesignPlain hands to its parts, term for term: a part
  // added there and not here would make the buffer too short. It is an upper bound, well above
  // what a usual sheet takes.
  return kHeadingRoom + requestLineRoom(design) + kCoreRoom + windingsRoom(design) + kWindowRoom +
         kLossesRoom + kSafetyRoom + materialsRoom(design) + warningsRoom(design) +
         kBuilderNotesRoom + kAssumptionsRoom;
}

TextWriter writeDesignPlain(TextWriter out, const WindingDesign& design) {
  // Each part within the room it says it needs, so that a builds that
  // checks the room stops at the part whose room is short.
  out.put("HOJA DE BOBINADO\n");
  // Every writer has the same signature so that this one lambda can run them all. `out` is
  // captured by reference and moved to where the part ended, not to the end of its room, so parts
  // follow each other without gaps.
  auto part = [&](std::size_t room, TextWriter (*write)(TextWriter, const WindingDesign&)) {
    out = writeWithin(out, room, [&](TextWriter within) { return write(within, design); });
  };
  // The order of these calls is the order of the sheet. Each room must be the one that belongs to
  // the writer beside it.
  part(requestLineRoom(design), writeRequestLine);
  part(kCoreRoom, writeCore);
  part(windingsRoom(design), writeWindings);
  part(kWindowRoom, writeWindow);
  part(kLossesRoom, writeLosses);
  part(kSafetyRoom, writeSafety);
  part(materialsRoom(design), writeMaterials);
  part(warningsRoom(design), writeWarnings);
  part(kBuilderNotesRoom, writeBuilderNotes);
  part(kAssumptionsRoom, writeAssumptions);
  return out;
}

std::string designPlain(const WindingDesign& design) {
  std::string text;
  // The room is worked out before anything is written, from the same design the callback then
  // writes; the callback returns the writer at the text's end, which tells how much of that room
  // was used.
  appendWritten(text, designPlainRoom(design),
                [&](TextWriter out) { return writeDesignPlain(out, design); });
  return text;
}

}  // namespace dalmoret

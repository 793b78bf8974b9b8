// SPDX-License-Identifier: MIT
#include "entry/command_line.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "batch/batch_design.hpp"
#include "runtime/printable.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {

// Turns the program's arguments into a CommandLine record, and turns a record's options back into
// words for a given host mode. The arguments become items in two passes, the first to learn which
// modes are named and the second to check choices against them. At most one mode is then picked,
// the options are checked against it, and only afterwards do the fill functions write into one
// shared Reading, whose combinations are judged last. Failures leave by two routes: a returned
// Refusal, or a refusal text inside the mode's own record of a successful result, so a caller has
// to look at both.
const char* const kUsage = translatable(
    "usage: dalmoret [--window] [--fullscreen] [--scaling=sharp|nearest|square] [--pictures DIR]\n"
    "       dalmoret --terminal [--graphics=auto|kitty|sixel|iterm|blocks] [--pictures DIR]\n"
    "       dalmoret --headless (--keys SCRIPT | --keys-file FILE) [--shots DIR] [--pictures DIR]\n"
    "       dalmoret --calc [--json | --csv[=locale] [--decimal-comma]] [--all]\n"
    "                [--sheet [--hz 60]] [--jobs N] [V1 V2 I]\n"
    "       dalmoret --design --primary V [--dual-primary] [--hz F] --secondary V:I[:LOAD] ...\n"
    "                [--flux B] [--current-density J] [--insulation KIND]\n"
    "                [--material-group GROUP] [--class CLASS] [--ambient T]\n"
    "                [--lamination NAME] [--json | --html]\n"
    "       dalmoret --design [--json | --html] < requests.jsonl\n"
    "       dalmoret --sheet-html [--hz 60] V1 V2 I > hoja.html\n"
    "       dalmoret --help\n"
    "       dalmoret --version\n"
    "\n"
    "  --window     run in a window (the default when a display can be opened)\n"
    "  --fullscreen start the window in fullscreen (Alt+Enter or F11 toggle it)\n"
    "  --scaling    sharp: crisp 4:3 (the default); nearest: 4:3 by nearest\n"
    "               neighbour alone; square: square pixels, whole-number scale\n"
    "  --terminal   run in this terminal (the default without a display)\n"
    "  --graphics   with --terminal, how it shows the screen: auto (an image where\n"
    "               the terminal can show one), kitty, sixel, iterm, or blocks\n"
    "               (characters only)\n"
    "  --pictures   the directory holding the picture files\n"
    "  --headless   run with keys from a script; --shots writes PNG screens\n"
    "  --calc       compute designs for primary voltage V1, secondary voltage V2\n"
    "               and secondary current I (numbers 0-9999, decimals with a\n"
    "               point, or a comma between blanks); without numbers, one\n"
    "               design per line of standard input\n"
    "  --json       with --calc: one JSON object per design\n"
    "  --csv        with --calc: a header row, then one row per design\n"
    "  --decimal-comma\n"
    "               with --csv: semicolons between fields and decimal commas;\n"
    "               --csv=locale: so where the locale writes a decimal comma\n"
    "  --all        with --calc: also the values the result screens leave out\n"
    "  --sheet      with --calc: also the winding sheet of each design (wires,\n"
    "               layers, losses, output under load, fuses, warnings)\n"
    "  --hz 60      with --sheet or --sheet-html: for 60 Hz mains (default 50)\n"
    "  --jobs N     with --calc: compute a large input on N threads\n"
    "  --design     the winding design of a transformer for mains voltage V and\n"
    "               each --secondary V:I[:LOAD] in its order (V as 15, 2x15 or\n"
    "               15-0-15; LOAD ac, bridge, fullWave or dualRail); --flux in T,\n"
    "               --current-density in A/mm2, --insulation splitBobbin or\n"
    "               margins, --material-group I, II, IIIa or IIIb, --class A, E,\n"
    "               B, F or H, --ambient in degrees C, --lamination auto or a name;\n"
    "               --json: one JSON object, --html: the printable page; without\n"
    "               --primary, one JSON request per line of standard input\n"
    "  --sheet-html the winding sheet of one design as a printable HTML page\n"
    "\n"
    "In the window and the terminal: F2 saves the printable sheet of the design\n"
    "last shown in the documents folder and opens it; F3 saves a picture of the\n"
    "screen (PNG) in the pictures folder; F4 (window) copies the screen's text.\n");

namespace {

// The modes that take an option, as a set of bits.
using ModeSet = unsigned;
// One bit for each mode that takes options, so that whether an option fits a mode is a single `&`
// between the two sets. A new mode needs a free bit here, a row in kModes and a place in
// kEveryMode.
constexpr ModeSet kWindow = 1U << 0U;
constexpr ModeSet kTerminal = 1U << 1U;
constexpr ModeSet kHeadless = 1U << 2U;
constexpr ModeSet kCalc = 1U << 3U;
constexpr ModeSet kSheetHtml = 1U << 4U;
constexpr ModeSet kDesign = 1U << 5U;
// The modes still open when the arguments name none: readCommandLine checks options against this
// set and narrows it.
constexpr ModeSet kScreens = kWindow | kTerminal;
// modesNamedIn passes this set so that a choice which some mode keeps as typed is not checked
// before the real mode is known.
constexpr ModeSet kEveryMode = kScreens | kHeadless | kCalc | kSheetHtml | kDesign;

// The form settles two things: where readItems looks for the value, and whether readCommandLine
// refuses a repeat. `separate` and `choice` may appear once; the other three may be repeated.
enum class ValueForm {
  none,      // --json
  separate,  // --pictures DIR, also written --pictures=DIR
  list,      // separate, and given as often as wanted: --secondary 12:1 --secondary 5:2
  choice,    // --scaling=sharp, also written --scaling sharp
  // --csv alone or --csv=locale; the next argument is never its value, so
  // --csv 230 12 1 stays a design.
  optionalChoice,
};

// What has been read so far: the records, and what the options of a mode
// say together, checked once all of them are read.
struct Reading {
  // The fill functions write into the records of all modes that take the option, whichever mode
  // runs, and line.mode says which record counts.
  CommandLine line;
  bool json = false;
  bool csv = false;
  bool html = false;
  bool all = false;
  // The hertz fields hold a number whether or not --hz was typed, so only this flag lets
  // finishReading refuse --hz without --sheet.
  bool hzGiven = false;
  // Kept apart from csvStyle because --csv=locale can set the same style; finishReading needs to
  // know that --decimal-comma itself was typed.
  bool decimalComma = false;
  std::string values;  // the design's values, as one line of input holds them
  // Tells no values from blank ones: --calc "" leaves a single space in `values` and still counts
  // as given, so it goes to the parser.
  bool valuesGiven = false;
  // The mode's --help or its refusal ends the reading: what follows is not read.
  bool ended = false;
};

// Fills the field of the option in the records of the modes that take it.
using Fill = void (*)(Reading& reading, const std::string& value);

// Rows are constants, so `fill` is a plain function pointer and the lambdas in kOptions must
// capture nothing; all they may change is the Reading they are handed.
struct OptionRow {
  std::string_view name;
  ValueForm form;
  ModeSet modes;
  // separate: what the value is, for "needs ..."; choice: the choices, by '|'.
  std::string_view value;
  Fill fill;
  // The modes that keep a choice's value as typed, for their own reader to check.
  ModeSet anyValue = 0;
};

// The refusal of the mode being read, said in its own voice.
void refuse(Reading& reading, std::string refusal) {
  // line.mode has to be set before this is called, since it selects the record. Modes other than
  // headless and sheetHtml land in the record of --calc, which is why finishReading returns the
  // refusal of --design instead of coming here.
  CommandLine& line = reading.line;
  std::string& target = line.mode == RunMode::headless    ? line.headless.refusal
                        : line.mode == RunMode::sheetHtml ? line.sheetPage.refusal
                                                          : line.calc.refusal;
  target = std::move(refusal);
  // Stops the loop over the items in readCommandLine, so the first refusal stands and no later
  // option can replace it.
  reading.ended = true;
}

// A file or directory name may not be empty (a key script may).
void refuseEmptyName(Reading& reading, std::string_view option, const std::string& value,
                     const char* refusal) {
  // --pictures shares its fill function with the window and terminal modes, so the mode is tested
  // here; of the three, headless is the one for which refuse has a record of its own.
  if (reading.line.mode == RunMode::headless && value.empty()) {
    refuse(reading, translate(refusal, {option}));
  }
}

// These names must agree with the '|' list in the --scaling row of kOptions: the list decides what
// is accepted, this table what it means. The first entry is also the fallback of valueNamed and
// nameOf.
constexpr std::array<std::pair<std::string_view, Scaling>, 3> kScalings = {{
    {"sharp", Scaling::sharp},
    {"nearest", Scaling::nearest},
    {"square", Scaling::square},
}};

// Tied to the '|' list of the --graphics row in the same way. The word "auto" stands for
// GraphicsChoice::automatic, so names and enumerators are not interchangeable.
constexpr std::array<std::pair<std::string_view, GraphicsChoice>, 5> kGraphics = {{
    {"auto", GraphicsChoice::automatic},
    {"kitty", GraphicsChoice::kitty},
    {"sixel", GraphicsChoice::sixel},
    {"iterm", GraphicsChoice::iterm},
    {"blocks", GraphicsChoice::blocks},
}};

// An unknown name silently gives the first entry. readItems has already refused words outside the
// option's choices, so that happens only if a choice is added to the option row and not to the
// table.
template <typename Value, std::size_t count>
Value valueNamed(const std::array<std::pair<std::string_view, Value>, count>& names,
                 std::string_view name) {
  for (const auto& [known, value] : names) {
    if (known == name) return value;
  }
  return names.front().second;
}

// The reverse of valueNamed, used to write options back as words. A value without an entry comes
// out as the first name, which would then be read back as a different setting.
template <typename Value, std::size_t count>
std::string_view nameOf(const std::array<std::pair<std::string_view, Value>, count>& names,
                        Value value) {
  for (const auto& [name, known] : names) {
    if (known == value) return name;
  }
  return names.front().first;
}

// Compares characters directly, so the answer does not depend on the locale and a negative char is
// no problem, as it would be for std::isdigit.
bool isDigit(char character) { return character >= '0' && character <= '9'; }

// Accepts digits alone, with no sign or blanks. An empty value leaves the count at 0 and is
// refused below; "007" gives 7.
void fillJobs(Reading& reading, const std::string& value) {
  int count = 0;
  for (char character : value) {
    // The size test runs before the next digit is added, so a long run of digits stops soon after
    // passing the limit instead of overflowing the int. Setting the count to 0 sends both cases to
    // the one refusal: "12x" reaches 12, then 0.
    if (!isDigit(character) || count > kMostBatchJobs) {
      count = 0;
      break;
    }
    count = count * 10 + (character - '0');
  }
  if (count < 1 || count > kMostBatchJobs) {
    refuse(reading, translate("--jobs takes a whole number from 1 to {1}, not {2}",
                              {std::to_string(kMostBatchJobs), echoValue(value)}));
    return;
  }
  reading.line.calc.jobs = count;
}

// The --design mode gets the text as typed, for its own reader to check, while the other two get a
// number. Text other than "60" becomes 50 there; with --calc or --sheet-html only "50" and "60"
// come this far.
void fillHz(Reading& reading, const std::string& value) {
  reading.hzGiven = true;
  reading.line.design.hz = value;
  const int hertz = value == "60" ? 60 : 50;
  reading.line.calc.sheet.hz = hertz;
  reading.line.sheetPage.hz = hertz;
}

// Every option of every mode, and the field each fills.
constexpr std::array kOptions = {
    OptionRow{"--fullscreen", ValueForm::none, kWindow, "",
              [](Reading& reading, const std::string&) { reading.line.window.fullscreen = true; }},
    OptionRow{"--scaling", ValueForm::choice, kWindow, "sharp|nearest|square",
              [](Reading& reading, const std::string& value) {
                // The value has passed isChoice in readItems, so valueNamed finds it here without
                // falling back.
                reading.line.window.scaling = valueNamed(kScalings, value);
              }},
    OptionRow{"--graphics", ValueForm::choice, kTerminal, "auto|kitty|sixel|iterm|blocks",
              [](Reading& reading, const std::string& value) {
                reading.line.terminal.graphics = valueNamed(kGraphics, value);
              }},
    OptionRow{"--pictures", ValueForm::separate, kScreens | kHeadless, translatable("a directory"),
              [](Reading& reading, const std::string& value) {
                // The mode is not consulted: all three records get the directory, and the one that
                // runs finds it in its own.
                reading.line.window.pictureDir = value;
                reading.line.terminal.pictureDir = value;
                reading.line.headless.pictureDir = value;
                refuseEmptyName(reading, "--pictures", value,
                                translatable("{1}: the directory name is empty"));
              }},
    OptionRow{
        "--keys", ValueForm::separate, kHeadless, translatable("a key script"),
        [](Reading& reading, const std::string& value) { reading.line.headless.keys = value; }},
    OptionRow{"--keys-file", ValueForm::separate, kHeadless, translatable("a file name"),
              [](Reading& reading, const std::string& value) {
                reading.line.headless.keysFile = value;
                refuseEmptyName(reading, "--keys-file", value,
                                translatable("{1}: the file name is empty"));
              }},
    OptionRow{"--shots", ValueForm::separate, kHeadless, translatable("a directory"),
              [](Reading& reading, const std::string& value) {
                reading.line.headless.shotDir = value;
                refuseEmptyName(reading, "--shots", value,
                                translatable("{1}: the directory name is empty"));
              }},
    OptionRow{"--json", ValueForm::none, kCalc | kDesign, "",
              [](Reading& reading, const std::string&) { reading.json = true; }},
    OptionRow{"--csv", ValueForm::optionalChoice, kCalc, "locale",
              [](Reading& reading, const std::string& value) {
                reading.csv = true;
                // Plain --csv arrives with an empty value and leaves the style alone. So does
                // --csv=locale where the decimal separator is not a comma; nothing here sets the
                // style back once another option has changed it.
                if (value == "locale" && localeDecimalSeparator() == ',') {
                  reading.line.calc.csvStyle = CsvStyle::semicolonsAndCommas;
                }
              }},
    OptionRow{"--decimal-comma", ValueForm::none, kCalc, "",
              [](Reading& reading, const std::string&) {
                // Whether --csv is also present can't be decided yet, as it may follow later, so
                // the flag waits for finishReading.
                reading.decimalComma = true;
                reading.line.calc.csvStyle = CsvStyle::semicolonsAndCommas;
              }},
    OptionRow{"--all", ValueForm::none, kCalc, "",
              [](Reading& reading, const std::string&) { reading.all = true; }},
    OptionRow{"--jobs", ValueForm::separate, kCalc, translatable("a number of threads"), fillJobs},
    OptionRow{"--sheet", ValueForm::none, kCalc, "",
              [](Reading& reading, const std::string&) { reading.line.calc.sheet.shown = true; }},
    OptionRow{"--hz", ValueForm::choice, kCalc | kSheetHtml | kDesign, "50|60", fillHz, kDesign},
    OptionRow{
        "--primary", ValueForm::separate, kDesign, translatable("a mains voltage"),
        [](Reading& reading, const std::string& value) { reading.line.design.primary = value; }},
    OptionRow{"--dual-primary", ValueForm::none, kDesign, "",
              [](Reading& reading, const std::string&) { reading.line.design.dualPrimary = true; }},
    OptionRow{"--secondary", ValueForm::list, kDesign, translatable("a secondary, V:I[:LOAD]"),
              [](Reading& reading, const std::string& value) {
                // Appending keeps the secondaries in the order typed, which the usage text
                // promises.
                reading.line.design.secondaries.push_back(value);
              }},
    OptionRow{"--flux", ValueForm::separate, kDesign, translatable("a flux density"),
              [](Reading& reading, const std::string& value) { reading.line.design.flux = value; }},
    OptionRow{"--current-density", ValueForm::separate, kDesign, translatable("a current density"),
              [](Reading& reading, const std::string& value) {
                reading.line.design.currentDensity = value;
              }},
    OptionRow{
        "--insulation", ValueForm::separate, kDesign, translatable("an insulation"),
        [](Reading& reading, const std::string& value) { reading.line.design.insulation = value; }},
    OptionRow{"--material-group", ValueForm::separate, kDesign, translatable("a material group"),
              [](Reading& reading, const std::string& value) {
                reading.line.design.materialGroup = value;
              }},
    OptionRow{"--class", ValueForm::separate, kDesign, translatable("a thermal class"),
              [](Reading& reading, const std::string& value) {
                reading.line.design.thermalClass = value;
              }},
    OptionRow{
        "--ambient", ValueForm::separate, kDesign, translatable("a temperature"),
        [](Reading& reading, const std::string& value) { reading.line.design.ambient = value; }},
    OptionRow{
        "--lamination", ValueForm::separate, kDesign, translatable("a lamination"),
        [](Reading& reading, const std::string& value) { reading.line.design.lamination = value; }},
    OptionRow{"--html", ValueForm::none, kDesign, "",
              [](Reading& reading, const std::string&) { reading.html = true; }},
};

struct ModeRow {
  std::string_view name;
  // Empty for a mode without a short form; modeNamed skips the comparison then.
  std::string_view shortName;
  RunMode mode;
  ModeSet bit;  // 0 for the modes that take no options
};

// The order matters: modeNames lists modes in it, and firstModeOf takes the first that fits. An
// option shared by --calc and --design, such as --json, is therefore suggested with --calc.
constexpr std::array kModes = {
    ModeRow{"--window", "", RunMode::window, kWindow},
    ModeRow{"--terminal", "", RunMode::terminal, kTerminal},
    ModeRow{"--headless", "", RunMode::headless, kHeadless},
    ModeRow{"--calc", "", RunMode::calc, kCalc},
    ModeRow{"--design", "", RunMode::design, kDesign},
    ModeRow{"--sheet-html", "", RunMode::sheetHtml, kSheetHtml},
    ModeRow{"--help", "-h", RunMode::help, 0},
    ModeRow{"--version", "-V", RunMode::version, 0},
};

// The modes with their own --help text; elsewhere --help is the program's.
constexpr ModeSet kModesWithHelp = kHeadless | kCalc | kSheetHtml;

// Wants the whole name, without "=value". Abbreviations do not match here; they come back as a
// suggestion from likelyName, not as the option.
const OptionRow* optionNamed(std::string_view name) {
  const auto* row = std::find_if(kOptions.begin(), kOptions.end(),
                                 [&](const OptionRow& option) { return option.name == name; });
  return row == kOptions.end() ? nullptr : row;
}

const ModeRow* modeNamed(std::string_view name) {
  const auto* row = std::find_if(kModes.begin(), kModes.end(), [&](const ModeRow& mode) {
    return mode.name == name || (!mode.shortName.empty() && mode.shortName == name);
  });
  return row == kModes.end() ? nullptr : row;
}

// The mode must have a row in kModes, because the search result is dereferenced without a test. A
// new RunMode that can be passed as a host needs its row first.
const ModeRow& modeOf(RunMode mode) {
  return *std::find_if(kModes.begin(), kModes.end(),
                       [&](const ModeRow& row) { return row.mode == mode; });
}

// The first mode, in the order of the table, of those that take an option.
const ModeRow& firstModeOf(ModeSet modes) {
  // `modes` must hold the bit of at least one row; an empty set would match nothing and leave no
  // row to return. Each row of kOptions names at least one mode, so its set can be passed as it
  // is.
  return *std::find_if(kModes.begin(), kModes.end(),
                       [&](const ModeRow& row) { return (row.bit & modes) != 0; });
}

// "--window", "--window or --terminal", "--window, --terminal or --headless".
std::string modeNames(ModeSet modes) {
  std::vector<std::string_view> names;
  names.reserve(kModes.size());
  for (const ModeRow& mode : kModes) {
    // --help and --version have no bits and so do not appear in these lists.
    if ((mode.bit & modes) != 0) names.push_back(mode.name);
  }
  std::string text;
  for (std::size_t index = 0; index < names.size(); ++index) {
    // For three names the text grows from "--window" to "--window, --terminal", and the last step
    // wraps all of it as {1} beside "--headless". The "or" goes through translate as a whole
    // pattern, so a translation can change the word and the order.
    text = index == 0                  ? std::string(names[index])
           : index + 1 == names.size() ? translate("{1} or {2}", {text, names[index]})
                                       : text + ", " + std::string(names[index]);
  }
  return text;
}

// "sharp, nearest or square".
std::string choiceNames(std::string_view choices) {
  std::string text;
  std::size_t count = 0;
  while (!choices.empty()) {
    const std::size_t bar = choices.find('|');
    const std::string_view choice = choices.substr(0, bar);
    // The rest is cut off before the text is extended, so an empty `choices` below means that this
    // choice was the last and takes the "or". "50|60" gives "50", then "50 or 60".
    choices = bar == std::string_view::npos ? std::string_view() : choices.substr(bar + 1);
    text = count++ == 0      ? std::string(choice)
           : choices.empty() ? translate("{1} or {2}", {text, choice})
                             : text + ", " + std::string(choice);
  }
  return text;
}

bool isChoice(std::string_view choices, std::string_view value) {
  while (!choices.empty()) {
    const std::size_t bar = choices.find('|');
    // Whole choices are compared, so "near" does not pass for "nearest". The lists hold no empty
    // choice, so an empty value, as in --scaling=, is refused.
    if (choices.substr(0, bar) == value) return true;
    // Needed to end the loop: npos + 1 wraps round to 0, so the line below would remove nothing
    // and the last choice would be tried for ever.
    if (bar == std::string_view::npos) break;
    choices.remove_prefix(bar + 1);
  }
  return false;
}

// Edits (insert, delete, change, swap of neighbours) between two names.
std::size_t editDistance(std::string_view from, std::string_view to) {
  // cost[i][j] is the number of edits that turn the first i characters of `from` into the first j
  // of `to`. The extra row and column stand for the empty beginnings, which also makes empty names
  // work.
  std::vector<std::vector<std::size_t>> cost(from.size() + 1,
                                             std::vector<std::size_t>(to.size() + 1));
  // Reaching an empty text takes i deletions, and starting from one takes j insertions; the loops
  // below build on these edges.
  for (std::size_t i = 0; i <= from.size(); ++i) cost[i][0] = i;
  for (std::size_t j = 0; j <= to.size(); ++j) cost[0][j] = j;
  for (std::size_t i = 1; i <= from.size(); ++i) {
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const std::size_t change = from[i - 1] == to[j - 1] ? 0 : 1;
      // The three ways to arrive here: drop a character of `from`, add one of `to`, or pair the
      // two last ones, which is free when they are equal.
      cost[i][j] = std::min({cost[i - 1][j] + 1, cost[i][j - 1] + 1, cost[i - 1][j - 1] + change});
      // Two neighbours in swapped order cost one edit instead of two. For "--jsno" against
      // "--json", i = j = 6 finds "no" facing "on" and takes cost[4][4] + 1 = 0 + 1. The test for
      // i and j above 1 keeps the indices from running below 0.
      if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1]) {
        cost[i][j] = std::min(cost[i][j], cost[i - 2][j - 2] + 1);
      }
    }
  }
  return cost[from.size()][to.size()];
}

// The known name an unknown one was most likely meant to be: one that it
// begins (--full), or one a slip or two away (--jsno), when just one fits.
std::optional<std::string_view> likelyName(std::string_view unknown) {
  std::vector<std::string_view> names;
  names.reserve(kOptions.size() + kModes.size());
  for (const OptionRow& option : kOptions) names.push_back(option.name);
  for (const ModeRow& mode : kModes) names.push_back(mode.name);
  std::vector<std::string_view> begun;
  std::copy_if(names.begin(), names.end(), std::back_inserter(begun), [&](std::string_view name) {
    // Asks for at least two characters after the dashes, since a shorter beginning fits too many
    // names to mean one.
    return unknown.size() > 3 && name.starts_with(unknown);
  });
  // Several matches decide nothing: "--he" begins both --headless and --help, and at four
  // characters it then gets no suggestion at all.
  if (begun.size() == 1) return begun.front();
  // In so short a word two edits could replace everything after the dashes, so closeness would say
  // little.
  if (unknown.size() < 5) return std::nullopt;
  std::optional<std::string_view> best;
  std::size_t bestDistance = 3;  // more than two edits is another word
  bool tied = false;
  for (std::string_view name : names) {
    const std::size_t distance = editDistance(unknown, name);
    if (distance < bestDistance) {
      best = name;
      bestDistance = distance;
      // A closer name makes an earlier tie between more distant ones irrelevant.
      tied = false;
    } else if (distance == bestDistance) {
      // A name exactly three edits away can also set this while `best` is still empty; the answer
      // is then nullopt either way.
      tied = true;
    }
  }
  if (tied) return std::nullopt;
  return best;
}

// Options take the shape "-x" or "--name"; a negative number such as -5 is
// a value, which --calc refuses in its own words.
bool looksLikeOption(std::string_view argument) {
  // A lone "-" counts as a value, because there must be something after the dash.
  return argument.size() > 1 && argument[0] == '-' && (argument[1] < '0' || argument[1] > '9');
}

// What the user typed, between quotes, safe to show on a terminal.
std::string quoted(std::string_view text) { return "'" + printableText(text) + "'"; }

// One argument read: a mode, an option with its value, or a value.
struct Item {
  // At most one of the two pointers is set, since no name stands in both kModes and kOptions. With
  // both null the item is a plain value. They point into the constant tables, so they outlive the
  // items.
  const ModeRow* mode = nullptr;
  const OptionRow* option = nullptr;
  std::string value;    // an option's value, or a value of --calc
  // Includes the following argument when it was taken as the value, so that suggestion can repeat
  // the whole command.
  std::string written;  // as the user wrote it, for messages
};

// The arguments as items. A choice's value is checked against its choices
// unless one of `modesNamed` keeps it as typed.
Result<std::vector<Item>> readItems(const std::vector<std::string>& arguments, ModeSet modesNamed) {
  std::vector<Item> items;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    Item item;
    item.written = argument;
    if (!looksLikeOption(argument)) {
      item.value = argument;
      items.push_back(std::move(item));
      continue;
    }
    // Only the first '=' separates, so the value may contain more of them. Without one, find gives
    // npos and the name is the whole argument.
    const std::size_t equals = argument.find('=');
    const std::string_view name = std::string_view(argument).substr(0, equals);
    const bool attached = equals != std::string::npos;
    item.mode = modeNamed(name);
    item.option = optionNamed(name);
    if (item.mode == nullptr && item.option == nullptr) {
      if (const auto meant = likelyName(name)) {
        return Refusal{translate("unknown option {1}; did you mean {2}?", {quoted(name), *meant})};
      }
      return Refusal{translate("unknown option {1}", {quoted(name)})};
    }
    // A mode name is treated as an option without a value, so --calc=1 is refused just as --json=1
    // is.
    const ValueForm form = item.option == nullptr ? ValueForm::none : item.option->form;
    if (form == ValueForm::none) {
      if (attached) return Refusal{translate("{1} takes no value", {name})};
    } else if (form == ValueForm::optionalChoice) {
      if (attached && !isChoice(item.option->value, argument.substr(equals + 1))) {
        return Refusal{translate(
            "{1} takes no value or {1}={2}, not {3}",
            {name, choiceNames(item.option->value), quoted(argument.substr(equals + 1))})};
      }
      // Without '=' the value stays empty and the next argument is left to be read as an item of
      // its own.
      if (attached) item.value = argument.substr(equals + 1);
    } else if (attached) {
      item.value = argument.substr(equals + 1);
    } else {
      // The value is the next argument, whatever it looks like: a key script
      // may well begin with "-". A choice takes it unless it is an option,
      // so that a wrong one is named.
      const bool next = index + 1 < arguments.size();
      // "--keys --calc" makes "--calc" the key script, not a mode, while "--scaling --fullscreen"
      // is refused for its missing choice. In "--scaling soft", "soft" is taken so that the check
      // below can name it.
      if (next && (form != ValueForm::choice || !looksLikeOption(arguments[index + 1]))) {
        // Advancing the index here keeps the loop from reading the same argument again as an item.
        item.value = arguments[++index];
        item.written += " " + item.value;
      } else if (form != ValueForm::choice) {
        // data() passes on the characters without their length, so the `value` of a row must be a
        // whole terminated string, not a slice of one.
        return Refusal{translate("{1} needs {2}", {name, translate(item.option->value.data())})};
      } else {
        return Refusal{translate("{1} needs one of {2}: {1}={3}",
                                 {name, choiceNames(item.option->value),
                                  item.option->value.substr(0, item.option->value.find('|'))})};
      }
    }
    // "--design --hz 55" passes with its text unchanged because the row keeps values as typed for
    // that mode; "--calc --hz 55" is refused here. With no mode named the set is empty and the
    // check applies.
    if (form == ValueForm::choice && (item.option->anyValue & modesNamed) == 0 &&
        !isChoice(item.option->value, item.value)) {
      return Refusal{translate("{1} takes {2}, not {3}",
                               {name, choiceNames(item.option->value), quoted(item.value)})};
    }
    items.push_back(std::move(item));
  }
  return items;
}

// The modes the arguments name, with the values taken as the items take them.
ModeSet modesNamedIn(const std::vector<std::string>& arguments) {
  // Which words are modes depends on which ones are taken as values, so the arguments have to be
  // read in full, not merely scanned for names. Passing kEveryMode suspends the one check that
  // would need the answer already.
  const Result<std::vector<Item>> read = readItems(arguments, kEveryMode);
  ModeSet modes = 0;
  // The error is not reported from here: the caller's second reading is at least as strict and
  // meets it again.
  if (!read.ok()) return modes;
  for (const Item& item : read.value()) {
    if (item.mode != nullptr) modes |= item.mode->bit;
  }
  return modes;
}

// What the user most likely meant by an option given without its mode.
std::string suggestion(const ModeRow& mode, const std::vector<Item>& items) {
  // Puts the missing mode in front and repeats the items in their order: "230 12 1" becomes
  // "dalmoret --calc 230 12 1".
  std::string line = "dalmoret " + std::string(mode.name);
  for (const Item& item : items) line += " " + item.written;
  return line;
}

// What the options of the mode say together, once all are read; a refusal
// here is the mode's own, or for --design the command line's.
Result<Done> finishReading(Reading& reading) {
  CommandLine& line = reading.line;
  switch (line.mode) {
    case RunMode::calc: {
      CalcOptions& calc = line.calc;
      // Only the first conflict found is reported, in this order, and the others are not looked
      // at.
      if (reading.json && reading.csv) {
        refuse(reading, translate("choose one of --json and --csv"));
      } else if (reading.hzGiven && !calc.sheet.shown) {
        refuse(reading, translate("--hz is for the winding sheet: add --sheet"));
      } else if (reading.decimalComma && !reading.csv) {
        refuse(reading, translate("--decimal-comma is for CSV: add --csv"));
      }
      // After a refusal there is nothing to prepare, and parsing the values could replace the
      // message with another.
      if (reading.ended) break;
      // JSON and CSV carry every field anyway.
      calc.form = reading.json  ? BatchForm::json
                  : reading.csv ? BatchForm::csv
                  : reading.all ? BatchForm::plainWithAll
                                : BatchForm::plain;
      // Without values `design` stays unset in the record, and that is not an error, since --calc
      // can then take its designs from standard input.
      if (!reading.valuesGiven) break;
      Result<BatchInputs> design = parseDesignLine(reading.values);
      if (design.ok()) {
        calc.design = design.value();
      } else {
        refuse(reading, design.refusal());
      }
      break;
    }
    case RunMode::sheetHtml: {
      // Values are not optional here: with none given, the parser receives an empty text and its
      // result decides.
      Result<BatchInputs> design = parseDesignLine(reading.values);
      if (design.ok()) {
        line.sheetPage.design = design.value();
      } else {
        refuse(reading, design.refusal());
      }
      break;
    }
    case RunMode::headless:
      // Equal answers mean both or neither were given, and both cases are refused. An empty script
      // still counts as given, because has_value looks at presence, not length.
      if (line.headless.keys.has_value() == line.headless.keysFile.has_value()) {
        refuse(reading, translate("give exactly one of --keys and --keys-file"));
      }
      break;
    case RunMode::design:
      if (reading.json && reading.html) {
        return Refusal{translate("choose one of {1} and {2}", {"--json", "--html"})};
      }
      line.design.form = reading.json   ? DesignForm::json
                         : reading.html ? DesignForm::html
                                        : DesignForm::plain;
      break;
    default:
      break;
  }
  return Done{};
}

}  // namespace

Result<CommandLine> readCommandLine(const std::vector<std::string>& arguments) {
  // The inner call reads the arguments leniently to learn their modes; the outer one reads them
  // again with those modes deciding which choices must be checked.
  Result<std::vector<Item>> read = readItems(arguments, modesNamedIn(arguments));
  DALMORET_RETURN_IF_FAILED(read);
  const std::vector<Item> items = std::move(read).value();

  // The mode: at most one; --help with a mode that has its own help goes to it.
  const ModeRow* mode = nullptr;
  // --help is noted separately and not counted as a mode, so it can stand beside the mode it asks
  // about.
  bool help = false;
  for (const Item& item : items) {
    if (item.mode == nullptr) continue;
    if (item.mode->mode == RunMode::help) {
      help = true;
      continue;
    }
    // Both pointers lead into kModes, so comparing them compares modes, and naming the same mode
    // twice is allowed.
    if (mode != nullptr && mode != item.mode) {
      return Refusal{translate("choose one of {1} and {2}", {mode->name, item.mode->name})};
    }
    mode = item.mode;
  }
  // Has to come before the next test: --version has no help text of its own, so the pair would
  // otherwise be answered with the program's help.
  if (help && mode != nullptr && mode->mode == RunMode::version) {
    return Refusal{translate("choose one of {1} and {2}", {"--help", "--version"})};
  }
  // Returns before the options are matched with modes, so "--help --json" still shows the help.
  // Unknown options and missing values have already been refused by readItems.
  if (help && (mode == nullptr || (mode->bit & kModesWithHelp) == 0)) {
    CommandLine line;
    line.mode = RunMode::help;
    return line;
  }

  // Every option with a mode that takes it.
  const ModeSet modeBits = mode == nullptr ? kScreens : mode->bit;
  // Each option given without a mode cuts this set down to the modes that take it. --fullscreen
  // leaves the window alone, while --pictures fits both screens and changes nothing.
  ModeSet implied = kScreens;
  std::string_view impliedBy;  // the option that narrowed `implied`
  // The views point at names in kOptions, so they stay valid without copies.
  std::vector<std::string_view> seen;
  for (const Item& item : items) {
    if (item.mode != nullptr) continue;
    if (item.option == nullptr) {
      // The design's values, of --calc and of --sheet-html.
      if (mode != nullptr && (mode->bit & (kCalc | kSheetHtml)) != 0) continue;
      if (mode == nullptr) {
        return Refusal{translate("unexpected argument {1}; did you mean {2}?",
                                 {quoted(item.value), suggestion(modeOf(RunMode::calc), items)})};
      }
      return Refusal{translate("{1} takes no argument {2}", {mode->name, quoted(item.value)})};
    }
    const OptionRow& option = *item.option;
    // Repeating a flag or --csv changes nothing that needs refusing, and --secondary is meant to
    // be repeated; for the rest a second value would silently replace the first.
    if (option.form != ValueForm::none && option.form != ValueForm::optionalChoice &&
        option.form != ValueForm::list) {
      if (std::find(seen.begin(), seen.end(), option.name) != seen.end()) {
        return Refusal{translate("{1} is given twice", {option.name})};
      }
      seen.push_back(option.name);
    }
    // For --version the set is empty, so every option beside it ends here.
    if ((option.modes & modeBits) == 0) {
      const std::string goesWith = modeNames(option.modes);
      if (mode == nullptr) {
        return Refusal{
            translate("{1} goes with {2}; did you mean {3}?",
                      {option.name, goesWith, suggestion(firstModeOf(option.modes), items)})};
      }
      return Refusal{translate("{1} is not an option of {2}; it goes with {3}",
                               {option.name, mode->name, goesWith})};
    }
    if (mode == nullptr) {
      // "--fullscreen --graphics kitty" arrives with only the window left and an option for the
      // terminal. Each option here fits at least one screen, as tested above, so an empty overlap
      // means that an earlier one narrowed the set and `impliedBy` names it.
      if ((implied & option.modes) == 0) {
        return Refusal{
            translate("{1} goes with {2} and {3} with {4}; choose one",
                      {impliedBy, modeNames(implied), option.name, modeNames(option.modes)})};
      }
      // Has to be tested before the set is narrowed on the next line, or the difference would be
      // gone.
      if ((implied & option.modes) != implied) impliedBy = option.name;
      implied &= option.modes;
    }
  }

  // Each option into its field, in the order given.
  Reading reading;
  CommandLine& line = reading.line;
  // The mode goes in before any fill function runs, because refuse chooses its record by it. If no
  // mode is named and both screens remain possible, line.mode keeps its initial value.
  if (mode != nullptr) {
    line.mode = mode->mode;
  } else if (implied == kWindow) {
    line.mode = RunMode::window;
  } else if (implied == kTerminal) {
    line.mode = RunMode::terminal;
  }
  for (const Item& item : items) {
    if (reading.ended) break;
    if (item.mode != nullptr) {
      // Only modes with a help text of their own get this far with --help. The flag goes into all
      // three records, and the mode's own is the one that counts.
      if (item.mode->mode != RunMode::help) continue;
      line.calc.help = true;
      line.headless.help = true;
      line.sheetPage.help = true;
      // The order of the arguments matters: "--calc --help --jobs 0" shows the help, while "--calc
      // --jobs 0 --help" ends at the refusal.
      reading.ended = true;
    } else if (item.option == nullptr) {
      // The blank keeps neighbouring values apart: 230, 12 and 1 become "230 12 1 ", one line for
      // parseDesignLine.
      reading.values += item.value;
      reading.values += ' ';
      reading.valuesGiven = true;
    } else {
      item.option->fill(reading, item.value);
    }
  }
  // Help must skip the checks on combinations, or "--headless --help" would be refused for its
  // missing keys.
  if (!reading.ended) {
    const Result<Done> finished = finishReading(reading);
    if (!finished.ok()) return Refusal{finished.refusal()};
  }
  // `line` is a reference into the local Reading, so without the move the whole record would be
  // copied.
  return std::move(line);
}

// Writes the options of the record belonging to `host`, whatever line.mode says, in a form that
// readHostOptionWords can read back. The mode's own name is left out, as the reader adds it.
std::vector<std::string> hostOptionWords(const CommandLine& line, RunMode host) {
  std::vector<std::string> words;
  // Written as two words, which readItems joins again whatever the directory looks like, even if
  // it begins with a dash. An unset directory adds nothing, so it is still unset when read back.
  const auto pictures = [&](const std::optional<std::string>& directory) {
    if (!directory) return;
    words.emplace_back("--pictures");
    words.push_back(*directory);
  };
  const auto separate = [&](std::string_view name, const std::optional<std::string>& value) {
    if (!value) return;
    words.emplace_back(name);
    words.push_back(*value);
  };
  switch (host) {
    case RunMode::window:
      if (line.window.fullscreen) words.emplace_back("--fullscreen");
      // Written even for the default value, so the words state the setting in full.
      words.push_back("--scaling=" + std::string(nameOf(kScalings, line.window.scaling)));
      pictures(line.window.pictureDir);
      break;
    case RunMode::terminal:
      words.push_back("--graphics=" + std::string(nameOf(kGraphics, line.terminal.graphics)));
      pictures(line.terminal.pictureDir);
      break;
    case RunMode::headless:
      separate("--keys", line.headless.keys);
      separate("--keys-file", line.headless.keysFile);
      separate("--shots", line.headless.shotDir);
      pictures(line.headless.pictureDir);
      // Goes last because --help ends the filling of fields; options after it would be lost when
      // the words are read back.
      if (line.headless.help) words.emplace_back("--help");
      break;
    default:
      break;
  }
  return words;
}

Result<CommandLine> readHostOptionWords(RunMode host, const std::vector<std::string>& words) {
  // With the host's name in front, the words are checked against that mode alone, and another mode
  // among them is refused.
  std::vector<std::string> arguments{std::string(modeOf(host).name)};
  arguments.insert(arguments.end(), words.begin(), words.end());
  return readCommandLine(arguments);
}

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#include "entry/command_line.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>

#include "runtime/printable.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {

const char* const kUsage = translatable(
    "usage: dalmoret [--window] [--fullscreen] [--scaling=sharp|nearest|square] [--pictures DIR]\n"
    "       dalmoret --terminal [--graphics=auto|kitty|sixel|iterm|blocks] [--pictures DIR]\n"
    "       dalmoret --headless (--keys SCRIPT | --keys-file FILE) [--shots DIR] [--pictures DIR]\n"
    "       dalmoret --calc [--json | --csv[=locale] [--decimal-comma]] [--all]\n"
    "                [--sheet [--hz 60]] [--jobs N] [V1 V2 I]\n"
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
    "  --sheet-html the winding sheet of one design as a printable HTML page\n");

namespace {

// The modes that take an option, as a set of bits.
using ModeSet = unsigned;
constexpr ModeSet kWindow = 1U << 0U;
constexpr ModeSet kTerminal = 1U << 1U;
constexpr ModeSet kHeadless = 1U << 2U;
constexpr ModeSet kCalc = 1U << 3U;
constexpr ModeSet kSheetHtml = 1U << 4U;
constexpr ModeSet kScreens = kWindow | kTerminal;

enum class ValueForm {
  none,      // --json
  separate,  // --pictures DIR, also written --pictures=DIR
  choice,    // --scaling=sharp, also written --scaling sharp
  // --csv alone or --csv=locale; the next argument is never its value, so
  // --csv 230 12 1 stays a design.
  optionalChoice,
};

struct OptionRow {
  std::string_view name;
  ValueForm form;
  ModeSet modes;
  // separate: what the value is, for "needs ..."; choice: the choices, by '|'.
  std::string_view value;
};

// Every option of every mode. A mode reads its options itself; this table
// only makes sure each one reaches a mode that takes it, with its value.
constexpr std::array kOptions = {
    OptionRow{"--fullscreen", ValueForm::none, kWindow, ""},
    OptionRow{"--scaling", ValueForm::choice, kWindow, "sharp|nearest|square"},
    OptionRow{"--graphics", ValueForm::choice, kTerminal, "auto|kitty|sixel|iterm|blocks"},
    OptionRow{"--pictures", ValueForm::separate, kScreens | kHeadless, translatable("a directory")},
    OptionRow{"--keys", ValueForm::separate, kHeadless, translatable("a key script")},
    OptionRow{"--keys-file", ValueForm::separate, kHeadless, translatable("a file name")},
    OptionRow{"--shots", ValueForm::separate, kHeadless, translatable("a directory")},
    OptionRow{"--json", ValueForm::none, kCalc, ""},
    OptionRow{"--csv", ValueForm::optionalChoice, kCalc, "locale"},
    OptionRow{"--decimal-comma", ValueForm::none, kCalc, ""},
    OptionRow{"--all", ValueForm::none, kCalc, ""},
    OptionRow{"--jobs", ValueForm::separate, kCalc, translatable("a number of threads")},
    OptionRow{"--sheet", ValueForm::none, kCalc, ""},
    OptionRow{"--hz", ValueForm::choice, kCalc | kSheetHtml, "50|60"},
};

struct ModeRow {
  std::string_view name;
  std::string_view shortName;
  RunMode mode;
  ModeSet bit;  // 0 for the modes that take no options
};

constexpr std::array kModes = {
    ModeRow{"--window", "", RunMode::window, kWindow},
    ModeRow{"--terminal", "", RunMode::terminal, kTerminal},
    ModeRow{"--headless", "", RunMode::headless, kHeadless},
    ModeRow{"--calc", "", RunMode::calc, kCalc},
    ModeRow{"--sheet-html", "", RunMode::sheetHtml, kSheetHtml},
    ModeRow{"--help", "-h", RunMode::help, 0},
    ModeRow{"--version", "-V", RunMode::version, 0},
};

// The modes with their own --help text; elsewhere --help is the program's.
constexpr ModeSet kModesWithHelp = kHeadless | kCalc | kSheetHtml;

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

const ModeRow& modeOf(RunMode mode) {
  return *std::find_if(kModes.begin(), kModes.end(),
                       [&](const ModeRow& row) { return row.mode == mode; });
}

// "--window", "--window or --terminal", "--window, --terminal or --headless".
std::string modeNames(ModeSet modes) {
  std::vector<std::string_view> names;
  names.reserve(kModes.size());
  for (const ModeRow& mode : kModes) {
    if ((mode.bit & modes) != 0) names.push_back(mode.name);
  }
  std::string text;
  for (std::size_t index = 0; index < names.size(); ++index) {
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
    if (choices.substr(0, bar) == value) return true;
    if (bar == std::string_view::npos) break;
    choices.remove_prefix(bar + 1);
  }
  return false;
}

// Edits (insert, delete, change, swap of neighbours) between two names.
std::size_t editDistance(std::string_view from, std::string_view to) {
  std::vector<std::vector<std::size_t>> cost(from.size() + 1,
                                             std::vector<std::size_t>(to.size() + 1));
  for (std::size_t i = 0; i <= from.size(); ++i) cost[i][0] = i;
  for (std::size_t j = 0; j <= to.size(); ++j) cost[0][j] = j;
  for (std::size_t i = 1; i <= from.size(); ++i) {
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const std::size_t change = from[i - 1] == to[j - 1] ? 0 : 1;
      cost[i][j] = std::min({cost[i - 1][j] + 1, cost[i][j - 1] + 1, cost[i - 1][j - 1] + change});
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
    return unknown.size() > 3 && name.starts_with(unknown);
  });
  if (begun.size() == 1) return begun.front();
  if (unknown.size() < 5) return std::nullopt;
  std::optional<std::string_view> best;
  std::size_t bestDistance = 3;  // more than two edits is another word
  bool tied = false;
  for (std::string_view name : names) {
    const std::size_t distance = editDistance(unknown, name);
    if (distance < bestDistance) {
      best = name;
      bestDistance = distance;
      tied = false;
    } else if (distance == bestDistance) {
      tied = true;
    }
  }
  if (tied) return std::nullopt;
  return best;
}

// Options take the shape "-x" or "--name"; a negative number such as -5 is
// a value, which --calc refuses in its own words.
bool looksLikeOption(std::string_view argument) {
  return argument.size() > 1 && argument[0] == '-' && (argument[1] < '0' || argument[1] > '9');
}

// What the user typed, between quotes, safe to show on a terminal.
std::string quoted(std::string_view text) { return "'" + printableText(text) + "'"; }

// One argument read: a mode, an option with its value, or a value.
struct Item {
  const ModeRow* mode = nullptr;
  const OptionRow* option = nullptr;
  std::string value;    // an option's value, or a value of --calc
  std::string written;  // as the user wrote it, for messages
};

Result<std::vector<Item>> readItems(const std::vector<std::string>& arguments) {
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
    const ValueForm form = item.option == nullptr ? ValueForm::none : item.option->form;
    if (form == ValueForm::none) {
      if (attached) return Refusal{translate("{1} takes no value", {name})};
    } else if (form == ValueForm::optionalChoice) {
      if (attached && !isChoice(item.option->value, argument.substr(equals + 1))) {
        return Refusal{translate(
            "{1} takes no value or {1}={2}, not {3}",
            {name, choiceNames(item.option->value), quoted(argument.substr(equals + 1))})};
      }
      if (attached) item.value = argument.substr(equals + 1);
    } else if (attached) {
      item.value = argument.substr(equals + 1);
    } else {
      // The value is the next argument, whatever it looks like: a key script
      // may well begin with "-". A choice takes it only when it is one.
      const bool next = index + 1 < arguments.size();
      if (next &&
          (form == ValueForm::separate || isChoice(item.option->value, arguments[index + 1]))) {
        item.value = arguments[++index];
        item.written += " " + item.value;
      } else if (form == ValueForm::separate) {
        return Refusal{translate("{1} needs {2}", {name, translate(item.option->value.data())})};
      } else {
        return Refusal{translate("{1} needs one of {2}: {1}={3}",
                                 {name, choiceNames(item.option->value),
                                  item.option->value.substr(0, item.option->value.find('|'))})};
      }
    }
    if (form == ValueForm::choice && !isChoice(item.option->value, item.value)) {
      return Refusal{translate("{1} takes {2}, not {3}",
                               {name, choiceNames(item.option->value), quoted(item.value)})};
    }
    items.push_back(std::move(item));
  }
  return items;
}

// What the user most likely meant by an option given without its mode.
std::string suggestion(const ModeRow& mode, const std::vector<Item>& items) {
  std::string line = "dalmoret " + std::string(mode.name);
  for (const Item& item : items) line += " " + item.written;
  return line;
}

}  // namespace

Result<CommandLine> readCommandLine(const std::vector<std::string>& arguments) {
  Result<std::vector<Item>> read = readItems(arguments);
  DALMORET_RETURN_IF_FAILED(read);
  const std::vector<Item> items = std::move(read).value();

  // The mode: at most one; --help with a mode that has its own help goes to it.
  const ModeRow* mode = nullptr;
  bool help = false;
  for (const Item& item : items) {
    if (item.mode == nullptr) continue;
    if (item.mode->mode == RunMode::help) {
      help = true;
      continue;
    }
    if (mode != nullptr && mode != item.mode) {
      return Refusal{translate("choose one of {1} and {2}", {mode->name, item.mode->name})};
    }
    mode = item.mode;
  }
  if (help && mode != nullptr && mode->mode == RunMode::version) {
    return Refusal{translate("choose one of {1} and {2}", {"--help", "--version"})};
  }
  if (help && (mode == nullptr || (mode->bit & kModesWithHelp) == 0)) {
    return CommandLine{RunMode::help, {}};
  }

  // Every option with a mode that takes it.
  const ModeSet modeBits = mode == nullptr ? kScreens : mode->bit;
  ModeSet implied = kScreens;
  std::string_view impliedBy;  // the option that narrowed `implied`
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
    if (option.form != ValueForm::none && option.form != ValueForm::optionalChoice) {
      if (std::find(seen.begin(), seen.end(), option.name) != seen.end()) {
        return Refusal{translate("{1} is given twice", {option.name})};
      }
      seen.push_back(option.name);
    }
    if ((option.modes & modeBits) == 0) {
      const std::string goesWith = modeNames(option.modes);
      if (mode == nullptr) {
        const ModeRow& meant =
            modeOf((option.modes & kCalc) != 0 ? RunMode::calc : RunMode::headless);
        return Refusal{translate("{1} goes with {2}; did you mean {3}?",
                                 {option.name, goesWith, suggestion(meant, items)})};
      }
      return Refusal{translate("{1} is not an option of {2}; it goes with {3}",
                               {option.name, mode->name, goesWith})};
    }
    if (mode == nullptr) {
      if ((implied & option.modes) == 0) {
        return Refusal{
            translate("{1} goes with {2} and {3} with {4}; choose one",
                      {impliedBy, modeNames(implied), option.name, modeNames(option.modes)})};
      }
      if ((implied & option.modes) != implied) impliedBy = option.name;
      implied &= option.modes;
    }
  }

  CommandLine line;
  if (mode != nullptr) {
    line.mode = mode->mode;
  } else if (implied == kWindow) {
    line.mode = RunMode::window;
  } else if (implied == kTerminal) {
    line.mode = RunMode::terminal;
  }
  for (const Item& item : items) {
    if (item.mode != nullptr && item.mode->mode != RunMode::help) continue;
    if (item.mode != nullptr) {
      line.options.emplace_back("--help");
    } else if (item.option == nullptr) {
      line.options.push_back(item.value);
    } else if (item.option->form == ValueForm::choice ||
               (item.option->form == ValueForm::optionalChoice && !item.value.empty())) {
      line.options.push_back(std::string(item.option->name) + "=" + item.value);
    } else {
      line.options.emplace_back(item.option->name);
      if (item.option->form == ValueForm::separate) line.options.push_back(item.value);
    }
  }
  return line;
}

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#include "hosts/terminal/terminal_capabilities.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/terminal/terminal_session.hpp"
#include "render/terminal_kitty.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {
namespace {

using Clock = std::chrono::steady_clock;

// How long the terminal's answers to the start-up queries are awaited.
constexpr int kProbeTimeoutMs = 300;

// Both the terminal's answers and keys such as the arrows begin with this byte, so ProbeReader has
// to read on to tell them apart.
constexpr char kEscape = '\x1b';

// The numbers of a parameter list such as "62;4;22", empty fields as 0.
std::vector<int> numbersOf(std::string_view parameters) {
  // There is always at least one number: "62;4;22" gives 62, 4, 22, "6;;8" gives 6, 0, 8, and an
  // empty list gives a single 0. Callers can thus rely on positions.
  std::vector<int> numbers;
  while (true) {
    const std::size_t end = parameters.find(';');
    const std::string_view field = parameters.substr(0, end);
    int value = 0;
    // With no digits to read, from_chars leaves `value` at the 0 set above.
    std::from_chars(field.data(), field.data() + field.size(), value);
    numbers.push_back(value);
    if (end == std::string_view::npos) break;
    parameters.remove_prefix(end + 1);
  }
  return numbers;
}

}  // namespace

// Unicode needs both a UTF-8 locale and a terminal other than the Linux console, which is ruled
// out by its TERM even when the locale is UTF-8.
CharacterSet characterSetOf(const char* term, bool utf8Locale) {
  if (!utf8Locale) return CharacterSet::blocksAndLines;
  if (term != nullptr && std::string_view(term).starts_with("linux")) {
    return CharacterSet::blocksAndLines;
  }
  return CharacterSet::unicode;
}

bool localeIsUtf8() {
  // Asks the C library without leaving its locale changed for the program.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  // A copy is needed, since a later setlocale call may overwrite the string that the C library
  // returned.
  const std::string saved = current != nullptr ? current : "C";
  bool utf8 = false;
  // The empty name takes the locale from the environment; only then does nl_langinfo speak of the
  // user's character set.
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  } else {
    // A locale that is not installed here: its name still tells.
    const char* name = nullptr;
    // This is the order in which the C library itself consults them, and the first one that is set
    // and not empty decides: LC_ALL=C hides a UTF-8 LANG.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      name = std::getenv(variable);
      if (name != nullptr && *name != '\0') break;
    }
    const std::string_view named = name != nullptr ? name : "";
    utf8 = named.find("UTF-8") != std::string_view::npos ||
           named.find("utf8") != std::string_view::npos ||
           named.find("UTF8") != std::string_view::npos ||
           named.find("utf-8") != std::string_view::npos;
  }
  // Reached on both branches, so the program goes on with the locale it had.
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

// The checks run from the strongest evidence to the weakest: a console is settled by TERM, then
// COLORTERM must match a known word exactly, then TERM may contain "256color", as "xterm-256color"
// does. Anything else gets sixteen colours.
ColourDepth colourDepthOf(const char* colorterm, const char* term) {
  // The Linux console has the sixteen colours whatever a COLORTERM brought
  // along from elsewhere claims.
  if (term != nullptr && std::string_view(term).starts_with("linux")) return ColourDepth::colours16;
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return ColourDepth::trueColour;
  }
  if (term != nullptr && std::strstr(term, "256color") != nullptr) return ColourDepth::colours256;
  return ColourDepth::colours16;
}

std::string probeQueries(KittyQuery kitty) {
  constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  std::string queries;
  if (kitty == KittyQuery::plain) queries += kKittyQuery;
  if (kitty == KittyQuery::throughTmux) queries += tmuxPassthrough(kKittyQuery);
  // In order, these ask for the cell size, the window size, the terminal's name and version, the
  // sixel geometry and the device attributes. The attributes must stay last: terminals answer in
  // order and nearly all answer this one, so probeTerminal takes its reply as the end of the
  // answers.
  queries +=
      "\x1b[16t"
      "\x1b[14t"
      "\x1b[>0q"
      "\x1b[?2;1;0S"
      "\x1b[c";
  return queries;
}

// Sorts input into answers, which go to `answers`, and keystrokes, which go to `typed` in the
// order they came. A read may end in the middle of a sequence, so the unfinished tail stays in
// `pending` and is read again from its escape when more bytes arrive.
void ProbeReader::feed(std::string_view bytes, std::string& typed) {
  pending.append(bytes);
  std::size_t start = 0;
  while (start < pending.size()) {
    if (pending[start] != kEscape) {
      typed.push_back(pending[start++]);
      continue;
    }
    // A lone escape may be the Escape key or the start of an answer, so it waits for the next byte
    // or for finish().
    if (start + 1 >= pending.size()) break;
    const char kind = pending[start + 1];
    if (kind == '[') {
      // A control sequence ends at its first byte from '@' to '~'; the parameters before it,
      // digits and semicolons among them, lie below that range.
      std::size_t end = start + 2;
      while (end < pending.size() && !(pending[end] >= '@' && pending[end] <= '~')) ++end;
      if (end >= pending.size()) break;
      // This view points into `pending`, so nothing may be erased from it until the loop is over.
      const std::string_view parameters(pending.data() + start + 2, end - start - 2);
      // A sequence that is no answer (an arrow key) was typed.
      if (!takeControlSequence(parameters, pending[end])) {
        typed.append(pending, start, end + 1 - start);
      }
      start = end + 1;
      continue;
    }
    if (kind == '_' || kind == 'P') {
      // These strings end with escape and backslash. The body passed on has neither its introducer
      // nor this terminator.
      const std::size_t terminator = pending.find("\x1b\\", start + 2);
      if (terminator == std::string::npos) break;
      takeControlString(kind, std::string_view(pending.data() + start + 2, terminator - start - 2));
      start = terminator + 2;
      continue;
    }
    if (kind == ']') {
      // An answer the program did not ask for (a colour, say): dropped.
      const std::size_t terminator = pending.find_first_of("\a\x1b", start + 2);
      if (terminator == std::string::npos) break;
      if (pending[terminator] == '\a') {
        start = terminator + 1;
        continue;
      }
      if (terminator + 1 >= pending.size()) break;
      // Cut short by another sequence, which is read on its own.
      start = pending[terminator + 1] == '\\' ? terminator + 2 : terminator;
      continue;
    }
    // Escape followed by any other character is what Alt with a key sends, so both bytes count as
    // typed.
    typed.append(pending, start, 2);
    start += 2;
  }
  pending.erase(0, start);
}

// Call this once no more answers are awaited: what is still unfinished, such as a single Escape
// key press, is then given back as typed.
void ProbeReader::finish(std::string& typed) {
  typed += pending;
  pending.clear();
}

void ProbeReader::takeControlString(char introducer, std::string_view body) {
  if (introducer == '_' && body.substr(0, 1) == "G") {
    // "Gi=31;OK" when the terminal shows kitty images, an error text else.
    const std::size_t separator = body.find(';');
    // In "Gi=31;OK" the separator is at 5, so the four characters from 1 are "i=31", the number
    // that probeQueries sent. An answer with another number or an error text leaves `kitty` as it
    // was.
    if (separator != std::string_view::npos && body.substr(1, separator - 1) == "i=31" &&
        body.substr(separator + 1) == "OK") {
      answers.kitty = true;
    }
  } else if (introducer == 'P' && body.substr(0, 2) == ">|") {
    // The mark ">|" is cut off, so ">|iTerm2" is kept as "iTerm2", the start that chooseProtocol
    // looks for.
    answers.version = std::string(body.substr(2));
  }
}

// True means the sequence is swallowed, even when its numbers are of no use; false makes feed()
// pass it on as typed.
bool ProbeReader::takeControlSequence(std::string_view parameters, char final) {
  if (final == 'c' && parameters.substr(0, 1) == "?") {
    answers.attributesSeen = true;
    // The question mark is dropped first: "?62;4;22" becomes 62, 4, 22, where the loop finds the 4
    // at index 1.
    const std::vector<int> attributes = numbersOf(parameters.substr(1));
    // The first number is the terminal's class; 4 among the rest is sixel.
    for (std::size_t index = 1; index < attributes.size(); ++index) {
      if (attributes[index] == 4) answers.sixel = true;
    }
  } else if (final == 't') {
    const std::vector<int> numbers = numbersOf(parameters);
    // The terminal gives height before width: "6;16;8" is a cell 8 wide and 16 high, hence the
    // swapped indexes here and for the window below.
    if (numbers.size() == 3 && numbers[0] == 6) answers.cell = {numbers[2], numbers[1]};
    if (numbers.size() == 3 && numbers[0] == 4) {
      answers.windowWidthPx = numbers[2];
      answers.windowHeightPx = numbers[1];
    }
  } else if (final == 'S' && parameters.substr(0, 1) == "?") {
    const std::vector<int> numbers = numbersOf(parameters.substr(1));
    // "?2;0;W;H": the sixel geometry item, status success.
    if (numbers.size() == 4 && numbers[0] == 2 && numbers[1] == 0) {
      answers.sixelWidthPx = numbers[2];
      answers.sixelHeightPx = numbers[3];
    }
  } else {
    return false;
  }
  return true;
}

// Three sources are tried in turn: the window size passed in, the cell size the terminal reported,
// and the window size it reported. A window of 800 by 600 pixels with 80 columns and 24 rows gives
// cells of 10 by 25; divisions round down. An empty size means unknown.
CellSizePx cellSizeOf(TerminalSize size, int windowWidthPx, int windowHeightPx,
                      const TerminalReplies& replies) {
  // Keeps the divisions below from dividing by zero.
  if (size.columns <= 0 || size.rows <= 0) return {};
  if (windowWidthPx > 0 && windowHeightPx > 0) {
    return {windowWidthPx / size.columns, windowHeightPx / size.rows};
  }
  if (replies.cell.widthPx > 0 && replies.cell.heightPx > 0) return replies.cell;
  if (replies.windowWidthPx > 0 && replies.windowHeightPx > 0) {
    return {replies.windowWidthPx / size.columns, replies.windowHeightPx / size.rows};
  }
  return {};
}

// A protocol the user names is returned without asking whether the terminal claims it. Only the
// automatic choice weighs the replies, and a null result means drawing with characters.
const ImageProtocol* chooseProtocol(GraphicsChoice choice, const TerminalReplies& replies,
                                    CellSizePx cell) {
  switch (choice) {
    case GraphicsChoice::kitty:
      return &kKittyImages;
    case GraphicsChoice::sixel:
      return &kSixelImages;
    case GraphicsChoice::iterm:
      return &kItermImages;
    case GraphicsChoice::blocks:
      return nullptr;
    case GraphicsChoice::automatic:
      break;
  }
  // Without a cell size the automatic choice does not use images, whatever the terminal can show.
  if (cell.widthPx <= 0 || cell.heightPx <= 0) return nullptr;
  // The order is the preference: a terminal that reports both kitty images and sixel gets kitty
  // images.
  if (replies.kitty) return &kKittyImages;
  if (replies.sixel) return &kSixelImages;
  if (replies.version.starts_with("iTerm2")) return &kItermImages;
  return nullptr;
}

TerminalReplies probeTerminal(KittyQuery kitty, std::string& typed) {
  writeToTerminal(probeQueries(kitty));
  ProbeReader reader;
  // One fixed deadline for all the answers, on a clock that does not jump, so bytes that trickle
  // in cannot stretch the wait.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
  while (!reader.replies().attributesSeen) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, static_cast<int>(left.count())) <= 0) break;
    char bytes[256];
    const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (count <= 0) break;
    reader.feed(std::string_view(bytes, static_cast<std::size_t>(count)), typed);
  }
  // Runs however the loop ended, so keys pressed during the probe are not lost when the terminal
  // stays silent.
  reader.finish(typed);
  return reader.replies();
}

bool tmuxPassthroughAllowed() {
  // Close-on-exec keeps the pipe's own descriptors out of the child; the duplicate made as its
  // standard output stays open there.
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Fixed arguments, no shell: tmux finds its server from TMUX.
  char tmux[] = "tmux";
  char show[] = "show-options";
  char flags[] = "-Apqv";
  char option[] = "allow-passthrough";
  char* arguments[] = {tmux, show, flags, option, nullptr};
  pid_t child = 0;
  const bool started = ::posix_spawnp(&child, "tmux", &actions, nullptr, arguments, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  std::string answer;
  if (started) {
    // tmux answers at once; a wedged one is not waited for long.
    pollfd ready{output[0], POLLIN, 0};
    char bytes[64];
    bool answered = false;
    // Each wait has its own limit, and the answer is capped at about two buffers, so a child that
    // keeps talking cannot hold the program here.
    while (answer.size() < 64 && ::poll(&ready, 1, kProbeTimeoutMs) > 0) {
      const ssize_t count = ::read(output[0], bytes, sizeof bytes);
      // Zero is the end of the output. It can come only because this process has closed its own
      // copy of the write end.
      if (count <= 0) {
        answered = true;
        break;
      }
      answer.append(bytes, static_cast<std::size_t>(count));
    }
    // A child that has not finished its output is killed first, or the wait that follows could
    // block for as long as it runs.
    if (!answered) ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  ::close(output[0]);
  // Both "on" and "all" allow it. "off" matches neither, and nor does the empty answer left when
  // tmux could not be started.
  return answer.starts_with("on") || answer.starts_with("all");
}

}  // namespace dalmoret

// The terminal database's header defines macros with common names (columns,
// lines), so it comes after everything else and only this function uses it.
#include <term.h>

namespace dalmoret {

// An empty result means there is no known reason to refuse the terminal, not that it was found in
// the database.
std::string unusableTerminalReason(const char* term) {
  if (term == nullptr || *term == '\0') {
    return translate("TERM is not set, so the kind of terminal is unknown");
  }
  if (std::strcmp(term, "dumb") == 0)
    return translate("the terminal (TERM={1}) cannot place the cursor", {"dumb"});
  int status = 0;
  // Passing `status` makes setupterm return its error instead of printing a message and ending the
  // program. A terminal the database does not know is let through.
  if (setupterm(term, STDOUT_FILENO, &status) != 0 || status != 1) return {};
  const char* cursorAddress = tigetstr(const_cast<char*>("cup"));
  const bool hardCopy = tigetflag(const_cast<char*>("hc")) > 0;
  // Frees the entry just loaded. The string found in it may go too, so afterwards `cursorAddress`
  // is only compared with null.
  del_curterm(cur_term);
  if (hardCopy || cursorAddress == nullptr) {
    return translate("the terminal (TERM={1}) cannot place the cursor", {term});
  }
  return {};
}

}  // namespace dalmoret

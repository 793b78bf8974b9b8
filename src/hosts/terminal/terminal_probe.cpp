/*
 * Separates a terminal's answers from keys typed at the same time and picks an image protocol from
 * them. The bytes that come back after probeQueries is sent go through ProbeReader::feed, which
 * records answers and passes the rest on as typed; a sequence cut off by the end of a read waits
 * in `pending` for the next call. finish comes last and releases what is still waiting. The
 * recorded replies then help cellSizeOf find the cell size, and chooseProtocol weighs both against
 * the user's choice.
 */
#include "hosts/terminal/terminal_probe.hpp"

#include <charconv>
#include <vector>

namespace dalmoret {
namespace {

constexpr char kEscape = '\x1b';

// The numbers of a parameter list such as "62;4;22", empty fields as 0.
std::vector<int> numbersOf(std::string_view parameters) {
  std::vector<int> numbers;
  while (true) {
    const std::size_t end = parameters.find(';');
    const std::string_view field = parameters.substr(0, end);
    int value = 0;
    // A field that is empty, not a number or too large leaves `value` at 0. Each field gives an
    // entry, so positions hold: "4;" gives 4 and 0, and an empty list gives a single 0.
    std::from_chars(field.data(), field.data() + field.size(), value);
    numbers.push_back(value);
    if (end == std::string_view::npos) break;
    parameters.remove_prefix(end + 1);
  }
  return numbers;
}

}  // namespace

std::string_view probeQueries() {
  // The id 31 must agree with the one takeControlString looks for. AAAA is base64 for the three
  // bytes of one 24-bit pixel.
  return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
         "\x1b[16t"
         "\x1b[14t"
         "\x1b[>0q"
         "\x1b[?2;1;0S"
         "\x1b[c";
}

void ProbeReader::feed(std::string_view bytes, std::string& typed) {
  // Joined to what the last call left over, so a sequence split between two reads is seen whole.
  pending.append(bytes);
  std::size_t start = 0;
  while (start < pending.size()) {
    if (pending[start] != kEscape) {
      typed.push_back(pending[start++]);
      continue;
    }
    // An escape at the very end may be a key or the start of an answer; it waits for the next
    // bytes or for finish.
    if (start + 1 >= pending.size()) break;
    const char kind = pending[start + 1];
    if (kind == '[') {
      // Parameters run up to the first byte from '@' to '~', which ends the sequence. If it has
      // not arrived, everything from the escape on is kept and scanned again next time.
      std::size_t end = start + 2;
      while (end < pending.size() && !(pending[end] >= '@' && pending[end] <= '~')) ++end;
      if (end >= pending.size()) break;
      // A view into `pending`, valid because nothing is erased from it before the loop is over.
      const std::string_view parameters(pending.data() + start + 2, end - start - 2);
      // A sequence that is no answer (an arrow key) was typed.
      if (!takeControlSequence(parameters, pending[end])) {
        typed.append(pending, start, end + 1 - start);
      }
      start = end + 1;
      continue;
    }
    if (kind == '_' || kind == 'P') {
      const std::size_t terminator = pending.find("\x1b\\", start + 2);
      if (terminator == std::string::npos) break;
      // Strings of these two kinds are dropped even when not understood, so none of their text
      // arrives as typed keys.
      takeControlString(kind, std::string_view(pending.data() + start + 2, terminator - start - 2));
      start = terminator + 2;
      continue;
    }
    // Any other escape pair, such as Alt with a letter, was typed. For a longer one like escape,
    // O, A, the next round passes on the A, in order.
    typed.append(pending, start, 2);
    start += 2;
  }
  pending.erase(0, start);
}

void ProbeReader::finish(std::string& typed) {
  typed += pending;
  pending.clear();
}

void ProbeReader::takeControlString(char introducer, std::string_view body) {
  if (introducer == '_' && body.substr(0, 1) == "G") {
    // "Gi=31;OK" when the terminal shows kitty images, an error text else.
    const std::size_t separator = body.find(';');
    // In "Gi=31;OK" the separator is at 5, so the four characters after the G are compared with
    // the id.
    if (separator != std::string_view::npos && body.substr(1, separator - 1) == "i=31" &&
        body.substr(separator + 1) == "OK") {
      answers.kitty = true;
    }
  } else if (introducer == 'P' && body.substr(0, 2) == ">|") {
    answers.version = std::string(body.substr(2));
  }
}

// True means that the sequence is swallowed, even if its numbers are not of use: a 't' report of
// another kind changes nothing but is not typed either.
bool ProbeReader::takeControlSequence(std::string_view parameters, char final) {
  if (final == 'c' && parameters.substr(0, 1) == "?") {
    answers.attributesSeen = true;
    const std::vector<int> attributes = numbersOf(parameters.substr(1));
    // The first number is the terminal's class; 4 among the rest is sixel.
    for (std::size_t index = 1; index < attributes.size(); ++index) {
      if (attributes[index] == 4) answers.sixel = true;
    }
  } else if (final == 't') {
    const std::vector<int> numbers = numbersOf(parameters);
    // Reports give the height before the width: "6;20;10" is a cell 10 wide and 20 high. Kind 4
    // below is the window, in the same order.
    if (numbers.size() == 3 && numbers[0] == 6) answers.cell = {numbers[2], numbers[1]};
    if (numbers.size() == 3 && numbers[0] == 4) {
      answers.windowWidth_px = numbers[2];
      answers.windowHeight_px = numbers[1];
    }
  } else if (final == 'S' && parameters.substr(0, 1) == "?") {
    const std::vector<int> numbers = numbersOf(parameters.substr(1));
    // "?2;0;W;H": the sixel geometry item, status success.
    if (numbers.size() == 4 && numbers[0] == 2 && numbers[1] == 0) {
      answers.sixelWidth_px = numbers[2];
      answers.sixelHeight_px = numbers[3];
    }
  } else {
    return false;
  }
  return true;
}

std::optional<GraphicsChoice> graphicsChoiceOf(std::string_view name) {
  if (name == "auto") return GraphicsChoice::kAuto;
  if (name == "kitty") return GraphicsChoice::kKitty;
  if (name == "sixel") return GraphicsChoice::kSixel;
  if (name == "iterm") return GraphicsChoice::kIterm;
  if (name == "blocks") return GraphicsChoice::kBlocks;
  return std::nullopt;
}

// Sources are tried in order and the first with both sides above 0 wins. Divisions round down: 805
// pixels over 80 columns give 10.
CellSizePx cellSizeOf(TerminalSize size, int windowWidth_px, int windowHeight_px,
                      const TerminalReplies& replies) {
  if (size.columns <= 0 || size.rows <= 0) return {};
  if (windowWidth_px > 0 && windowHeight_px > 0) {
    return {windowWidth_px / size.columns, windowHeight_px / size.rows};
  }
  if (replies.cell.width_px > 0 && replies.cell.height_px > 0) return replies.cell;
  if (replies.windowWidth_px > 0 && replies.windowHeight_px > 0) {
    return {replies.windowWidth_px / size.columns, replies.windowHeight_px / size.rows};
  }
  return {};
}

std::optional<ImageProtocol> chooseProtocol(GraphicsChoice choice, const TerminalReplies& replies,
                                            CellSizePx cell) {
  // A protocol asked for by name is taken without looking at the replies or the cell size.
  switch (choice) {
    case GraphicsChoice::kKitty:
      return ImageProtocol::kKitty;
    case GraphicsChoice::kSixel:
      return ImageProtocol::kSixel;
    case GraphicsChoice::kIterm:
      return ImageProtocol::kIterm;
    case GraphicsChoice::kBlocks:
      return std::nullopt;
    case GraphicsChoice::kAuto:
      break;
  }
  // Also catches a side that cellSizeOf rounded down to 0.
  if (cell.width_px <= 0 || cell.height_px <= 0) return std::nullopt;
  if (replies.kitty) return ImageProtocol::kKitty;
  if (replies.sixel) return ImageProtocol::kSixel;
  if (replies.version.starts_with("iTerm2")) return ImageProtocol::kIterm;
  return std::nullopt;
}

}  // namespace dalmoret

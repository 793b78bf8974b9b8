// SPDX-License-Identifier: MIT
#pragma once

// What the program knows of the terminal it runs in: from the environment
// and the terminal database, whether it can be used at all, its colours and
// the characters its font can be trusted with; from the terminal itself, the
// answers to a few queries sent at the start, which the terminal answers
// within a short wait or not at all. Every terminal answers the device
// attributes query, which goes last, so its answer ends the wait early.
// All pure but probeTerminal and the terminal database look-up.

#include <optional>
#include <string>
#include <string_view>

#include "hosts/terminal/terminal_options.hpp"
#include "render/terminal_cells.hpp"
#include "render/terminal_colours.hpp"
#include "render/terminal_image.hpp"

namespace dalmoret {

// Why the terminal named by TERM (null when unset) cannot show the program:
// no TERM, "dumb", or a terminal the database knows without cursor
// addressing. Empty when it can; a terminal the database does not know is
// given the benefit of the doubt.
std::string unusableTerminalReason(const char* term);

// The Linux console's font and a locale that is not UTF-8 get blocks and box
// drawing only.
CharacterSet characterSetOf(const char* term, bool utf8Locale);

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) encodes text as UTF-8.
bool localeIsUtf8();

// What the terminal claims: 24-bit colour when COLORTERM says truecolor or
// 24bit, 256 colours when TERM names a 256-colour terminal, else (and always
// on the Linux console) the 16 ANSI colours. Either may be null (unset).
ColourDepth colourDepthOf(const char* colorterm, const char* term);

// Whether the queries ask for kitty images: plainly, wrapped for tmux's
// passthrough, or not at all (inside tmux without it, where tmux would take
// the query for a pane title).
enum class KittyQuery { plain, throughTmux, none };

// The queries: a kitty graphics query (an image the terminal checks but
// does not keep), the cell size and the window size in pixels, the
// terminal's name and version, the largest sixel image, and the primary
// device attributes.
std::string probeQueries(KittyQuery kitty);

struct TerminalReplies {
  bool attributesSeen = false;  // the device attributes arrived
  bool sixel = false;           // they list sixel graphics
  bool kitty = false;           // the kitty graphics query was answered OK
  std::string version;          // the terminal's name and version, if it told
  CellSizePx cell;              // the cell size in pixels, if it told
  int windowWidthPx = 0;        // the text area in pixels, if it told
  int windowHeightPx = 0;
  int sixelWidthPx = 0;  // the largest sixel image, if it told
  int sixelHeightPx = 0;
};

// Takes the bytes the terminal sends while the answers are awaited. Bytes
// that are no answer are keys typed meanwhile and go to `typed` in order.
class ProbeReader {
 public:
  void feed(std::string_view bytes, std::string& typed);
  // Nothing more will come: an unfinished sequence counts as typed.
  void finish(std::string& typed);
  const TerminalReplies& replies() const { return answers; }

 private:
  void takeControlString(char introducer, std::string_view body);
  // False when the sequence is no answer.
  bool takeControlSequence(std::string_view parameters, char final);

  TerminalReplies answers;
  std::string pending;
};

// The cell size in pixels: from the terminal's own window size report
// (`windowWidthPx` x `windowHeightPx` of the kernel's record, 0 when
// unknown), else from the answers; 0x0 when nothing told it.
CellSizePx cellSizeOf(TerminalSize size, int windowWidthPx, int windowHeightPx,
                      const TerminalReplies& replies);

// The protocol to show the screen with, none for characters. `kAuto` takes
// what the terminal said it can do (kitty, then sixel, then the iTerm2
// images of a terminal that names itself so) once its cell size is known;
// the others are taken as asked.
const ImageProtocol* chooseProtocol(GraphicsChoice choice, const TerminalReplies& replies,
                                    CellSizePx cell);

// Sends the queries to standard output and reads the answers from standard
// input for a short while. Keys typed meanwhile are kept in `typed`.
TerminalReplies probeTerminal(KittyQuery kitty, std::string& typed);

// Inside tmux: whether its allow-passthrough option is on for this pane, as
// `tmux show-options` tells (false when tmux cannot be asked).
bool tmuxPassthroughAllowed();

}  // namespace dalmoret

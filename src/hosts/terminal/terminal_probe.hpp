#pragma once

// What the terminal says about itself. At the start the host sends a few
// queries and reads the answers for a short while; a terminal that does not
// know a query stays silent on it. Every terminal answers the device
// attributes query, which goes last, so its answer ends the wait early.
// Pure: the host does the reading and hands the bytes over.

#include <optional>
#include <string>
#include <string_view>

#include "hosts/terminal/terminal_image.hpp"

namespace dalmoret {

// The queries: a kitty graphics query (an image the terminal checks but
// does not keep), the cell size and the window size in pixels, the
// terminal's name and version, the largest sixel image, and the primary
// device attributes.
std::string_view probeQueries();

struct TerminalReplies {
  bool attributesSeen = false;  // the device attributes arrived
  bool sixel = false;           // they list sixel graphics
  bool kitty = false;           // the kitty graphics query was answered OK
  std::string version;          // the terminal's name and version, if it told
  CellSizePx cell;              // the cell size in pixels, if it told
  int windowWidth_px = 0;       // the text area in pixels, if it told
  int windowHeight_px = 0;
  int sixelWidth_px = 0;  // the largest sixel image, if it told
  int sixelHeight_px = 0;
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

// --graphics=auto|kitty|sixel|iterm|blocks.
enum class GraphicsChoice { kAuto, kKitty, kSixel, kIterm, kBlocks };
std::optional<GraphicsChoice> graphicsChoiceOf(std::string_view name);

// The cell size in pixels: from the terminal's own window size report
// (`windowWidth_px` x `windowHeight_px` of the kernel's record, 0 when
// unknown), else from the answers; 0x0 when nothing told it.
CellSizePx cellSizeOf(TerminalSize size, int windowWidth_px, int windowHeight_px,
                      const TerminalReplies& replies);

// The protocol to show the screen with, none for characters. `kAuto` takes
// what the terminal said it can do (kitty, then sixel, then the iTerm2
// images of a terminal that names itself so) once its cell size is known;
// the others are taken as asked.
std::optional<ImageProtocol> chooseProtocol(GraphicsChoice choice, const TerminalReplies& replies,
                                            CellSizePx cell);

}  // namespace dalmoret

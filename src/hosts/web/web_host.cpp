// SPDX-License-Identifier: MIT
#include "hosts/web/web_host.hpp"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "hosts/common/poll_pacer.hpp"
#include "hosts/common/run_end.hpp"
#include "hosts/web/dom_keys.hpp"
#include "render/screen_pixels.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/text.hpp"

// The browser side, in web/page.js: Module.page.show draws an RGBA picture
// into the canvas and the text rows into the mirror, beep sounds the bell,
// wait resolves after the time given or at the next key of the program's,
// ended offers a new start (with the program's report of what went wrong,
// if any) and resolves when the user takes it.

// clang-format off
EM_JS(void, pageShow, (const std::uint8_t* rgba, int widthPx, int heightPx, int firstRowPx,
                       int endRowPx, const char* rows), {
  Module.page.show(HEAPU8.subarray(rgba, rgba + widthPx * heightPx * 4), widthPx, heightPx,
                   firstRowPx, endRowPx, UTF8ToString(rows));
});
EM_JS(void, pageBeep, (), { Module.page.beep(); });
EM_ASYNC_JS(void, pageWait, (double milliseconds), { await Module.page.wait(milliseconds); });
EM_ASYNC_JS(void, pageEnded, (int status, const char* report), {
  await Module.page.ended(status, UTF8ToString(report));
});
// clang-format on

namespace dalmoret {
namespace {

// Empty polls are paced by the pacer every host shares: the program yields
// to the browser until real time catches up with its polls, about twice a
// second while it waits, and a key ends the wait at once. While a picture
// builds up, each record stands for kDrawingPauseMs and the program yields
// for one display frame at a time.
constexpr double kDrawingPauseMs = 3.0;
constexpr double kShortestDrawingWaitMs = 16.0;

// Keys typed while the program is busy wait here; past this many the oldest
// are kept and the newest dropped, as a PC keyboard buffer does.
constexpr std::size_t kTypeAheadLimit = 64;

constexpr int kGraphicsColumns = 40;

// The page writes each event's key value and then its code here, UTF-8 and
// NUL-ended, each in its half, before calling dalmoretKeyDown.
constexpr std::size_t kKeyFieldSize = 32;
std::array<char, 2 * kKeyFieldSize> keyBuffer{};
std::deque<Text> typedKeys;

// The characters of the text grid, row by row in UTF-8, one line a row
// without trailing blanks: what was printed into each cell of the graphics
// screen, or the cells of the text screen.
std::string textRows(const ScreenView& view) {
  const bool wide = !view.graphics && view.textColumns == kMaxTextColumns;
  const int columns = wide ? kMaxTextColumns : kGraphicsColumns;
  std::string rows;
  for (int row = 0; row < kTextRows; ++row) {
    Text text(reinterpret_cast<const char*>(view.cells + row * kMaxTextColumns),
              static_cast<std::size_t>(columns));
    std::replace(text.begin(), text.end(), '\0', ' ');
    text.erase(text.find_last_not_of(' ') + 1);
    rows += toUtf8(text);
    if (row + 1 < kTextRows) rows += '\n';
  }
  return rows;
}

// The page shows a report as a paragraph of its own, without the line
// break that ends it on standard error.
std::string pageReport(std::string report) {
  if (!report.empty() && report.back() == '\n') report.pop_back();
  return report;
}

class WebHost final : public Host {
 public:
  std::string pollKey(const ScreenView& screen) override {
    const PollPacer::Clock::time_point now = PollPacer::Clock::now();
    if (!typedKeys.empty()) {
      pacer.keyTaken(now);
      Text key = std::move(typedKeys.front());
      typedKeys.pop_front();
      return key;
    }
    const bool changed = !shownOnce || screen.generation != shownGeneration;
    const PollPacer::Clock::duration wait = pacer.emptyPoll(now, changed);
    if (wait > PollPacer::Clock::duration::zero()) {
      pageWait(std::chrono::duration<double, std::milli>(wait).count());
    }
    // The browser paints it when the program next yields, a few polls on.
    show(screen);
    return {};
  }

  void beep() override { pageBeep(); }

  // The screen is shown before the program yields: the browser draws
  // nothing while the program runs anyway.
  void pauseForDrawing(const ScreenView& screen) override {
    const double now = emscripten_get_now();
    drawingPacedUntil = std::max(drawingPacedUntil, now) + kDrawingPauseMs;
    if (drawingPacedUntil - now < kShortestDrawingWaitMs) return;
    show(screen);
    pageWait(drawingPacedUntil - now);
  }

  // Draws the screen into the canvas and the mirror, when it changed. Only
  // the band of pixel rows that changed is converted and drawn again: a
  // blink redraws one text row, not the whole canvas. (The conversion runs
  // one pixel at a time, so it is kept free of anything that could throw.)
  void show(const ScreenView& screen) {
    if (shownOnce && screen.generation == shownGeneration) return;
    PaletteImage image = paletteScreen(screen);
    const auto rowBytes = static_cast<std::size_t>(image.widthPx);
    const bool sameShape = shownImage.widthPx == image.widthPx &&
                           shownImage.heightPx == image.heightPx &&
                           shownImage.colours == image.colours;
    int firstRowPx = 0;
    int endRowPx = image.heightPx;
    if (sameShape) {
      const auto rowDiffers = [&](int rowPx) {
        const std::size_t start = static_cast<std::size_t>(rowPx) * rowBytes;
        return std::memcmp(image.indexes.data() + start, shownImage.indexes.data() + start,
                           rowBytes) != 0;
      };
      while (firstRowPx < endRowPx && !rowDiffers(firstRowPx)) ++firstRowPx;
      while (endRowPx > firstRowPx && !rowDiffers(endRowPx - 1)) --endRowPx;
    }
    rgba.resize(image.indexes.size() * 4);
    std::array<std::array<std::uint8_t, 4>, 4> colours{};
    for (std::size_t index = 0; index < colours.size(); ++index) {
      colours[index] = {image.colours[index].red, image.colours[index].green,
                        image.colours[index].blue, 255};
    }
    const std::size_t end = static_cast<std::size_t>(endRowPx) * rowBytes;
    for (std::size_t pixel = static_cast<std::size_t>(firstRowPx) * rowBytes; pixel < end;
         ++pixel) {
      std::memcpy(rgba.data() + pixel * 4, colours[image.indexes[pixel] & 3u].data(), 4);
    }
    pageShow(rgba.data(), image.widthPx, image.heightPx, firstRowPx, endRowPx,
             textRows(screen).c_str());
    shownImage = std::move(image);
    shownGeneration = screen.generation;
    shownOnce = true;
  }

 private:
  PollPacer pacer;
  double drawingPacedUntil = 0.0;
  std::uint64_t shownGeneration = 0;
  bool shownOnce = false;
  PaletteImage shownImage;
  std::vector<std::uint8_t> rgba;
};

}  // namespace

[[noreturn]] void runWeb(ProgramRunner runProgram, const std::string& pictureDir) {
  WebHost host;
  for (;;) {
    if (const Result<Done> entered = enterPictureDirectory(pictureDir); !entered.ok()) {
      const std::string report = "dalmoret: " + entered.refusal();
      pageEnded(exitCode(ExitStatus::failure), report.c_str());
      continue;
    }
    const ProgramOutcome outcome = runProgram(host);
    host.show(outcome.finalScreen);
    // The canvas shows the closing lines; the page adds only the report.
    const RunEnd end = runEndOf(outcome, RunEnder::program);
    pageEnded(end.status, pageReport(end.report).c_str());
    typedKeys.clear();
  }
}

}  // namespace dalmoret

extern "C" {

EMSCRIPTEN_KEEPALIVE char* dalmoretKeyBuffer() { return dalmoret::keyBuffer.data(); }

// Queues the key whose value and code the page wrote into the key buffer.
// Returns 1 when the key is the program's (the page then keeps it from the
// browser).
EMSCRIPTEN_KEEPALIVE int dalmoretKeyDown(unsigned modifiers) {
  using dalmoret::keyBuffer;
  using dalmoret::kKeyFieldSize;
  keyBuffer[kKeyFieldSize - 1] = '\0';
  keyBuffer[2 * kKeyFieldSize - 1] = '\0';
  dalmoret::Text key =
      dalmoret::keyTextOfDomKey(keyBuffer.data(), keyBuffer.data() + kKeyFieldSize, modifiers);
  if (key.empty()) return 0;
  if (dalmoret::typedKeys.size() < dalmoret::kTypeAheadLimit) {
    dalmoret::typedKeys.push_back(std::move(key));
  }
  return 1;
}

}  // extern "C"

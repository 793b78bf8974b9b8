// SPDX-License-Identifier: MIT
#include "hosts/window/window_host.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "hosts/common/poll_pacer.hpp"
#include "hosts/common/run_end.hpp"
#include "hosts/host_keys/host_keys.hpp"
#include "hosts/window/window_bell.hpp"
#include "hosts/window/window_display.hpp"
#include "hosts/window/window_icon_data.hpp"
#include "hosts/window/window_keys.hpp"
#include "render/screen_export.hpp"
#include "render/window_scaler.hpp"
#include "runtime/exit_status.hpp"
#include "runtime/printable.hpp"
#include "runtime/run_error.hpp"
#include "runtime/translation.hpp"

namespace dalmoret {
namespace {

using Clock = PollPacer::Clock;

constexpr const char* kWindowTitle = "Dalmoret V1.0";

// The longest time between two reads of the display's events when nothing
// said that one came: a key typed while the program is busy waits no longer.
constexpr auto kPumpInterval = std::chrono::milliseconds(50);
// Before each record of a picture drawn with pauses.
constexpr Uint32 kDrawingPauseMs = 3;
// How long the last screen stays before the window closes.
constexpr auto kClosingScreenTime = std::chrono::milliseconds(1500);
constexpr int kFallbackRefreshHz = 60;
// The bell waits this long after its samples were handed over before the
// sound device is paused, so the last of the tone still plays.
constexpr auto kBellTail = std::chrono::milliseconds(300);
constexpr int kBellSampleRateHz = 22050;

// The program's name, then the hint that names the host's keys or the note
// of the last of them pressed.
std::string windowTitle(const std::string& line) {
  return std::string(kWindowTitle) + " - " + line;
}

// The user closed the window: the run ends at once. Not derived from
// std::exception, so it passes through the program's own handlers.
struct WindowClosed {};

const char* const kNeedsDisplay = translatable(
    "The window needs an X11 or Wayland display; use --terminal, --headless or --calc without "
    "one.\n");

bool hasValue(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != '\0';
}

// Why SDL's video could not start.
std::string& videoFailure() {
  static std::string failure;
  return failure;
}

// Starts SDL's video, once: a check for a display leaves it running for the
// window that follows.
bool startVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  // Ctrl+C or a signal in the terminal that started the program ends it as
  // for any other program, rather than as a closed window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's own pixel buffer (shared memory on X11) rather than one
  // kept by a 3D renderer: the host redraws only what changed, and a
  // renderer would redraw the whole window each time, which costs a
  // software renderer far more than the picture itself.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Only the desktops named in the environment: SDL would otherwise fall
  // back to an invisible window. SDL_VIDEODRIVER, when set, still decides.
  std::string drivers = hasValue("DISPLAY") ? "x11" : "";
  if (hasValue("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
  videoFailure() = SDL_GetError();
  SDL_Quit();
  return false;
}

// SDL's video (and later audio) for as long as it lives.
class SdlSession {
 public:
  SdlSession() : ready(startVideo()) {}
  ~SdlSession() { SDL_Quit(); }
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  bool ready = false;
};

// The window for as long as it lives.
class SdlWindow {
 public:
  SdlWindow(const WindowOptions& options) {
    SDL_Rect usable{0, 0, 1280, 1024};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const int scale = initialWindowScale(usable.w, usable.h);
    const int heightPxPerScale = options.scaling == Scaling::square ? kScreenHeightPx : 240;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(windowTitle(hostKeysHint(Clipboard::offered)).c_str(),
                              SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kScreenWidthPx * scale, heightPxPerScale * scale, flags);
    if (window == nullptr) return;
    SDL_SetWindowMinimumSize(window, kScreenWidthPx, kScreenHeightPx);
    setIcon();
  }
  ~SdlWindow() {
    if (window != nullptr) SDL_DestroyWindow(window);
  }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  SDL_Window* window = nullptr;

 private:
  void setIcon() {
    // SDL only reads the pixels; the array stays constant.
    void* pixels = const_cast<std::uint8_t*>(kIconRgba.data());
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, kIconSizePx, kIconSizePx, 32,
                                                           kIconSizePx * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
};

// Standard error is quiet while this lives: a sound library that finds no
// device says so there itself, and the bell is to stay silent without one.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved = ::dup(STDERR_FILENO);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) ::close(nowhere);
  }
  ~QuietStandardError() {
    if (saved < 0) return;
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved = -1;
};

// The bell through SDL audio. The device is opened at the first ring; when
// there is none the bell stays silent.
class Bell {
 public:
  // Sound ends before the window closes: SDL's audio threads may wake the
  // window's event queue, which must not happen once the window is gone.
  ~Bell() {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void ring(Clock::time_point now) {
    if (!opened) open();
    if (device == 0) return;
    // Rings close together queue one after the other, up to about a second.
    if (SDL_GetQueuedAudioSize(device) < static_cast<Uint32>(kBellSampleRateHz * 2)) {
      SDL_QueueAudio(device, tone.data(), static_cast<Uint32>(tone.size() * sizeof tone[0]));
    }
    SDL_PauseAudioDevice(device, 0);
    playing = true;
    lastQueued = now;
  }

  // Pauses the device once the tone has played, so an idle program keeps no
  // audio thread busy.
  void settle(Clock::time_point now) {
    if (!playing || SDL_GetQueuedAudioSize(device) != 0) {
      if (playing) lastQueued = now;
      return;
    }
    if (now - lastQueued < kBellTail) return;
    SDL_PauseAudioDevice(device, 1);
    playing = false;
  }

 private:
  void open() {
    opened = true;
    const QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted{};
    wanted.freq = kBellSampleRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    // SDL converts to whatever the device takes.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
      // No device: the audio subsystem goes at once, and its threads with it.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    tone = bellSamples(kBellSampleRateHz);
  }

  bool opened = false;
  bool playing = false;
  SDL_AudioDeviceID device = 0;
  std::vector<std::int16_t> tone;
  Clock::time_point lastQueued{};
};

WindowKey windowKeyOf(const SDL_Keysym& keysym) {
  // The keypad by its place on the keyboard, whatever Num Lock says.
  switch (keysym.scancode) {
    case SDL_SCANCODE_KP_ENTER:
      return WindowKey::keypadEnter;
    case SDL_SCANCODE_KP_0:
      return WindowKey::keypad0;
    case SDL_SCANCODE_KP_PERIOD:
      return WindowKey::keypadPeriod;
    default:
      break;
  }
  if (keysym.scancode >= SDL_SCANCODE_KP_1 && keysym.scancode <= SDL_SCANCODE_KP_9) {
    return static_cast<WindowKey>(static_cast<int>(WindowKey::keypad1) +
                                  (keysym.scancode - SDL_SCANCODE_KP_1));
  }
  if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) return WindowKey::letter;
  if (keysym.sym >= SDLK_F1 && keysym.sym <= SDLK_F12) {
    return static_cast<WindowKey>(static_cast<int>(WindowKey::f1) + (keysym.sym - SDLK_F1));
  }
  switch (keysym.sym) {
    case SDLK_RETURN:
      return WindowKey::enter;
    case SDLK_BACKSPACE:
      return WindowKey::backspace;
    case SDLK_ESCAPE:
      return WindowKey::escape;
    case SDLK_TAB:
      return WindowKey::tab;
    case SDLK_UP:
      return WindowKey::up;
    case SDLK_DOWN:
      return WindowKey::down;
    case SDLK_LEFT:
      return WindowKey::left;
    case SDLK_RIGHT:
      return WindowKey::right;
    case SDLK_HOME:
      return WindowKey::home;
    case SDLK_END:
      return WindowKey::end;
    case SDLK_PAGEUP:
      return WindowKey::pageUp;
    case SDLK_PAGEDOWN:
      return WindowKey::pageDown;
    case SDLK_INSERT:
      return WindowKey::insert;
    case SDLK_DELETE:
      return WindowKey::del;
    default:
      return WindowKey::other;
  }
}

class WindowHost final : public Host {
 public:
  WindowHost(SDL_Window* sdlWindow, Scaling scalingMode)
      : window(sdlWindow), x11Connection(x11ConnectionOf(sdlWindow)), scaling(scalingMode) {
    noteRefreshRate();
    SDL_StartTextInput();
  }

  std::string pollKey(const ScreenView& screen) override {
    Clock::time_point now = Clock::now();
    handleEvents(now);
    bell.settle(now);
    if (!keys.empty()) {
      pacer.keyTaken(now);
      std::string key = keys.take();
      if (const HostAction action = hostActionOf(key, Clipboard::offered);
          action != HostAction::none) {
        takeHostKey(action, screen);
        return {};
      }
      if (noteShown) {
        SDL_SetWindowTitle(window, windowTitle(hostKeysHint(Clipboard::offered)).c_str());
        noteShown = false;
      }
      return key;
    }
    // The window's own redraws (new, exposed, resized) wait for nothing.
    if (stale) show(screen, now);
    const Clock::duration sleep = pacer.emptyPoll(now, screen.generation != shownGeneration);
    if (sleep > Clock::duration::zero()) {
      const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(sleep).count();
      // What the display sends meanwhile ends the sleep; the next poll reads
      // it, and a key there is answered at once.
      eventsWaiting = waitForDisplay(x11Connection, static_cast<int>(milliseconds));
      if (eventsWaiting) return {};
      now = Clock::now();
    }
    show(screen, now);
    return {};
  }

  void beep() override { bell.ring(Clock::now()); }

  void designShown(const TypedDesign& design) override { shownDesign = design; }

  void pauseForDrawing(const ScreenView& screen) override {
    const Clock::time_point now = Clock::now();
    handleEvents(now);
    show(screen, now);
    SDL_Delay(kDrawingPauseMs);
  }

  // Long work that polls no key still notices a closed window.
  void checkForInterrupt() override { handleEvents(Clock::now()); }

  // Shows the screen the program ended on for a moment. The user may close
  // the window sooner.
  void showClosingScreen(const ScreenView& screen) {
    stale = true;
    const Clock::time_point end = Clock::now() + kClosingScreenTime;
    try {
      for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
        handleEvents(now);
        presentIfDue(screen, now);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        eventsWaiting =
            waitForDisplay(x11Connection, static_cast<int>(std::max<long long>(1, left.count())));
      }
    } catch (const WindowClosed&) {
    }
  }

 private:
  // The note stays in the title until the next key for the program.
  void takeHostKey(HostAction action, const ScreenView& screen) {
    Result<std::string> outcome = std::string();
    switch (action) {
      case HostAction::saveSheet:
        outcome = saveDesignSheet(shownDesign, Opening::withDesktop);
        break;
      case HostAction::savePicture:
        outcome = saveScreenPicture(screen);
        break;
      case HostAction::copyText:
        if (SDL_SetClipboardText(screenText(screen).c_str()) != 0) {
          outcome = Refusal{SDL_GetError()};
        }
        break;
      case HostAction::none:
        return;
    }
    SDL_SetWindowTitle(window, windowTitle(hostActionNote(action, outcome)).c_str());
    noteShown = true;
  }

  // Presents the screen when due. Presenting may read events from the
  // display into SDL's queue, where a sleep on the display would not see
  // them, so they are taken at once.
  void show(const ScreenView& screen, Clock::time_point now) {
    if (!presentIfDue(screen, now)) return;
    eventsWaiting = true;
    handleEvents(now);
  }

  // Reading the display costs a dozen system calls, so it is done when a
  // sleep ended because the display sent something, or else every
  // kPumpInterval; in between, the polls only take what SDL has queued.
  void handleEvents(Clock::time_point now) {
    if (eventsWaiting || now - lastPump >= kPumpInterval) {
      SDL_PumpEvents();
      lastPump = now;
      eventsWaiting = false;
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      switch (event.type) {
        case SDL_QUIT:
          throw WindowClosed{};
        case SDL_WINDOWEVENT:
          windowEvent(event.window.event);
          break;
        case SDL_KEYDOWN:
          keyDown(event.key.keysym);
          break;
        case SDL_TEXTINPUT:
          keys.textInput(event.text.text);
          break;
        default:
          break;
      }
    }
  }

  void windowEvent(Uint8 what) {
    switch (what) {
      case SDL_WINDOWEVENT_CLOSE:
        throw WindowClosed{};
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        noteRefreshRate();
        stale = true;
        break;
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_RESTORED:
        stale = true;
        break;
      default:
        break;
    }
  }

  void keyDown(const SDL_Keysym& keysym) {
    KeyPress press;
    press.key = windowKeyOf(keysym);
    if (press.key == WindowKey::letter) press.letter = static_cast<char>(keysym.sym);
    press.alt = (keysym.mod & KMOD_ALT) != 0;
    press.ctrl = (keysym.mod & KMOD_CTRL) != 0;
    if (keys.keyDown(press) == KeyPressEffect::toggleFullscreen) {
      const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                              SDL_WINDOW_FULLSCREEN_DESKTOP;
      SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      stale = true;
    }
  }

  void noteRefreshRate() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    const int hertz =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
            ? mode.refresh_rate
            : kFallbackRefreshHz;
    frameInterval = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hertz;
  }

  // At most once per display refresh, and only when there is something new.
  // True when it presented.
  bool presentIfDue(const ScreenView& screen, Clock::time_point now) {
    if (!stale && screen.generation == shownGeneration) return false;
    if (now - lastPresent < frameInterval) return false;
    lastPresent = now;
    // When SDL could not give the window's pixels, all is drawn at the next try.
    if (!present(screen)) {
      stale = true;
      return false;
    }
    shownGeneration = screen.generation;
    stale = false;
    return true;
  }

  // Redraws what changed since the last presentation, or everything when the
  // window is new, was exposed or changed size. False when the window's
  // pixels could not be had.
  bool present(const ScreenView& screen) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return false;
    RgbImage image = renderScreen(screen);
    const bool whole = stale || frame.widthPx != surface->w || frame.heightPx != surface->h;
    if (whole) clearFrame(frame, surface->w, surface->h);
    const PixelRect rect = pictureRect(surface->w, surface->h, scaling);
    const PixelRect drawn = drawScaled(image, whole ? nullptr : &shown, rect, scaling, frame);
    shown = std::move(image);
    const PixelRect update = whole ? PixelRect{0, 0, surface->w, surface->h} : drawn;
    if (update.widthPx <= 0 || update.heightPx <= 0) return true;

    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const auto bytesPerPixel = surface->format->BytesPerPixel;
    std::uint8_t* target = static_cast<std::uint8_t*>(surface->pixels) + update.y * surface->pitch +
                           update.x * bytesPerPixel;
    const std::uint32_t* from =
        &frame.pixels[static_cast<std::size_t>(update.y * frame.widthPx + update.x)];
    SDL_ConvertPixels(update.widthPx, update.heightPx, SDL_PIXELFORMAT_ARGB8888, from,
                      frame.widthPx * 4, surface->format->format, target, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect region{update.x, update.y, update.widthPx, update.heightPx};
    SDL_UpdateWindowSurfaceRects(window, &region, 1);
    return true;
  }

  SDL_Window* window;
  int x11Connection;
  Scaling scaling;
  KeyTranslator keys;
  Bell bell;
  // The window's pixels, and the picture they show.
  FramePixels frame;
  RgbImage shown;
  std::uint64_t shownGeneration = 0;
  // Nothing shown yet, or the window was exposed, resized or reset.
  bool stale = true;
  Clock::duration frameInterval{};
  Clock::time_point lastPresent{};
  PollPacer pacer;
  Clock::time_point lastPump{};
  bool eventsWaiting = false;
  std::optional<TypedDesign> shownDesign;
  bool noteShown = false;
};

}  // namespace

// Without these SDL might still take over a text console's screen; the
// window is for desktops (or a video driver the user named).
bool desktopNamed() {
  return hasValue("DISPLAY") || hasValue("WAYLAND_DISPLAY") || hasValue("SDL_VIDEODRIVER");
}

bool windowAvailable() { return desktopNamed() && startVideo(); }

int runWindow(const WindowOptions& options, const std::string& defaultPictureDir,
              ProgramRunner runProgram) {
  if (!desktopNamed()) {
    std::cerr << "dalmoret: "
              << translate("cannot open a window: {1}",
                           {translate("neither DISPLAY nor WAYLAND_DISPLAY is set")})
              << "\n"
              << translate(kNeedsDisplay);
    return exitCode(ExitStatus::usage);
  }
  const Result<Done> entered =
      enterPictureDirectory(options.pictureDir.value_or(defaultPictureDir));
  if (!entered.ok()) {
    std::cerr << "dalmoret: " << entered.refusal() << "\n";
    return exitCode(ExitStatus::failure);
  }

  ProgramOutcome outcome;
  {
    const SdlSession session;
    if (!session.ready) {
      std::cerr << "dalmoret: " << translate("cannot open a window: {1}", {videoFailure()}) << "\n"
                << translate(kNeedsDisplay);
      return exitCode(ExitStatus::usage);
    }
    SdlWindow sdlWindow(options);
    if (sdlWindow.window == nullptr) {
      std::cerr << "dalmoret: " << translate("cannot open a window: {1}", {SDL_GetError()}) << "\n";
      return exitCode(ExitStatus::usage);
    }
    WindowHost host(sdlWindow.window, options.scaling);
    try {
      outcome = runProgram(host);
    } catch (const WindowClosed&) {
      // The user ended the run; there is nothing to report.
      return finishRun({}, RunEnder::host, std::cout, std::cerr);
    }
    host.showClosingScreen(outcome.finalScreen);
  }
  // The window is closed here.
  return finishRun(outcome, RunEnder::program, std::cout, std::cerr);
}

}  // namespace dalmoret

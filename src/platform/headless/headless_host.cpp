/*
 * Runs the program without a display, feeding it keys from a script and saving screens as PNG
 * files. runHeadless checks the options, parses the script and settles the shot directory before
 * it enters the picture directory, because relative paths must resolve from the starting
 * directory. It then hands a HeadlessHost to the program runner, and pollKey moves through the
 * script as the program polls. A run ends either when the runner returns, after which the final
 * screen is written out, or by an exception from pollKey that becomes an exit status.
 */
#include "platform/headless/headless_host.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>
#include <utility>

#include "platform/common/closing_lines.hpp"
#include "platform/headless/png_file.hpp"

namespace dalmoret {

HeadlessHost::HeadlessHost(std::vector<ScriptItem> items, std::optional<std::string> directory)
    : script(std::move(items)), shotDir(std::move(directory)) {}

std::string HeadlessHost::pollKey(const ScreenView& screen) {
  // An idle in progress uses up this poll before another script item is looked at.
  if (idlePollsLeft > 0) {
    --idlePollsLeft;
    return {};
  }
  while (nextItem < script.size()) {
    // The item counts as taken before it is acted on, so a shot that fails is no longer among
    // itemsLeft.
    const ScriptItem& item = script[nextItem++];
    switch (item.kind) {
      case ScriptItemKind::key:
        return item.key;
      case ScriptItemKind::shot:
        if (shotDir) {
          const std::string path = *shotDir + "/" + item.shotName + ".png";
          try {
            writeScreenPng(screen, path);
          } catch (const PngError& error) {
            throw ShotNotWritten{error.what()};
          }
        }
        return {};
      case ScriptItemKind::idle:
        // This poll is the first of the idle ones; {idle 0} takes none.
        if (item.idlePolls == 0) continue;
        // {idle 3} leaves 2 here, so three polls in all return no key before the next item is
        // taken.
        idlePollsLeft = item.idlePolls - 1;
        return {};
    }
  }
  // Reached on the first poll that finds no item left; a final idle is waited out in full before
  // that.
  throw KeyScriptEnded{};
}

void HeadlessHost::beep() { ++beeps; }

std::size_t HeadlessHost::itemsLeft() const {
  // With 5 items, 2 taken and the second still idling, this gives 5 - 2 + 1 = 4.
  return script.size() - nextItem + (idlePollsLeft > 0 ? 1 : 0);
}

namespace {

const char* const kHeadlessUsage =
    "usage: dalmoret --headless (--keys SCRIPT | --keys-file FILE) [--shots DIR] [--pictures "
    "DIR]\n";

// An option without a value here was not given; readOptions relies on that to refuse repeats and
// to require one script source.
struct HeadlessOptions {
  std::optional<std::string> keys;
  std::optional<std::string> keysFile;
  std::optional<std::string> shotDir;
  std::optional<std::string> pictureDir;
};

Parsed<HeadlessOptions> readOptions(const std::vector<std::string>& arguments) {
  HeadlessOptions options;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& name = arguments[index];
    std::optional<std::string>* target = nullptr;
    if (name == "--keys") target = &options.keys;
    if (name == "--keys-file") target = &options.keysFile;
    if (name == "--shots") target = &options.shotDir;
    if (name == "--pictures") target = &options.pictureDir;
    if (target == nullptr) return Refusal{"unknown option '" + name + "'"};
    if (target->has_value()) return Refusal{name + " is given twice"};
    // The next argument is taken as the value whatever it looks like, so `--keys --shots` makes
    // "--shots" the script.
    if (index + 1 == arguments.size()) return Refusal{name + " needs a value"};
    *target = arguments[++index];
  }
  // Equal means both were given or neither was.
  if (options.keys.has_value() == options.keysFile.has_value()) {
    return Refusal{"give exactly one of --keys and --keys-file"};
  }
  return options;
}

bool readWholeFile(const std::string& path, std::string& contents) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  try {
    contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return false;  // a read error, such as a directory given as the file
  }
  return !file.bad();
}

// Puts the working directory back when the run is over, so a run inside a
// test leaves the test's directory as it was.
class WorkingDirectoryKeeper {
 public:
  WorkingDirectoryKeeper() : saved(std::filesystem::current_path(error)) {}
  ~WorkingDirectoryKeeper() {
    // When the starting directory could not be read there is nothing to go back to. The error_code
    // form reports a failed change without throwing out of the destructor.
    if (!error) std::filesystem::current_path(saved, error);
  }
  WorkingDirectoryKeeper(const WorkingDirectoryKeeper&) = delete;
  WorkingDirectoryKeeper& operator=(const WorkingDirectoryKeeper&) = delete;

 private:
  // Must stay declared before `saved`: members are initialised in this order, and the call that
  // initialises `saved` writes into `error`.
  std::error_code error;
  std::filesystem::path saved;
};

}  // namespace

int runHeadless(const std::vector<std::string>& arguments, const std::string& defaultPictureDir,
                ProgramRunner runProgram, std::ostream& out, std::ostream& err) {
  const Parsed<HeadlessOptions> parsedOptions = readOptions(arguments);
  if (!parsedOptions.ok()) {
    err << "dalmoret: " << parsedOptions.refusal() << "\n" << kHeadlessUsage;
    return 2;
  }
  const HeadlessOptions& options = parsedOptions.value();

  std::string scriptText;
  if (options.keys) {
    scriptText = *options.keys;
  } else if (!readWholeFile(*options.keysFile, scriptText)) {
    err << "dalmoret: cannot read the key script " << *options.keysFile << "\n";
    return 1;
  }
  Parsed<std::vector<ScriptItem>> script = parseKeyScript(scriptText);
  if (!script.ok()) {
    err << "dalmoret: " << script.refusal() << "\n";
    return 2;
  }

  // Relative paths name places from where the user started, not from the
  // picture directory the program runs in.
  std::optional<std::string> shotDir;
  if (options.shotDir) {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::absolute(*options.shotDir, error);
    // Skipped after a failed absolute(), so `error` still holds the first failure for the message.
    // A directory that already exists is no error.
    if (!error) std::filesystem::create_directories(directory, error);
    if (error || !std::filesystem::is_directory(directory)) {
      err << "dalmoret: cannot use the shot directory " << *options.shotDir << ": "
          << (error ? error.message() : "not a directory") << "\n";
      return 1;
    }
    shotDir = directory.string();
  }

  // Made before the directory change, so each return below restores the old directory.
  WorkingDirectoryKeeper keeper;
  const std::string pictureDir = options.pictureDir.value_or(defaultPictureDir);
  std::error_code error;
  std::filesystem::current_path(pictureDir, error);
  if (error) {
    err << "dalmoret: cannot enter the picture directory " << pictureDir << ": " << error.message()
        << "\n";
    return 1;
  }

  HeadlessHost host(std::move(script).value(), shotDir);
  ProgramOutcome outcome;
  {
    // The inner scope ends the installation before the final screen is written, and on the early
    // returns too. Those returns write no end.png.
    HostInstallation installation(host);
    try {
      outcome = runProgram(host);
    } catch (const KeyScriptEnded&) {
      err << "key script ended\n";
      return 3;
    } catch (const ShotNotWritten& failure) {
      err << "dalmoret: " << failure.message << "\n";
      return 1;
    }
  }

  // A copy, so a failed end.png can turn success into 1 without replacing the program's own
  // failure status, and the report below still depends on outcome.status alone.
  int status = outcome.status;
  const ScreenView& view = outcome.finalScreen;
  if (shotDir) {
    try {
      writeScreenPng(view, *shotDir + "/end.png");
    } catch (const PngError& failure) {
      err << "dalmoret: " << failure.what() << "\n";
      if (status == 0) status = 1;
    }
  }
  // Only a text screen is repeated on `out`; the flush sends it ahead of the report on `err`.
  if (!view.graphics) out << closingScreenLines(view) << std::flush;
  if (outcome.status != 0 && !outcome.report.empty()) {
    err << outcome.report << (outcome.report.back() == '\n' ? "" : "\n");
  }
  return status;
}

int runHeadless(const std::vector<std::string>& arguments, const std::string& defaultPictureDir,
                ProgramRunner runProgram) {
  return runHeadless(arguments, defaultPictureDir, runProgram, std::cout, std::cerr);
}

}  // namespace dalmoret

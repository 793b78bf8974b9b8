// SPDX-License-Identifier: MIT
#include "hosts/host_keys/user_files.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "runtime/printable.hpp"
#include "runtime/translation.hpp"

extern char** environ;  // NOLINT: the process's environment, for the opener

namespace dalmoret {
namespace {

// Enough for any folder a user keeps; beyond it the folder is refused.
constexpr int kMostNumberedNames = 9999;

bool hasValue(const char* value) { return value != nullptr && value[0] != '\0'; }

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (hasValue(home)) return home;
  const passwd* user = ::getpwuid(::getuid());
  return user != nullptr && hasValue(user->pw_dir) ? user->pw_dir : "";
}

bool isFolder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The folder of `key` in user-dirs.dirs: a line KEY="$HOME/Folder" or
// KEY="/absolute/folder", as the desktop writes it. Empty when not there.
std::string namedUserFolder(std::string_view key, const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string configFolder = hasValue(config) ? config : home + "/.config";
  std::ifstream file(configFolder + "/user-dirs.dirs");
  std::string line;
  const std::string start = std::string(key) + "=\"";
  while (std::getline(file, line)) {
    if (!line.starts_with(start) || line.size() < start.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(start.size(), line.size() - start.size() - 1);
    if (value.starts_with("$HOME")) value = home + value.substr(5);
    // "$HOME/" alone means the home folder; a relative path means nothing.
    if (value.starts_with('/')) return value;
  }
  return {};
}

// Writes all of `bytes`, going on after an interrupted or short write. 0 or
// the errno.
int writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    if (count == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return 0;
}

// The openers started and not yet seen to end.
std::vector<pid_t>& openers() {
  static std::vector<pid_t> started;
  return started;
}

void reapOpeners() {
  std::vector<pid_t>& started = openers();
  std::erase_if(started, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

std::string userFolder(UserFolder folder) {
  const std::string home = homeFolder();
  if (home.empty()) return {};
  const bool documents = folder == UserFolder::documents;
  std::string named = namedUserFolder(documents ? "XDG_DOCUMENTS_DIR" : "XDG_PICTURES_DIR", home);
  if (!named.empty()) return named;
  const std::string usual = home + (documents ? "/Documents" : "/Pictures");
  return isFolder(usual) ? usual : home;
}

Result<std::string> createNewFile(const std::string& folder, std::string_view stem,
                                  std::string_view extension, std::string_view bytes) {
  if (folder.empty()) return Refusal{translate("there is no home folder to save in")};
  if (!isFolder(folder) && ::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    return SystemError{errno};
  }
  for (int number = 1; number <= kMostNumberedNames; ++number) {
    const std::string path = folder + "/" + std::string(stem) +
                             (number == 1 ? "" : "-" + std::to_string(number)) + "." +
                             std::string(extension);
    // O_EXCL: a file or a link of that name is never written through.
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) return SystemError{errno};
    int error = writeAll(descriptor, bytes);
    if (::close(descriptor) != 0 && error == 0) error = errno;
    if (error == 0) return path;
    ::unlink(path.c_str());
    return SystemError{error};
  }
  return Refusal{translate("{1} holds too many files named {2}",
                           {printableText(folder), printableText(std::string(stem))})};
}

bool openWithDesktop(const std::string& path) {
  reapOpeners();
  if (!hasValue(std::getenv("DISPLAY")) && !hasValue(std::getenv("WAYLAND_DISPLAY"))) return false;
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&files) != 0) return false;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&files);
    return false;
  }
  // The opener neither reads the terminal nor writes over the screen, and
  // takes no signal meant for the program: its own process group, the
  // default signals, none blocked.
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    posix_spawn_file_actions_addopen(&files, descriptor, "/dev/null",
                                     descriptor == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  sigset_t defaults;
  sigset_t none;
  sigfillset(&defaults);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  std::string opener = "xdg-open";
  // A relative path is made plain as a path, never taken for an option.
  std::string argument = path.starts_with('/') ? path : "./" + path;
  char* arguments[] = {opener.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, opener.c_str(), &files, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  if (failed != 0) return false;
  openers().push_back(pid);
  return true;
}

}  // namespace dalmoret

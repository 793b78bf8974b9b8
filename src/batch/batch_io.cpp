// SPDX-License-Identifier: MIT
#include "batch/batch_io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace dalmoret {

namespace {

// Blocks until the descriptor can take the `events` of a poll.
void waitFor(int descriptor, short events) {
  pollfd watched{descriptor, events, 0};
  while (poll(&watched, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

ShortPiece::ShortPiece(std::string_view text) : length(text.size()) {
  if (text.size() > kRoom) throw std::length_error("a short piece of output is too long");
  std::memcpy(bytes.data(), text.data(), text.size());
}

void OutputBuffer::grow(std::size_t count) {
  constexpr std::size_t kFirstSize = 64 * 1024;
  std::size_t size = storage.empty() ? kFirstSize : storage.size() * 2;
  while (size - used < count) size *= 2;
  storage.resize(size);
}

Result<Done> writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      waitFor(descriptor, POLLOUT);
    } else if (errno != EINTR) {
      return SystemError{errno};
    }
  }
  return Done{};
}

void enlargePipe(int descriptor) {
#if defined(F_SETPIPE_SZ)
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
  // The most an unprivileged process may ask for: 1 MiB unless the system
  // was set otherwise; more than 4 MiB gains nothing measurable.
  constexpr long kWorthAsking = 4L * 1024L * 1024L;
  long most = 1024L * 1024L;
  if (std::FILE* limit = std::fopen("/proc/sys/fs/pipe-max-size", "r")) {
    long read = 0;
    if (std::fscanf(limit, "%ld", &read) == 1 && read > 0) most = read;
    std::fclose(limit);
  }
  if (most > kWorthAsking) most = kWorthAsking;
  if (fcntl(descriptor, F_GETPIPE_SZ) >= most) return;
  // A refusal (the user's pipes already at their limit, an old kernel)
  // keeps the pipe as it is.
  (void)fcntl(descriptor, F_SETPIPE_SZ, static_cast<int>(most));
#else
  (void)descriptor;
#endif
}

Result<std::size_t> readSome(int descriptor, char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t count = read(descriptor, buffer, capacity);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      waitFor(descriptor, POLLIN);
    } else if (errno != EINTR) {
      return SystemError{errno};
    }
  }
}

bool inputReady(int descriptor) {
#if defined(__EMSCRIPTEN__)
  // The browser build's files cannot be polled; its reads never wait.
  (void)descriptor;
  return true;
#else
  pollfd watched{descriptor, POLLIN, 0};
  int ready;
  while ((ready = poll(&watched, 1, 0)) < 0 && errno == EINTR) {
  }
  // An error of poll itself is left for the read to report.
  return ready != 0;
#endif
}

bool isTerminal(int descriptor) {
#if defined(__EMSCRIPTEN__)
  // The browser build's standard input calls itself a terminal, pipe or not.
  (void)descriptor;
  return false;
#else
  return isatty(descriptor) == 1;
#endif
}

int availableProcessors() {
#if defined(__linux__)
  // The processors this process may use, which a container or taskset may
  // hold below those of the machine.
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return count;
  }
#endif
  const unsigned known = std::thread::hardware_concurrency();
  return known > 0 ? static_cast<int>(known) : 1;
}

}  // namespace dalmoret

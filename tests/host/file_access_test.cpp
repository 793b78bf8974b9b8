// SPDX-License-Identifier: MIT
#include "host/file_access.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace dalmoret {
namespace {

// Checks how the errors of opening and reading files become `FileStatus` values, and how
// `ReadableFile` opens and reads. The first test passes errno values straight to the sorting
// functions, so no failing device is needed. The others open real paths, and the last reads a data
// file piece by piece until a read gives nothing.
TEST(FileAccess, SortsOpenAndReadFailures) {
  const struct {
    int error;
    FileStatus status;
  } cases[] = {{EIO, FileStatus::deviceFault},    {ENXIO, FileStatus::deviceFault},
               {ENOMEDIUM, FileStatus::noMedium}, {EMEDIUMTYPE, FileStatus::wrongMedium},
               {EACCES, FileStatus::refused},     {EPERM, FileStatus::refused},
               {EISDIR, FileStatus::refused},     {ELOOP, FileStatus::refused},
               {EWOULDBLOCK, FileStatus::locked}, {ENOTDIR, FileStatus::directoryMissing},
               {ENOMEM, FileStatus::outOfMemory}};
  for (const auto& entry : cases) {
    EXPECT_EQ(statusOfOpenFailure(entry.error, "x.cga"), entry.status) << entry.error;
  }
  // A missing name is told apart by whether its directory exists.
  EXPECT_EQ(statusOfOpenFailure(ENOENT, "no-such-file.cga"), FileStatus::notFound);
  EXPECT_EQ(statusOfOpenFailure(ENOENT, "no-such-dir/x.cga"), FileStatus::directoryMissing);
  EXPECT_EQ(statusOfReadFailure(EIO), FileStatus::deviceFault);
  EXPECT_EQ(statusOfReadFailure(ENOMEDIUM), FileStatus::noMedium);
  // An error without a status of its own, such as EBADF, still comes out of a read as a device
  // fault.
  EXPECT_EQ(statusOfReadFailure(EBADF), FileStatus::deviceFault);
}

TEST(FileAccess, OpensOnlyPlainFilesWithUsableNames) {
  ReadableFile file;
  EXPECT_EQ(file.open("."), FileStatus::notPlainFile);
  EXPECT_EQ(file.open("/dev/null"), FileStatus::notPlainFile);
  // The explicit length 3 keeps the zero byte in the name; built from the literal alone, the
  // string would stop at "a".
  EXPECT_EQ(file.open(std::string("a\0b", 3)), FileStatus::badName);
  EXPECT_FALSE(file.isOpen());
}

TEST(FileAccess, ReadsAFileToItsEnd) {
  ReadableFile file;
  ASSERT_EQ(file.open(std::string(DALMORET_TEST_DATA_DIR) + "/pictures/example.cga"),
            FileStatus::ok);
  std::string content;
  // With seven bytes a longer file takes several reads, so the pieces must join without loss.
  char buffer[7];
  for (;;) {
    std::size_t count = 0;
    ASSERT_EQ(file.read(buffer, sizeof buffer, count), FileStatus::ok);
    // The end of the file is status ok with a count of zero, not a status of its own.
    if (count == 0) break;
    content.append(buffer, count);
  }
  EXPECT_EQ(content.substr(0, 6), "1\r\n6\r\n");
}

}  // namespace
}  // namespace dalmoret

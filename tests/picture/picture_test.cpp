// SPDX-License-Identifier: MIT
#include "picture/picture.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "picture/picture_reader.hpp"
#include "runtime/run_error.hpp"
#include "screen/graphics.hpp"
#include "screen/screen.hpp"
#include "support/golden_png.hpp"
#include "support/run_error_of.hpp"

namespace dalmoret {
namespace {

using support::runErrorOf;

namespace fs = std::filesystem;

// The name is appended as plain text, so it has to bring its own extension.
std::string fixture(const std::string& name) {
  return std::string(DALMORET_TEST_DATA_DIR) + "/pictures/" + name;
}

// The screen as the program's frame leaves it, without the frame's text.
void freshScreen() {
  setScreenMode(1);
  clearScreen();
  setBackground(0);
  setBackground(8);
}

// What a drawing leaves for comparison: the pixels and the pen position that the next line starts
// from. The palette is not part of it.
struct Drawn {
  std::vector<std::uint8_t> pixels;
  PixelPosition lastPoint;
  bool operator==(const Drawn&) const = default;
};

// Copies the result out, because the next call draws over the same shared screen state. That lets
// a reference and a picture be held side by side.
Drawn drawnOnFreshScreen(const std::function<void()>& draw) {
  freshScreen();
  draw();
  const ScreenState& state = screenState();
  return {std::vector<std::uint8_t>(state.pixels.begin(), state.pixels.end()), state.lastPoint};
}

int litPixels() {
  int count = 0;
  for (std::uint8_t pixel : screenState().pixels) count += pixel != 0 ? 1 : 0;
  return count;
}

// Pixels are stored row after row: on a screen 320 wide, (30, 28) is index 28 * 320 + 30 = 8990.
// Nothing checks the range, and an x past the right edge reads from the next row.
int pixelAt(int x, int y) {
  return screenState().pixels[static_cast<std::size_t>(y * kScreenWidthPx + x)];
}

class CountingHost final : public Host {
 public:
  std::string pollKey(const ScreenView&) override { return {}; }
  void pauseForDrawing(const ScreenView&) override { ++pauses; }
  int pauses = 0;
};

// A misread separator shifts the numbers after it, so the count and the start of the store are
// checked together. Numbers go in from position 1. A result of 501 means that the file holds more
// than the 500 that are kept.
TEST(PictureFile, LoadsFixturesByTheSeparatorRules) {
  const struct {
    const char* file;
    int n;
    std::vector<float> leading;  // positions 1, 2, ...
  } cases[] = {
      {"example.cga", 27, {1, 6, 2, 1, 10, 10, 2, 60, 10}},
      {"empty_first_line.cga", 4, {0, 1, 6, 2}},
      {"line_feeds_only.cga", 1, {162}},
      {"double_comma.cga", 3, {1, 0, 2}},
      {"blanks_around_comma.cga", 3, {1, 6, 2}},
      {"commas_at_line_ends.cga", 7, {1, 0, 6, 2, 0, 0, 3}},
      {"empty_line_inside.cga", 4, {1, 6, 0, 2}},
      {"empty_last_line.cga", 4, {1, 6, 2, 0}},
      {"ctrl_z_after_last_line.cga", 3, {1, 6, 2}},
      {"ctrl_z_then_text.cga", 3, {1, 6, 2}},
      {"nul_bytes.cga", 3, {1, 6, 2}},
      {"carriage_returns_only.cga", 3, {1, 6, 2}},
      {"marker_1e0.cga", 1, {1}},
      {"exactly_500.cga", 500, {1, 6, 2}},
      // Its numbers 501 to 600 are too large for a single: reading them would fail.
      {"six_hundred.cga", 501, {1, 6, 2}},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.file);
    ReadableFile file = openPictureFile(fixture(entry.file));
    PictureNumberReader reader(file);
    PictureStore store{};
    EXPECT_EQ(loadPictureValues(reader, store), entry.n);
    EXPECT_EQ(store[0], 0);
    const std::vector<float> leading(store.begin() + 1,
                                     store.begin() + 1 + static_cast<long>(entry.leading.size()));
    EXPECT_EQ(leading, entry.leading);
    if (entry.n >= 500) {
      EXPECT_EQ(store[498], 3);
      EXPECT_EQ(store[500], 50);
    }
  }
}

TEST(DrawPicture, DrawsTheExampleFilePixelForPixel) {
  freshScreen();
  EXPECT_EQ(drawPicture(fixture("example.cga"), 2), PictureOutcome::drawn);
  expectScreenMatchesGolden("picture_example");
}

// The fixture lights one pixel, at (10, 10), so its place gives the shift: mode 1 moves it to (10,
// 30), mode 2 to (30, 28). Mode 1.5 shifts nothing, so the mode is not rounded to 2.
TEST(DrawPicture, OffsetsAndPausesFollowThePictureMode) {
  const struct {
    float mode;
    int dx;
    int dy;
    int pauses;
  } cases[] = {{0, 0, 0, 0}, {1, 0, 20, 2}, {2, 20, 18, 0}, {3, 0, 0, 0}, {1.5f, 0, 0, 0}};
  CountingHost host;
  installHost(&host);
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.mode);
    host.pauses = 0;
    freshScreen();
    EXPECT_EQ(drawPicture(fixture("point_after_colour.cga"), entry.mode), PictureOutcome::drawn);
    EXPECT_EQ(pixelAt(10 + entry.dx, 10 + entry.dy), 1);
    EXPECT_EQ(litPixels(), 1);
    EXPECT_EQ(screenState().lastPoint, (PixelPosition{10 + entry.dx, 10 + entry.dy}));
    EXPECT_EQ(host.pauses, entry.pauses);
  }
  // The installed pointer refers to a local object and has to be taken out before the test
  // returns. EXPECT does not leave the loop early, so a failed case still gets here.
  installHost(nullptr);
}

// Each fixture against the same drawing made with the primitives directly.
TEST(DrawPicture, CarriesOutRecordsLikeThePrimitives) {
  const struct {
    const char* file;
    float mode;
    std::function<void()> reference;
  } cases[] = {
      {"marker_only.cga", 2, [] {}},
      {"marker_1_0.cga", 2, [] {}},
      {"marker_1e0.cga", 2, [] {}},
      // n = 2: one line whose operands are the zeros after the end.
      {"line_without_operands.cga", 2,
       [] {
         // Zero operands are shifted like any others: (0, 0) becomes (20, 18) in mode 2.
         drawLineFromLastPoint({20, 18}, 3);
       }},
      {"missing_last_operand.cga", 2,
       [] {
         drawLineFromLastPoint({35, 18}, 3);
       }},
      // Codes 0, 8 and 2.5 each skip one number (a 5 that would otherwise fill).
      {"unlisted_codes.cga", 0,
       [] {
         drawCircle({50, 50}, 5, 3);
       }},
      // Colours 4 and -1 draw in 3; 256 in 0, over a pixel first drawn in 2.
      {"colours.cga", 0,
       [] {
         // The pixel erased with 256 needs no call here, since colour 0 equals the cleared screen.
         // The point at (30, 10) has to come last, because that is where the pen is left.
         plotPoint({10, 10}, 3);
         plotPoint({30, 10}, 3);
       }},
      // The opening point: its unshifted twin in colour 0 holds the pen.
      {"first_record_point.cga", 1,
       [] {
         // The twin keeps the point's x but takes the shift down. Mode 1 shifts nothing across, so
         // the twin falls on the point itself and turns it to colour 0 before the line starts
         // there.
         plotPoint({10, 30}, 0);
         drawLineFromLastPoint({10, 60}, 3);
       }},
      {"first_record_point.cga", 2,
       [] {
         // With a shift of 20 across, the two part: the point stays lit at (30, 28), and the line
         // starts from the twin at (10, 28).
         plotPoint({30, 28}, 3);
         plotPoint({10, 28}, 0);
         drawLineFromLastPoint({30, 58}, 3);
       }},
      // A circle record at position 498 takes its radius from past the store: 0.
      {"exactly_500.cga", 0,
       [] {
         drawCircle({100, 50}, 0, 2);
       }},
      {"six_hundred.cga", 0,
       [] {
         drawCircle({100, 50}, 0, 2);
       }},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(std::string(entry.file) + " mode " + std::to_string(entry.mode));
    const Drawn expected = drawnOnFreshScreen(entry.reference);
    const Drawn actual =
        drawnOnFreshScreen([&entry] { (void)drawPicture(fixture(entry.file), entry.mode); });
    EXPECT_TRUE(actual == expected);
    EXPECT_EQ(actual.lastPoint, expected.lastPoint);
  }
}

// After rounding, the even number here gives palette 0 and the odd one palette 1: 1.5 becomes 2
// and gives 0, where cutting it to 1 would give 1.
TEST(DrawPicture, PaletteCommandChoosesByTheRoundedNumber) {
  const struct {
    const char* file;
    int palette;
  } cases[] = {{"palette_2.cga", 0}, {"palette_3.cga", 1}, {"palette_1_5.cga", 0}};
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.file);
    freshScreen();
    // Starts from the other palette, so the expected one has to come from the picture.
    setPalette(1 - entry.palette);
    EXPECT_EQ(drawPicture(fixture(entry.file), 2), PictureOutcome::drawn);
    EXPECT_EQ(screenState().palette, entry.palette);  // and it stays after the call
  }
}

TEST(DrawPicture, DrawsNothingFromAFileNotMarkedOne) {
  for (const char* file : {"marker_1_5.cga", "marker_0.cga", "marker_2.cga", "empty_first_line.cga",
                           "line_feeds_only.cga"}) {
    SCOPED_TRACE(file);
    freshScreen();
    // Gives the screen something to lose: a clear or a moved pen would go unseen on a blank one.
    drawLine({0, 50}, {319, 50}, 3);
    const Drawn expected{{screenState().pixels.begin(), screenState().pixels.end()},
                         screenState().lastPoint};
    EXPECT_EQ(drawPicture(fixture(file), 2), PictureOutcome::notAPicture);
    const Drawn actual{{screenState().pixels.begin(), screenState().pixels.end()},
                       screenState().lastPoint};
    EXPECT_TRUE(actual == expected);
  }
}

// Error 62 comes from reading, when an item is wanted and the text has ended. Blanks after the
// last line end already count as the start of such an item.
TEST(DrawPicture, RaisesTheErrorsOfBadContent) {
  const struct {
    const char* file;
    int error;
  } cases[] = {
      {"empty.cga", 62},
      {"blanks_only.cga", 62},
      {"last_line_of_blanks.cga", 62},
      {"palette_300.cga", 5},
      {"negative_radius.cga", 5},
      {"circle_colour_below_minus_one.cga", 5},
      {"huge_radius.cga", 6},
      {"colour_out_of_range.cga", 6},
      {"beyond_single_range.cga", 6},
  };
  for (const auto& entry : cases) {
    freshScreen();
    EXPECT_EQ(runErrorOf([&entry] { (void)drawPicture(fixture(entry.file), 2); }), entry.error)
        << entry.file;
  }
}

// Counts what Linux lists for this process. The listing holds a descriptor of its own, which
// cancels out when two counts are compared.
int openDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST(DrawPicture, AFailedPictureCanBeDrawnAgainAtOnce) {
  // One fails while drawing, after the file is closed; one while the file is open.
  for (const char* file : {"palette_300.cga", "beyond_single_range.cga"}) {
    SCOPED_TRACE(file);
    const int before = openDescriptors();
    for (int attempt = 0; attempt < 3; ++attempt) {
      freshScreen();
      const int error = runErrorOf([file] { (void)drawPicture(fixture(file), 0); });
      EXPECT_TRUE(error == 5 || error == 6) << error;
      // What came before the failing record stays drawn.
      EXPECT_EQ(pixelAt(10, 10), error == 5 ? 1 : 0);
      EXPECT_EQ(pixelAt(20, 10), 0);
    }
    EXPECT_EQ(openDescriptors(), before);
  }
}

// A scratch directory for files that cannot be committed (links, locks,
// permissions), removed afterwards.
class PictureFileErrors : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(testing::TempDir()) / "pictures-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  // The error-code forms do not throw, which matters because just one test makes secret.cga. Links
  // are removed themselves, not followed.
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(directory_ / "secret.cga", fs::perms::owner_all, ignored);
    fs::remove_all(directory_, ignored);
  }
  std::string path(const std::string& name) const { return (directory_ / name).string(); }
  // Binary mode keeps the line ends as given. The stream is a temporary, closed at the end of the
  // statement, so the content is written before the test opens the file.
  void write(const std::string& name, const std::string& content) const {
    std::ofstream(directory_ / name, std::ios::binary) << content;
  }
  int errorOfDrawing(const std::string& name) const {
    freshScreen();
    return runErrorOf([&] { (void)drawPicture(path(name), 2); });
  }

  fs::path directory_;
};

// A missing file gives 53, a missing directory on the way to it 76, and links are judged by where
// they lead: dangling.cga points into the existing directory, while link-to-link.cga goes through
// prima.cga into missing-dir. What exists but is no plain file gives 75.
TEST_F(PictureFileErrors, OpeningFailuresRaiseTheirErrors) {
  write("plain.cga", "1\r\n");
  fs::create_directory(directory_ / "folder.cga");
  fs::create_symlink("missing-dir/prima.cga", directory_ / "prima.cga");
  fs::create_symlink("gone.cga", directory_ / "dangling.cga");
  fs::create_symlink("prima.cga", directory_ / "link-to-link.cga");
  // Opening a pipe for reading normally waits for a writer, and none comes here.
  ASSERT_EQ(::mkfifo(path("pipe.cga").c_str(), 0600), 0);

  EXPECT_EQ(errorOfDrawing("plain.cga"), 0);
  EXPECT_EQ(errorOfDrawing("none.cga"), 53);
  EXPECT_EQ(errorOfDrawing("dangling.cga"), 53);
  EXPECT_EQ(errorOfDrawing("no-such-dir/x.cga"), 76);
  EXPECT_EQ(errorOfDrawing("prima.cga"), 76);
  EXPECT_EQ(errorOfDrawing("link-to-link.cga"), 76);
  EXPECT_EQ(errorOfDrawing("plain.cga/x.cga"), 76);
  EXPECT_EQ(errorOfDrawing("folder.cga"), 75);
  EXPECT_EQ(errorOfDrawing("pipe.cga"), 75);  // refused, not waited on
}

TEST_F(PictureFileErrors, RelativeNamesAreJudgedFromTheWorkingDirectory) {
  fs::create_symlink("missing-dir/prima.cga", directory_ / "prima.cga");
  const fs::path previous = fs::current_path();
  // The working directory belongs to the whole process, so the results are collected first and
  // compared after it has been set back.
  fs::current_path(directory_);
  const int missingFile = runErrorOf([] { (void)drawPicture("trans.cga", 2); });
  const int missingDirectory = runErrorOf([] { (void)drawPicture("prima.cga", 2); });
  const int missingPath = runErrorOf([] { (void)drawPicture("no-such-dir/x.cga", 2); });
  fs::current_path(previous);
  EXPECT_EQ(missingFile, 53);
  EXPECT_EQ(missingDirectory, 76);
  EXPECT_EQ(missingPath, 76);
}

TEST_F(PictureFileErrors, UnreadableFileIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not refuse root";
  write("secret.cga", "1\r\n");
  fs::permissions(directory_ / "secret.cga", fs::perms::none);
  EXPECT_EQ(errorOfDrawing("secret.cga"), 75);
}

TEST_F(PictureFileErrors, FileLockedByAnotherProgramIsRefusedUntilReleased) {
  write("locked.cga", "1\r\n6,1\r\n1,10,10\r\n");
  // A flock lock belongs to the open file, not to the process, so this separate open conflicts
  // with the picture's own as another program's would.
  const int holder = ::open(path("locked.cga").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(errorOfDrawing("locked.cga"), 70);
  ::close(holder);
  EXPECT_EQ(errorOfDrawing("locked.cga"), 0);
  EXPECT_EQ(pixelAt(30, 28), 1);
}

TEST_F(PictureFileErrors, ReadsAcrossTheEdgesOfItsBuffer) {
  // Items that straddle the reader's 4096-byte reads.
  std::string content = "1";
  // The first 1 and the blanks fill bytes 0 to 4094, so the digits of 12 fall on bytes 4095 and
  // 4096, either side of the first edge.
  content += std::string(4094, ' ');
  content += "12\r";
  // The content is 4098 bytes long here, so 4093 blanks take it to 8191. The carriage return is
  // then the last byte of the second read and its line feed the first of the third, yet they must
  // count as one line end.
  content += std::string(8191 - content.size(), ' ');
  content += "\r\n\r\n3\r\n";
  write("long.cga", content);
  ReadableFile file = openPictureFile(path("long.cga"));
  PictureNumberReader reader(file);
  PictureStore store{};
  EXPECT_EQ(loadPictureValues(reader, store), 5);
  EXPECT_EQ(std::vector<float>(store.begin() + 1, store.begin() + 6),
            (std::vector<float>{1, 12, 0, 0, 3}));
}

// Our own drawings: complete within the store, carriage-return line ends, and
// clear of every cell the screens print in (the frame rows, the prompt rows,
// and on the title screen the two credit columns).
TEST(ProgramPictures, FitTheStoreAndLeaveTheTextCellsClear) {
  const struct {
    const char* file;
    float mode;
    bool title;
  } cases[] = {{"trans.cga", 1, true}, {"prima.cga", 2, false}, {"secu1.cga", 2, false}};
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.file);
    const std::string path = std::string(DALMORET_PICTURE_DIR) + "/" + entry.file;
    std::ifstream in(path, std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(in), {}};
    std::size_t pairs = 0;
    for (std::size_t at = content.find("\r\n"); at != std::string::npos;
         at = content.find("\r\n", at + 2)) {
      ++pairs;
    }
    // A file that could not be opened gives empty content, and its counts of 0 would otherwise
    // agree.
    EXPECT_GT(pairs, 0u);
    EXPECT_EQ(std::count(content.begin(), content.end(), '\r'), static_cast<long>(pairs));
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), static_cast<long>(pairs));
    {
      // The block closes the file before drawPicture opens it again.
      ReadableFile file = openPictureFile(path);
      PictureNumberReader reader(file);
      PictureStore store{};
      EXPECT_LE(loadPictureValues(reader, store), 500);
    }
    setScreenMode(1);
    EXPECT_EQ(drawPicture(path, entry.mode), PictureOutcome::drawn);
    int inTextCells = 0;
    for (int y = 0; y < kScreenHeightPx; ++y) {
      for (int x = 0; x < kScreenWidthPx; ++x) {
        // Cells are 8 pixels square and counted from 1: rows 1 and 2 cover y 0 to 15, row 21
        // starts at y 160, and columns 2 and 39 cover x 8 to 15 and 304 to 311.
        const int row = y / 8 + 1;
        const int column = x / 8 + 1;
        const bool printed =
            row <= 2 || row >= 21 || (entry.title && row >= 5 && (column == 2 || column == 39));
        if (printed && pixelAt(x, y) != 0) ++inTextCells;
      }
    }
    EXPECT_EQ(inTextCells, 0);
  }
}

// Statuses may share a number: notPlainFile and refused both give 75.
TEST(ErrorOfFileStatus, GivesEachFailureItsRunTimeError) {
  const struct {
    FileStatus status;
    int runError;
  } cases[] = {{FileStatus::notFound, 53},     {FileStatus::directoryMissing, 76},
               {FileStatus::notPlainFile, 75}, {FileStatus::locked, 70},
               {FileStatus::badName, 64},      {FileStatus::outOfMemory, 7},
               {FileStatus::noMedium, 71},     {FileStatus::wrongMedium, 72},
               {FileStatus::deviceFault, 57},  {FileStatus::refused, 75}};
  for (const auto& entry : cases) {
    EXPECT_EQ(static_cast<int>(errorOfFileStatus(entry.status)), entry.runError) << entry.runError;
  }
}

}  // namespace
}  // namespace dalmoret

// SPDX-License-Identifier: MIT
// PNG files as the headless host writes them and the golden comparison reads
// them.

#include "hosts/headless/png_file.hpp"

#include <gtest/gtest-spi.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "hosts/headless/headless_fixture.hpp"
#include "support/golden_png.hpp"

namespace dalmoret::headless_test {
namespace {

TEST(PngFile, ReadsBackWhatItWrites) {
  RgbImage image{3, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}};
  const std::string file =
      (fs::temp_directory_path() / ("dalmoret-png-" + std::to_string(getpid()) + ".png")).string();
  ASSERT_TRUE(writeRgbPng(image, file).ok());
  EXPECT_EQ(decodePng(file), image);
  std::ofstream(file, std::ios::trunc) << "not a png";
  const Result<RgbImage> broken = readRgbPng(file);
  EXPECT_FALSE(broken.ok());
  EXPECT_NE(broken.refusal().find(file), std::string::npos) << broken.refusal();
  fs::remove(file);
  EXPECT_FALSE(readRgbPng(file).ok());
}

// A shot whose bytes cannot all be written (here the file size limit stands
// in for a full disk) fails with the system's reason and leaves no file,
// neither the shot nor the temporary one it was written under.
TEST_F(HeadlessTest, AShotCutShortLeavesNoFile) {
  const std::string shot = path("cut.png");
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    const Result<Done> written = writeScreenPng(screenView(), shot);
    if (written.ok()) _exit(1);
    const std::string message = written.refusal();
    _exit(message.find(shot) != std::string::npos &&
                  message.find(std::strerror(EFBIG)) != std::string::npos
              ? 0
              : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported as written, 2: the reason is not given";
  EXPECT_TRUE(fs::is_empty(directory)) << "a file was left";
}

TEST(GoldenPng, MismatchNamesTheFirstPixelAndWritesTheActual) {
  if (std::getenv("DALMORET_UPDATE_GOLDEN") != nullptr) GTEST_SKIP() << "updating goldens";
  const std::string name = "self-check-" + std::to_string(getpid());
  RgbImage golden{4, 2, std::vector<Rgb>(8, Rgb{0, 0, 170})};
  ASSERT_TRUE(writeRgbPng(golden, goldenPath(name)).ok());
  RgbImage actual = golden;
  actual.pixels[6] = {255, 255, 255};
  actual.pixels[7] = {255, 255, 255};
  EXPECT_NONFATAL_FAILURE(expectImageMatchesGolden(actual, name),
                          "2 pixel(s) differ; first at x=2 y=1: (255,255,255), golden (0,0,170)");
  const std::string written = goldenPath(name + "-actual");
  EXPECT_EQ(decodePng(written), actual);
  EXPECT_NONFATAL_FAILURE(
      expectImageMatchesGolden(RgbImage{2, 2, std::vector<Rgb>(4, Rgb{0, 0, 170})}, name),
      "size 2x2, golden 4x2");
  expectImageMatchesGolden(golden, name);  // a match removes the stale actual
  EXPECT_FALSE(fs::exists(written));
  fs::remove(goldenPath(name));
}

}  // namespace
}  // namespace dalmoret::headless_test

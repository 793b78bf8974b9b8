// SPDX-License-Identifier: MIT
// The host's own keys: which keys they are, the sheet's file name, the
// user's folders and files that never replace one that is there.

#include "hosts/host_keys/host_keys.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/key_codes.hpp"
#include "hosts/host_keys/design_sheet.hpp"
#include "hosts/host_keys/user_files.hpp"

namespace dalmoret {
namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged, without newline translation. A file that cannot be opened gives an
// empty string, so a missing file shows up as a mismatch with the text a test expects.
std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  // The empty braces are the end-of-stream iterator, so the string is built from the first byte to
  // the last.
  return {std::istreambuf_iterator<char>(file), {}};
}

// A home folder of its own for each test, with the environment that names
// the user's folders put back afterwards.
class UserFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep apart tests that run at the same time in different
    // processes.
    home = fs::temp_directory_path() /
           ("dalmoret-host-keys-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed leaves its folder behind, and process ids come round again, so each
    // test starts by clearing the path.
    fs::remove_all(home);
    fs::create_directories(home);
    // The old values are taken before either variable is changed. An unset variable is kept as
    // nullopt, apart from one set to an empty text.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      saved.push_back({name, value != nullptr ? std::optional<std::string>(value) : std::nullopt});
    }
    setenv("HOME", home.c_str(), 1);
    // Without this, a value from the caller's environment could lead the lookup away from the
    // .config folder that writeUserDirs fills.
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      // A variable that was unset is unset again; setting it to an empty text would leave a
      // different environment for later tests in this process.
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    fs::remove_all(home);
  }
  // Replaces the whole file, so entries of an earlier call are gone. The temporary stream closes
  // at the end of its statement, so the text is written before the test looks up a folder.
  void writeUserDirs(const std::string& text) {
    fs::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs") << text;
  }

  fs::path home;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST(HostKeys, OnlyF2F3AndWithAClipboardF4AreTheHostsOwn) {
  const std::string f2 = extendedKeyText(ScanCode::f2);
  const std::string f3 = extendedKeyText(ScanCode::f3);
  const std::string f4 = extendedKeyText(ScanCode::f4);
  EXPECT_EQ(hostActionOf(f2, Clipboard::none), HostAction::saveSheet);
  EXPECT_EQ(hostActionOf(f3, Clipboard::none), HostAction::savePicture);
  EXPECT_EQ(hostActionOf(f4, Clipboard::none), HostAction::none);
  EXPECT_EQ(hostActionOf(f4, Clipboard::offered), HostAction::copyText);
  // The last key is one zero byte, built by length because a "\0" literal would convert to an
  // empty string.
  for (const std::string& key : {extendedKeyText(ScanCode::f1), extendedKeyText(ScanCode::f5),
                                 std::string("<"), std::string("\r"), std::string(1, '\0')}) {
    EXPECT_EQ(hostActionOf(key, Clipboard::offered), HostAction::none);
  }
}

TEST(HostKeys, SheetFileNameHoldsOnlyTheDesignsFigures) {
  struct Case {
    TypedDesign design;
    std::string stem;
  };
  // Whole figures carry no decimals, and fractions keep theirs with a point. A negative, NaN or
  // infinite figure becomes 0, so {-230, NaN, infinity} gives hoja-0V-0V-0A.
  const std::vector<Case> cases{
      {{230, 12, 2}, "hoja-230V-12V-2A"},      {{9999, 0, 9999}, "hoja-9999V-0V-9999A"},
      {{230, 12, 0.5F}, "hoja-230V-12V-0.5A"}, {{-230, std::nanf(""), INFINITY}, "hoja-0V-0V-0A"},
      {{1.25F, 12, 2}, "hoja-1.25V-12V-2A"},
  };
  for (const Case& test : cases) EXPECT_EQ(sheetFileStem(test.design), test.stem);
}

TEST(HostKeys, ADesignWithoutASheetIsRefusedInASentence) {
  EXPECT_FALSE(saveDesignSheet(std::nullopt, Opening::none).ok());
  const Result<std::string> zero = printableSheetOfDesign({0, 0, 0});
  ASSERT_FALSE(zero.ok());
  // The design names the field it refuses.
  EXPECT_NE(zero.refusal().find("primary"), std::string::npos) << zero.refusal();
  const Result<std::string> page = printableSheetOfDesign({230, 12, 2});
  ASSERT_TRUE(page.ok());
  EXPECT_TRUE(page.value().starts_with("<!DOCTYPE html>"));
}

TEST_F(UserFilesTest, FoldersComeFromTheDesktopElseTheUsualNamesElseHome) {
  // The home folder is still empty here, so only the last fallback is left.
  EXPECT_EQ(userFolder(UserFolder::documents), home.string());
  fs::create_directories(home / "Documents");
  EXPECT_EQ(userFolder(UserFolder::documents), (home / "Documents").string());
  // Each folder is looked up by itself: Documents now exists, but that does not help the pictures.
  EXPECT_EQ(userFolder(UserFolder::pictures), home.string());
  writeUserDirs(
      "# written by the desktop\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n"
      "XDG_PICTURES_DIR=\"/srv/imágenes\"\n"
      "XDG_MUSIC_DIR=\"relative\"\n");
  // Documents exists and Documentos was never created, yet the desktop's entry wins: it is taken
  // without its folder being there.
  EXPECT_EQ(userFolder(UserFolder::documents), (home / "Documentos").string());
  EXPECT_EQ(userFolder(UserFolder::pictures), "/srv/imágenes");
  // A relative entry names nothing; the usual folder stands.
  writeUserDirs("XDG_DOCUMENTS_DIR=\"Documentos\"\n");
  EXPECT_EQ(userFolder(UserFolder::documents), (home / "Documents").string());
  // XDG_CONFIG_HOME moves the desktop's file.
  fs::create_directories(home / "elsewhere");
  std::ofstream(home / "elsewhere" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
  setenv("XDG_CONFIG_HOME", (home / "elsewhere").c_str(), 1);
  // The file in .config is still there with its relative entry, so Docs can only come from the
  // moved one.
  EXPECT_EQ(userFolder(UserFolder::documents), (home / "Docs").string());
}

// A name that is taken, by a file or by a link (even one to nowhere), is
// passed over: nothing there is written or followed.
TEST_F(UserFilesTest, NewFilesNeverReplaceOrFollowWhatIsThere) {
  // SetUp makes only the home folder, so the first createNewFile has to create this one as well.
  const fs::path folder = home / "Documentos";
  const Result<std::string> first = createNewFile(folder.string(), "hoja", "html", "uno");
  ASSERT_TRUE(first.ok()) << first.refusal();
  EXPECT_EQ(first.value(), (folder / "hoja.html").string());
  // The link's target does not exist. A check that follows links would take hoja-2.html for free,
  // and writing there would create the target.
  fs::create_symlink(home / "target", folder / "hoja-2.html");
  const Result<std::string> second = createNewFile(folder.string(), "hoja", "html", "dos");
  const Result<std::string> third = createNewFile(folder.string(), "hoja", "html", "tres");
  ASSERT_TRUE(second.ok() && third.ok());
  // The numbers start at 2: hoja.html is a file and hoja-2.html the link, so the second sheet gets
  // 3 and the third, finding that taken too, gets 4.
  EXPECT_EQ(second.value(), (folder / "hoja-3.html").string());
  EXPECT_EQ(third.value(), (folder / "hoja-4.html").string());
  EXPECT_EQ(contentsOf(folder / "hoja.html"), "uno");
  EXPECT_EQ(contentsOf(folder / "hoja-3.html"), "dos");
  // This would be true had any of the writes gone through the link.
  EXPECT_FALSE(fs::exists(home / "target"));
}

TEST_F(UserFilesTest, AFolderThatCannotBeUsedIsAnError) {
  std::ofstream(home / "file") << "not a folder";
  const Result<std::string> inFile = createNewFile((home / "file").string(), "hoja", "html", "x");
  ASSERT_FALSE(inFile.ok());
  // The failure is marked as coming from the system, beyond merely being refused.
  EXPECT_TRUE(inFile.systemFailed());
  // Neither a nor b exists. A missing folder is created only inside one that is there, as
  // Documentos was in the test above.
  const Result<std::string> deep = createNewFile((home / "a" / "b").string(), "hoja", "html", "x");
  EXPECT_FALSE(deep.ok());
  EXPECT_FALSE(createNewFile("", "hoja", "html", "x").ok());
}

}  // namespace
}  // namespace dalmoret

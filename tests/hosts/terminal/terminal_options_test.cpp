// SPDX-License-Identifier: MIT
#include "hosts/terminal/terminal_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dalmoret {
namespace {

// Parses argument lists with "built-in" as the default picture directory and checks either the
// options or the argument named in the refusal.
TEST(TerminalOptions, ReadsPicturesAndGraphicsAndRefusesAnythingElse) {
  struct Case {
    std::vector<std::string> arguments;
    std::string refusal;  // empty: accepted
    std::string pictureDir;
    bool pictureDirGiven;
    GraphicsChoice graphics;
  };
  // A repeated --graphics is accepted and the last one counts, while a second --pictures is
  // refused, as is one without a value. Choices are case-sensitive: "Sixel" is refused.
  const std::vector<Case> cases{
      {{}, "", "built-in", false, GraphicsChoice::automatic},
      {{"--pictures", "here", "--graphics=sixel"}, "", "here", true, GraphicsChoice::sixel},
      {{"--graphics=kitty", "--graphics=blocks"}, "", "built-in", false, GraphicsChoice::blocks},
      {{"--graphics=Sixel"}, "--graphics=Sixel", "", false, GraphicsChoice::automatic},
      {{"--pictures"}, "--pictures", "", false, GraphicsChoice::automatic},
      {{"--pictures", "a", "--pictures", "b"}, "--pictures", "", false, GraphicsChoice::automatic},
      {{"--keys", "x"}, "--keys", "", false, GraphicsChoice::automatic},
  };
  for (const Case& testCase : cases) {
    const Result<TerminalOptions> parsed = parseTerminalOptions(testCase.arguments, "built-in");
    ASSERT_EQ(parsed.ok(), testCase.refusal.empty()) << testCase.refusal;
    if (!parsed.ok()) {
      // The quotes are part of the search, so '--pictures' can't match inside a longer argument.
      EXPECT_NE(parsed.refusal().find("'" + testCase.refusal + "'"), std::string::npos)
          << parsed.refusal();
      // A refused case has no options to read, so the remaining fields of its row are only
      // fillers.
      continue;
    }
    EXPECT_EQ(parsed.value().pictureDir, testCase.pictureDir);
    EXPECT_EQ(parsed.value().pictureDirGiven, testCase.pictureDirGiven);
    EXPECT_EQ(parsed.value().graphics, testCase.graphics);
  }
}

}  // namespace
}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#include "hosts/terminal/terminal_capabilities.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dalmoret {
namespace {

// Feeds `bytes` one byte at a time, as a slow line may deliver them.
TerminalReplies repliesOf(const std::string& bytes, std::string& typed) {
  // Answers are thus split at every possible place, and the reader has to carry its state from one
  // call to the next. Each view covers a loop variable that lives for one pass only.
  ProbeReader reader;
  for (const char byte : bytes) reader.feed(std::string_view(&byte, 1), typed);
  // Ends the input. A lone escape in last place could begin either an answer or a key, and the
  // tests expect it in `typed` after this call.
  reader.finish(typed);
  return reader.replies();
}

TEST(TerminalCapabilities, ColourDepthFromTheEnvironment) {
  EXPECT_EQ(colourDepthOf("truecolor", "xterm-256color"), ColourDepth::trueColour);
  EXPECT_EQ(colourDepthOf("24bit", "screen-256color"), ColourDepth::trueColour);
  EXPECT_EQ(colourDepthOf(nullptr, "tmux-256color"), ColourDepth::colours256);
  // A first value that is not one of the known words counts for nothing, and the 256color in the
  // terminal's name decides.
  EXPECT_EQ(colourDepthOf("yes", "xterm-256color"), ColourDepth::colours256);
  EXPECT_EQ(colourDepthOf(nullptr, "xterm"), ColourDepth::colours16);
  EXPECT_EQ(colourDepthOf(nullptr, "linux"), ColourDepth::colours16);
  // The linux console stays at 16 colours whatever the first value claims.
  EXPECT_EQ(colourDepthOf("truecolor", "linux"), ColourDepth::colours16);
  EXPECT_EQ(colourDepthOf(nullptr, "vt100"), ColourDepth::colours16);
  EXPECT_EQ(colourDepthOf(nullptr, nullptr), ColourDepth::colours16);
}

TEST(TerminalCapabilities, ReadsTheAnswersAndKeepsWhatWasTyped) {
  std::string typed;
  const TerminalReplies replies = repliesOf(
      "\x1b_Gi=31;OK\x1b\\"
      "a"
      "\x1b[6;20;10t"
      "\x1b[4;800;1000t"
      "\x1b[A"  // an arrow key typed meanwhile
      "\x1bP>|XTerm(379)\x1b\\"
      "\x1b[?2;0;1000;1000S"
      "\x1b]11;rgb:0000/0000/0000\a"  // an answer not asked for
      "\x1b[?64;1;2;4;6;9;15;18;21;22c"
      "\x1b",  // the start of a key still to come
      typed);
  // The attributes answer is the one that begins with 64, the class; the 4 further on in its list
  // is what sets sixel.
  EXPECT_TRUE(replies.attributesSeen);
  EXPECT_TRUE(replies.kitty);
  EXPECT_TRUE(replies.sixel);
  // The answers give height before width: 6;20;10 is a cell 10 wide and 20 high, and 4;800;1000 a
  // window 1000 wide and 800 high.
  EXPECT_EQ(replies.cell, (CellSizePx{10, 20}));
  EXPECT_EQ(replies.windowWidthPx, 1000);
  EXPECT_EQ(replies.windowHeightPx, 800);
  EXPECT_EQ(replies.version, "XTerm(379)");
  EXPECT_EQ(replies.sixelWidthPx, 1000);
  EXPECT_EQ(replies.sixelHeightPx, 1000);
  // The keys come out in the order typed, with every answer between them removed, even the colour
  // that no one asked for.
  EXPECT_EQ(typed, "a\x1b[A\x1b");
}

TEST(TerminalCapabilities, ATerminalWithoutImagesSaysSo) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases{
      {"a VT220 (no 4 in its attributes)", "\x1b[?62;1;6;22c"},
      {"a 4 only as the class", "\x1b[?4c"},
      {"a kitty query refused", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?1;2c"},
      {"silence", ""},
  };
  for (const Case& testCase : cases) {
    std::string typed;
    const TerminalReplies replies = repliesOf(testCase.bytes, typed);
    EXPECT_FALSE(replies.kitty) << testCase.name;
    EXPECT_FALSE(replies.sixel) << testCase.name;
    EXPECT_EQ(typed, "") << testCase.name;
    // The cell size is a usable one, so it is the missing answers that rule images out.
    EXPECT_EQ(chooseProtocol(GraphicsChoice::automatic, replies, {10, 20}), nullptr)
        << testCase.name;
  }
}

TEST(TerminalCapabilities, ChoosesTheProtocolFromTheAnswersOrTheOption) {
  TerminalReplies sixelOnly;
  sixelOnly.sixel = true;
  TerminalReplies both = sixelOnly;
  both.kitty = true;
  TerminalReplies named;
  named.version = "iTerm2 3.5.0";
  struct Case {
    GraphicsChoice choice;
    // Points at the replies declared around the table, which outlive it.
    const TerminalReplies* replies;
    CellSizePx cell;
    const ImageProtocol* protocol;
  };
  const TerminalReplies none;
  // Under automatic, kitty goes before sixel, and iTerm2 is known by its version text. A protocol
  // named by the option is taken without any answer to support it, and sixel even without a cell
  // size.
  const std::vector<Case> cases{
      {GraphicsChoice::automatic, &both, {10, 20}, &kKittyImages},
      {GraphicsChoice::automatic, &sixelOnly, {10, 20}, &kSixelImages},
      {GraphicsChoice::automatic, &named, {10, 20}, &kItermImages},
      // Without the cell size an image cannot be fitted.
      {GraphicsChoice::automatic, &both, {0, 0}, nullptr},
      {GraphicsChoice::blocks, &both, {10, 20}, nullptr},
      {GraphicsChoice::sixel, &none, {0, 0}, &kSixelImages},
      {GraphicsChoice::kitty, &sixelOnly, {10, 20}, &kKittyImages},
      {GraphicsChoice::iterm, &none, {10, 20}, &kItermImages},
  };
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const Case& testCase = cases[index];
    // Protocols are compared by address, so the very constant must come back, and nullptr stands
    // for no images.
    EXPECT_EQ(chooseProtocol(testCase.choice, *testCase.replies, testCase.cell), testCase.protocol)
        << "case " << index;
  }
  EXPECT_EQ(graphicsChoiceOf("sixel"), GraphicsChoice::sixel);
  EXPECT_EQ(graphicsChoiceOf("blocks"), GraphicsChoice::blocks);
  // The names are matched with their case, and an unknown or empty one gives no choice rather than
  // a default.
  EXPECT_EQ(graphicsChoiceOf("Sixel"), std::nullopt);
  EXPECT_EQ(graphicsChoiceOf(""), std::nullopt);
}

// Inside tmux the kitty query goes only through its passthrough, since tmux
// takes a bare one for a pane title; the device attributes always go last.
TEST(TerminalCapabilities, TheKittyQueryIsPlainWrappedOrLeftOut) {
  const std::string plain = probeQueries(KittyQuery::plain);
  const std::string wrapped = probeQueries(KittyQuery::throughTmux);
  const std::string none = probeQueries(KittyQuery::none);
  EXPECT_TRUE(plain.starts_with("\x1b_Gi=31,"));
  // Inside the passthrough each escape is doubled, since a single one could end it early; tmux
  // sends it on as one.
  EXPECT_TRUE(wrapped.starts_with("\x1bPtmux;\x1b\x1b_Gi=31,"));
  EXPECT_EQ(none.find("\x1b_G"), std::string::npos);
  for (const std::string& queries : {plain, wrapped, none}) {
    // Nearly every terminal answers this query, and in order, so its answer shows that no earlier
    // one is still to come.
    EXPECT_TRUE(queries.ends_with("\x1b[c"));
  }
}

TEST(TerminalCapabilities, CellSizeFromTheKernelFirstThenTheAnswers) {
  TerminalReplies replies;
  // The kernel's pixels are divided by the cells: 1000 / 100 is 10 wide and 800 / 40 is 20 high.
  EXPECT_EQ(cellSizeOf({100, 40}, 1000, 800, replies), (CellSizePx{10, 20}));
  EXPECT_EQ(cellSizeOf({100, 40}, 0, 0, replies), (CellSizePx{0, 0}));
  replies.windowWidthPx = 900;
  replies.windowHeightPx = 720;
  // With no pixels from the kernel, the window's answer is divided in the same way: 900 / 100 and
  // 720 / 40.
  EXPECT_EQ(cellSizeOf({100, 40}, 0, 0, replies), (CellSizePx{9, 18}));
  replies.cell = {8, 16};
  // A cell size the terminal gives itself goes before the one worked out from its window, which is
  // still set here.
  EXPECT_EQ(cellSizeOf({100, 40}, 0, 0, replies), (CellSizePx{8, 16}));
  // With no columns or rows there is nothing to divide by, and the result is 0x0 although the
  // answers hold a cell size.
  EXPECT_EQ(cellSizeOf({0, 0}, 1000, 800, replies), (CellSizePx{0, 0}));
}

}  // namespace
}  // namespace dalmoret

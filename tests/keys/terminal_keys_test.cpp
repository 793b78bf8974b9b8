// SPDX-License-Identifier: MIT
#include "keys/terminal_keys.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace dalmoret {
namespace {

// Feeds bytes as a terminal sends them to decodeKeyBytes and compares the key texts that come out.
// Each string given to decodeAll stands for one read, and its flush stands for the end of the wait
// for more bytes. The first tables hold complete input and the terminal's own answers; the later
// tests cut sequences between reads and look at what the decoder still holds. Each decodeAll call
// has a fresh decoder, so no case depends on the one before it.
Text extended(int scanCode) { return Text{'\0', static_cast<char>(scanCode)}; }
// Codes above 127 work too: the cast keeps the byte, so key(164) is the one-byte text 0xA4 whether
// or not char is signed.
Text key(int code) { return Text(1, static_cast<char>(code)); }

// Without flush, bytes still waiting are dropped with the decoder, so the result shows only
// finished keys: a lone "\x1b" gives an empty list, and with flush it gives Escape.
std::vector<Text> decodeAll(const std::vector<std::string>& reads, bool flush = false) {
  KeyDecoder decoder;
  std::deque<Text> keys;
  // One decoder serves all the reads in order, which lets a sequence begun in one string finish in
  // the next.
  for (const std::string& bytes : reads) decodeKeyBytes(decoder, bytes, keys);
  if (flush) flushPendingKeys(decoder, keys);
  return {keys.begin(), keys.end()};
}

// A row of either table: the name labels a failure, and the keys are the whole expected output, so
// an extra key fails as much as a missing one.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::vector<Text> keys;
};

TEST(TerminalKeys, DecodesBytesIntoKeyTexts) {
  // Different spellings of a key must give one text: Home is scan code 71 from "\x1b[H", "\x1bOH",
  // "\x1b[1~" and "\x1b[7~". The "S" after "\x1b[3$" proves that '$' ends that sequence. In the
  // last row the literal is split because "\xc35" would be read as one hex escape.
  const std::vector<DecodeCase> cases = {
      {"digits and letters", "20Sn", {"2", "0", "S", "n"}},
      {"carriage return is Enter", "\r", {key(13)}},
      {"line feed is Enter", "\n", {key(13)}},
      {"CR LF is one Enter", "\r\n", {key(13)}},
      {"two CRs are two Enters", "\r\r", {key(13), key(13)}},
      {"LF LF are two Enters", "\n\n", {key(13), key(13)}},
      {"DEL is Backspace", "\x7f", {key(8)}},
      {"BS is Backspace", "\b", {key(8)}},
      {"Ctrl+C stays its own key", "\x03", {kInterruptKey}},
      {"tab passes through", "\t", {key(9)}},
      {"arrows CSI",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {extended(72), extended(80), extended(77), extended(75)}},
      {"arrows SS3", "\x1bOA\x1bOD", {extended(72), extended(75)}},
      {"modifiers ignored", "\x1b[1;5C", {extended(77)}},
      {"home end letters",
       "\x1b[H\x1b[F\x1bOH\x1bOF",
       {extended(71), extended(79), extended(71), extended(79)}},
      {"editing keys tilde",
       "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
       {extended(71), extended(82), extended(83), extended(79), extended(73), extended(81)}},
      {"F1-F4 SS3",
       "\x1bOP\x1bOQ\x1bOR\x1bOS",
       {extended(59), extended(60), extended(61), extended(62)}},
      {"F1 and F5 tilde", "\x1b[11~\x1b[15~", {extended(59), extended(63)}},
      {"F6 and F10 tilde", "\x1b[17~\x1b[21~", {extended(64), extended(68)}},
      {"F11 F12", "\x1b[23~\x1b[24~", {extended(133), extended(134)}},
      {"Linux console F1 F5", "\x1b[[A\x1b[[E", {extended(59), extended(63)}},
      {"shift tab", "\x1b[Z", {extended(15)}},
      {"rxvt Home End and F2-F4 F7-F9",
       "\x1b[7~\x1b[8~\x1b[12~\x1b[13~\x1b[14~\x1b[18~\x1b[19~\x1b[20~",
       {extended(71), extended(79), extended(60), extended(61), extended(62), extended(65),
        extended(66), extended(67)}},
      {"rxvt Shift Ctrl and both on editing and function keys",
       "\x1b[7$\x1b[8^\x1b[2@\x1b[11^\x1b[3$S",
       {extended(71), extended(79), extended(82), extended(59), extended(83), "S"}},
      {"rxvt Shift and Ctrl arrows",
       "\x1b[a\x1b[b\x1bOc\x1bOd",
       {extended(72), extended(80), extended(77), extended(75)}},
      {"Linux console F2-F4", "\x1b[[B\x1b[[C\x1b[[D", {extended(60), extended(61), extended(62)}},
      {"keypad digit in application mode", "\x1bOq", {"1"}},
      {"unknown sequence is one Escape, no digits", "\x1b[99~7", {key(27), "7"}},
      {"Escape Escape then arrow", "\x1b\x1b[A", {key(27), extended(72)}},
      {"Alt+x is Escape then x", "\x1bx", {key(27), "x"}},
      {"keys between sequences", "1\x1b[B2", {"1", extended(80), "2"}},
      {"UTF-8 letters of the code page",
       "\xc3\xb1\xc3\xa9\xc3\x91",
       {key(164), key(130), key(165)}},
      {"UTF-8 the code page lacks", "\xe2\x82\xac", {"?"}},
      {"invalid bytes", "\xff\x80", {"?", "?"}},
      {"broken UTF-8 keeps the next key",
       "\xc3"
       "5",
       {"?", "5"}},
  };
  for (const DecodeCase& testCase : cases) {
    // Nothing is flushed here, so each expected key must come out as soon as its bytes are in.
    EXPECT_EQ(decodeAll({testCase.bytes}), testCase.keys) << testCase.name;
  }
}

TEST(TerminalKeys, OnlyCtrlCGivesTheInterruptKey) {
  // "\u2665" is code 3 of the code page, the code Ctrl+C has on a PC.
  const std::vector<Text> heart = decodeAll({"\xe2\x99\xa5"});
  EXPECT_EQ(heart, std::vector<Text>{key(3)});
  EXPECT_NE(heart.front(), kInterruptKey);
}

// Answers to the start-up queries that come after the wait for them (a slow
// line) are dropped whole, also when they come in pieces; keys around them stay.
TEST(TerminalKeys, LateAnswersOfTheTerminalAreNoKeys) {
  // The final byte matters as much as the digits: "\x1b[6~" is Page Down, but "\x1b[6;20;10t" is
  // an answer and gives nothing. The last row checks that dropping stops exactly at each answer's
  // end, leaving 2, 3 and 5.
  const std::vector<DecodeCase> cases = {
      {"kitty graphics answer", "\x1b_Gi=31;OK\x1b\\", {}},
      {"kitty graphics refusal", "\x1b_Gi=31;ENOENT:bad\x1b\\", {}},
      {"version answer", "\x1bP>|iTerm2 3.5.0\x1b\\", {}},
      {"device attributes", "\x1b[?62;4;22c", {}},
      {"secondary device attributes", "\x1b[>41;390;0c", {}},
      {"cell size", "\x1b[6;20;10t", {}},
      {"window size", "\x1b[4;800;1000t", {}},
      {"sixel geometry", "\x1b[?2;0;1000;1000S", {}},
      {"a colour answer ended by BEL", "\x1b]11;rgb:0000/0000/0000\a", {}},
      {"keys around answers", "2\x1b[?62;4c3\x1b_Gi=31;OK\x1b\\5", {"2", "3", "5"}},
  };
  for (const DecodeCase& testCase : cases) {
    EXPECT_EQ(decodeAll({testCase.bytes}), testCase.keys) << testCase.name;
    // One byte per read cuts the answer at every possible place, even between the ESC and the
    // backslash that end it.
    std::vector<std::string> pieces;
    for (const char byte : testCase.bytes) pieces.emplace_back(1, byte);
    EXPECT_EQ(decodeAll(pieces), testCase.keys) << testCase.name << ", byte by byte";
  }
  // Alt+P, which sends ESC P, is still Escape and P once the wait is over.
  EXPECT_EQ(decodeAll({"\x1bP"}, true), (std::vector<Text>{key(27), "P"}));
  // Once more than the opening has come, an unfinished answer is dropped at the flush, without
  // even the Escape that an unfinished "\x1b[12" gives.
  EXPECT_EQ(decodeAll({"\x1b_Gi=3"}, true), std::vector<Text>{});
}

TEST(TerminalKeys, WaitsForTheRestOfASequenceAcrossReads) {
  EXPECT_EQ(decodeAll({"\x1b", "[", "A"}), std::vector<Text>{extended(72)});
  // The digits 1 and 5 arrive in separate reads but form the one number 15, which is F5, scan code
  // 63; no "5" may be typed.
  EXPECT_EQ(decodeAll({"\x1b[1", "5~"}), std::vector<Text>{extended(63)});
  EXPECT_EQ(decodeAll({"\xc3", "\xb1"}), std::vector<Text>{key(164)});
  // The carriage return has to be remembered across reads, or the line feed would count as a
  // second Enter.
  EXPECT_EQ(decodeAll({"\r", "\n"}), std::vector<Text>{key(13)});

  // decodeAll hides its decoder, so this part keeps its own to see that an unfinished sequence
  // gives no key yet is reported as pending.
  KeyDecoder decoder;
  std::deque<Text> keys;
  decodeKeyBytes(decoder, "\x1b[", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(hasPendingBytes(decoder));
}

TEST(TerminalKeys, FlushingGivesWhatWaited) {
  // A lone Escape is the Escape key once the wait for a sequence is over.
  EXPECT_EQ(decodeAll({"\x1b"}), std::vector<Text>{});
  EXPECT_EQ(decodeAll({"\x1b"}, true), std::vector<Text>{key(27)});
  // An unfinished sequence never leaks its digits as typed keys.
  EXPECT_EQ(decodeAll({"\x1b[12"}, true), std::vector<Text>{key(27)});
  // Two of the euro sign's three bytes make one "?" together, unlike the invalid bytes "\xff\x80",
  // which give one each.
  EXPECT_EQ(decodeAll({"\xe2\x82"}, true), std::vector<Text>{"?"});

  // A flush ends the sequence for good: "[A" coming after it is typed text, not the rest of an Up
  // arrow. Flushing too early therefore turns one arrow key into three keys.
  KeyDecoder decoder;
  std::deque<Text> keys;
  decodeKeyBytes(decoder, "\x1b", keys);
  flushPendingKeys(decoder, keys);
  EXPECT_FALSE(hasPendingBytes(decoder));
  decodeKeyBytes(decoder, "[A", keys);
  EXPECT_EQ(std::vector<Text>(keys.begin(), keys.end()), (std::vector<Text>{key(27), "[", "A"}));
}

}  // namespace
}  // namespace dalmoret

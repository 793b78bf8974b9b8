// SPDX-License-Identifier: MIT
#include "picture/picture_reader.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/number.hpp"
#include "runtime/run_error.hpp"
#include "support/run_error_of.hpp"

namespace dalmoret {
namespace {

using namespace std::string_literals;

std::vector<float> readAll(std::string_view content) {
  PictureNumberReader reader(content);
  std::vector<float> values;
  do {
    values.push_back(reader.readNumber());
  } while (!reader.atEnd());
  return values;
}

int errorOfReading(std::string_view content) {
  return support::runErrorOf([content] { readAll(content); });
}

// The separator rules item by item; whole files are in picture_test.cpp.
TEST(PictureNumberReader, ReadsItemsBySeparatorRules) {
  const struct {
    std::string content;
    std::vector<float> values;
  } cases[] = {
      {"12abc,x\r\n", {12, 0}},  // text after the number ignored; no digits reads 0
      {"1\t2\r\n", {12}},        // a tab does not separate
      {"1\n\r2", {12}},          // a carriage return after a line feed is dropped
      {"1 \r\n2", {1, 2}},       // blanks before a line end belong to it
      {"1\r\r\n2", {1, 0, 2}},   // a lone carriage return ends one item, the pair another
      {"1\r2", {1, 2}},          // a carriage return alone separates
      {"  1  ,  2", {1, 2}},     // blanks before and around a comma are one separator
      {"1,\r\n", {1, 0}},        // the empty item after a line-end comma
      {"\0\0001\0,2"s, {1, 2}},  // NULs are dropped
      {"-1.5E+2,1D2,.5", {-150, 100, 0.5f}},
      {"0.1", {0.1f}},  // rounded to single
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(readAll(entry.content), entry.values) << testing::PrintToString(entry.content);
  }
}

TEST(PictureNumberReader, EndTestLooksAheadWithoutUsingAnything) {
  PictureNumberReader reader("7\r\n\0328");  // 032 is Ctrl-Z
  EXPECT_FALSE(reader.atEnd());
  EXPECT_FALSE(reader.atEnd());
  EXPECT_EQ(reader.readNumber(), 7);
  EXPECT_TRUE(reader.atEnd());  // the Ctrl-Z ends the text
  EXPECT_TRUE(reader.atEnd());
  try {
    reader.readNumber();
    FAIL() << "reading at the end must fail";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number, 62);
  }
}

TEST(PictureNumberReader, RaisesItsErrors) {
  const struct {
    std::string content;
    int error;
  } cases[] = {
      {"", 62},         // nothing at all
      {"   ", 62},      // only blanks
      {"1\r\n  ", 62},  // a last line of blanks without a line end
      {"\x1a", 62},     // a Ctrl-Z first
      {"1E39", 6},      // beyond the single range
      {"-1E39", 6},     // and below it
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(errorOfReading(entry.content), entry.error) << testing::PrintToString(entry.content);
  }
}

// The items of a text as whole texts, split by the separator rules and read
// with textValue: the reader must give the same values keeping only a little
// of each item. Reading stops at the first run-time error, given as -number.
std::vector<double> readAsWholeItems(std::string_view content) {
  std::vector<double> values;
  std::size_t at = 0;
  const auto end = [&] { return at >= content.size() || content[at] == '\x1a'; };
  try {
    do {
      while (!end() && content[at] == ' ') ++at;
      if (end()) raiseError(ErrorNumber::inputPastEnd);
      Text item;
      bool afterLineFeed = false;
      for (; !end() && content[at] != ',' && content[at] != ' '; ++at) {
        if (content[at] == '\r') {
          if (!afterLineFeed) break;
          afterLineFeed = false;
        } else if (content[at] != '\0') {
          afterLineFeed = content[at] == '\n';
          item += content[at];
        }
      }
      if (!end() && content[at] == ',') {
        ++at;
      } else {
        while (!end() && content[at] == ' ') ++at;
        if (!end() && content[at] == ',') {
          ++at;
        } else if (!end() && content[at] == '\r') {
          ++at;
          if (!end() && content[at] == '\n') ++at;
        }
      }
      values.push_back(storeSingle(textValue(item)));
    } while (!end());
  } catch (const RunError& error) {
    values.push_back(-error.number);
  }
  return values;
}

std::vector<double> readWithReader(std::string_view content) {
  std::vector<double> values;
  PictureNumberReader reader(content);
  try {
    do {
      values.push_back(reader.readNumber());
    } while (!reader.atEnd());
  } catch (const RunError& error) {
    values.push_back(-error.number);
  }
  return values;
}

TEST(PictureNumberReader, ReadsRandomFilesAsWholeItemsRead) {
  std::mt19937 random(1207);
  const std::string pieces[] = {"0",     "1",    "7",    "12345678901234567890",
                                ".",     "E",    "d",    "-",
                                "+",     " ",    ",",    "\r",
                                "\n",    "\t",   "x",    "\x1a",
                                "E38",   "E-46", "\r\n", "  ,  ",
                                "9e9999"};
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  for (int count = 0; count < 20000; ++count) {
    std::string content;
    const int length = std::uniform_int_distribution<int>(0, 30)(random);
    for (int part = 0; part < length; ++part) content += pieces[piece(random)];
    if (count % 7 == 0) content.insert(content.size() / 2, 1, '\0');
    ASSERT_EQ(readWithReader(content), readAsWholeItems(content))
        << testing::PrintToString(content);
  }
}

// An item of any length is read to the value of its whole text.
TEST(PictureNumberReader, ReadsVeryLongItemsAsWholeItemsRead) {
  const std::string zeros(4 << 20, '0');
  for (const std::string& content :
       {"1," + zeros + "5\r\n", "1,." + zeros + "25E+4194306,7", "1,1" + zeros,
        "1,\n" + zeros + "\n\r3\n" + zeros + "E-4194304\r\n"}) {
    EXPECT_EQ(readWithReader(content), readAsWholeItems(content)) << content.size();
  }
  EXPECT_EQ(readWithReader("1,." + zeros + "25E+4194306,7"), (std::vector<double>{1, 25, 7}));
}

}  // namespace
}  // namespace dalmoret

#include "picture/picture_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace dalmoret

// SPDX-License-Identifier: MIT
// Batch lines as people write them: every separator form, decimal points and
// commas, and the lines refused because they could mean two things.

#include "batch/batch_line.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dalmoret {
namespace {

struct Read {
  const char* line;
  float primaryVoltage;
  float secondaryVoltage;
  float secondaryCurrent;
};

TEST(BatchLine, ReadsEveryFormPeopleWrite) {
  const Read cases[] = {
      // Blanks, commas, both (as the calculator always took them).
      {"220 12 1", 220, 12, 1},
      {"  220\t12   1 \r", 220, 12, 1},
      {"220,12,1", 220, 12, 1},
      {"220 , 12 ,1", 220, 12, 1},
      {"220, 12, 1", 220, 12, 1},
      {"0220 012 0001", 220, 12, 1},
      // Decimal points wherever the values are separated.
      {"230 12 0.5", 230, 12, 0.5F},
      {"230,12,0.5", 230, 12, 0.5F},
      {"230, 12.25, .5", 230, 12.25F, 0.5F},
      {"9999.0 5. 0", 9999, 5, 0},
      // Decimal commas between blanks.
      {"230 12 0,5", 230, 12, 0.5F},
      {"230 12 1,5", 230, 12, 1.5F},
      {"12,5 3 1", 12.5F, 3, 1},
      {"230 12,5 0.5", 230, 12.5F, 0.5F},
      // Semicolons, as a Spanish spreadsheet writes a row.
      {"230;12;0,5", 230, 12, 0.5F},
      {"230; 12 ; 0.5", 230, 12, 0.5F},
      {"1,25;2,5;3", 1.25F, 2.5F, 3},
      // Each value is the single the number model reads from the digits, as
      // for a typed number: 0.1 and 0,3 are the singles nearest to them.
      {"0.1 0,3 1234.5678", 0.1F, 0.3F, 1234.5678F},
      {"9999 9999 9999", 9999, 9999, 9999},
      {"0 0 0", 0, 0, 0},
  };
  for (const Read& read : cases) {
    SCOPED_TRACE(read.line);
    const Result<BatchInputs> inputs = parseDesignLine(read.line);
    ASSERT_TRUE(inputs.ok()) << inputs.refusal();
    EXPECT_EQ(read.primaryVoltage, inputs.value().primaryVoltage);
    EXPECT_EQ(read.secondaryVoltage, inputs.value().secondaryVoltage);
    EXPECT_EQ(read.secondaryCurrent, inputs.value().secondaryCurrent);
  }
}

struct Refused {
  const char* line;
  const char* refusal;
};

TEST(BatchLine, RefusesWhatItCannotReadOneWay) {
  const Refused cases[] = {
      // A comma between digits and a blank between values: a decimal comma
      // that leaves two values, or commas between three. Never guessed.
      {"12 1,5",
       "'12 1,5' can be read two ways: 2 values with a decimal comma (12 | 1,5) or 3 values with "
       "commas between them (12 | 1 | 5); write decimals with a point, or separate every value "
       "the same way"},
      {"230 12,5",
       "'230 12,5' can be read two ways: 2 values with a decimal comma (230 | 12,5) or 3 values "
       "with commas between them (230 | 12 | 5); write decimals with a point, or separate every "
       "value the same way"},
      // With decimal commas, a comma is no separator as well.
      {"230, 12 0,5", "'230,' is not a number from 0 to 9999"},
      {"1,5 2,5",
       "expected three values (primary voltage, secondary voltage, secondary current), found 2"},
      {"230,12,0,5",
       "expected three values (primary voltage, secondary voltage, secondary current), found 4"},
      {"230;12;", "a value is missing after the last semicolon"},
      {";230;12;1", "a value is missing before a semicolon"},
      {"230;12 0,5;1", "'12 0,5' is not a number from 0 to 9999"},
      {"230;,5;1", "',5' is not a number from 0 to 9999"},
      {"220 12 1,", "a value is missing after the last comma"},
      {",220 12 1", "a value is missing before a comma"},
      {"9999.5 1 1", "'9999.5' is not a number from 0 to 9999"},
      {"10000 1 1", "'10000' is not a number from 0 to 9999"},
      {"99999999999999999999 1 1", "'99999999999999999999' is not a number from 0 to 9999"},
      {"1.2.3 1 1", "'1.2.3' is not a number from 0 to 9999"},
      {"1e3 1 1", "'1e3' is not a number from 0 to 9999"},
      {"-1 1 1", "'-1' is not a number from 0 to 9999"},
      {". 1 1", "'.' is not a number from 0 to 9999"},
      {"230 12 1 # a note", "'#' is not a number from 0 to 9999"},
  };
  for (const Refused& refused : cases) {
    SCOPED_TRACE(refused.line);
    const Result<BatchInputs> inputs = parseDesignLine(refused.line);
    ASSERT_FALSE(inputs.ok());
    EXPECT_EQ(refused.refusal, inputs.refusal());
  }
}

TEST(BatchLine, SkipsBlankLinesAndComments) {
  for (const char* line : {"", "   \t", "#", "# 220 12 1", "  \t# a comment"}) {
    EXPECT_TRUE(isSkippedLine(line)) << line;
  }
  for (const char* line : {"220 12 1", "220 # 12 1", "x"}) {
    EXPECT_FALSE(isSkippedLine(line)) << line;
  }
}

}  // namespace
}  // namespace dalmoret

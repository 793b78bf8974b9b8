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
      // A spreadsheet's row: separators after the last cell, cells in quotes
      // (where a comma is a decimal comma), a doubled quote for a quote.
      {"230;12;0,5;", 230, 12, 0.5F},
      {"230;12;0,5;;; \r", 230, 12, 0.5F},
      {"220 12 1,", 220, 12, 1},
      {"\"230\";\"12\";\"0,5\"", 230, 12, 0.5F},
      {"\"230\",\"12\",\"0,5\",", 230, 12, 0.5F},
      {"230,12,\"1,5\"", 230, 12, 1.5F},
      {" \" 230 \" ; 12 ;\"0.25\" ", 230, 12, 0.25F},
      {"\"230\" \"12\" \"2\"", 230, 12, 2},
      // In a cell of its own a comma is a decimal comma wherever a point may
      // stand.
      {"230;,5;1", 230, 0.5F, 1},
      {"230;5,;1", 230, 5, 1},
      // The exponents JSON and CSV write read back to the same single.
      {"1e-04 3.3e+03 1E3", 0.0001F, 3300, 1000},
      {"9.999e3,1e-45,2.5E-07", 9999, 1e-45F, 2.5e-07F},
      {"230;1,5e1;0e99999", 230, 15, 0},
      {"1e-99999 0.00000e5 1", 0, 0, 1},
      // Not the three digits of a thousands group.
      {"0.500 12.5000 1234.567", 0.5F, 12.5F, 1234.567F},
      {"230 12 0,500", 230, 12, 0.5F},
  };
  for (const Read& read : cases) {
    SCOPED_TRACE(read.line);
    const Result<BatchInputs> inputs = parseDesignLine(read.line);
    ASSERT_TRUE(inputs.ok()) << inputs.refusal();
    EXPECT_EQ(read.primaryVoltage, inputs.value().primaryVoltage);
    EXPECT_EQ(read.secondaryVoltage, inputs.value().secondaryVoltage);
    EXPECT_EQ(read.secondaryCurrent, inputs.value().secondaryCurrent);
    // Read for the design alone, the line gives the same singles.
    const Result<BatchInputs> singles = parseDesignLine(read.line, LineReading::singles);
    ASSERT_TRUE(singles.ok()) << singles.refusal();
    EXPECT_EQ(read.primaryVoltage, singles.value().primaryVoltage);
    EXPECT_EQ(read.secondaryVoltage, singles.value().secondaryVoltage);
    EXPECT_EQ(read.secondaryCurrent, singles.value().secondaryCurrent);
  }
}

TEST(BatchLine, KeepsTheTypedValuesForTheWindingSheet) {
  struct Typed {
    const char* line;
    double primaryVoltage;
    double secondaryVoltage;
    double secondaryCurrent;
  };
  for (const Typed& read :
       {Typed{"230 12 1", 230, 12, 1}, Typed{"0.1 0,3 1234.5678", 0.1, 0.3, 1234.5678},
        Typed{"\"230\";\"1,5e1\";2.5E-07", 230, 15, 2.5e-07}}) {
    SCOPED_TRACE(read.line);
    const Result<BatchInputs> inputs = parseDesignLine(read.line, LineReading::singlesAndTyped);
    ASSERT_TRUE(inputs.ok()) << inputs.refusal();
    EXPECT_EQ(read.primaryVoltage, inputs.value().typedPrimaryVoltage);
    EXPECT_EQ(read.secondaryVoltage, inputs.value().typedSecondaryVoltage);
    EXPECT_EQ(read.secondaryCurrent, inputs.value().typedSecondaryCurrent);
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
      // A comma before a digit, with blanks between the values: a decimal
      // comma or a separator, and the two give different designs.
      {"230 12 ,5",
       "'230 12 ,5' can be read two ways: 3 values with a decimal comma (230 | 12 | ,5) or 3 "
       "values with commas between them (230 | 12 | 5); write decimals with a point, or separate "
       "every value the same way"},
      {"230 ,12 5",
       "'230 ,12 5' can be read two ways: 3 values with a decimal comma (230 | ,12 | 5) or 3 "
       "values with commas between them (230 | 12 | 5); write decimals with a point, or separate "
       "every value the same way"},
      // One reader's decimal separator is another's between thousands.
      {"230 12 1.000",
       "'1.000' can be read two ways: 1 with a decimal point or 1000 with a point between "
       "thousands; write 1 or 1000"},
      {"230 12 1,000",
       "'1,000' can be read two ways: 1 with a decimal comma or 1000 with a comma between "
       "thousands; write 1 or 1000"},
      {"230;12,250;1",
       "'12,250' can be read two ways: 12.25 with a decimal comma or 12250 with a comma between "
       "thousands; write 12.25 or 12250"},
      {"\"230\",\"1.500\",\"1\"",
       "'1.500' can be read two ways: 1.5 with a decimal point or 1500 with a point between "
       "thousands; write 1.5 or 1500"},
      // With decimal commas, a comma is no separator as well.
      {"230, 12 0,5", "'230,' is not a number from 0 to 9999"},
      {"1,5 2,5",
       "expected three values (primary voltage, secondary voltage, secondary current), found 2"},
      {"230,12,0,5",
       "expected three values (primary voltage, secondary voltage, secondary current), found 4"},
      {"230;12;",
       "expected three values (primary voltage, secondary voltage, secondary current), found 2"},
      {";230;12;1", "a value is missing before a semicolon"},
      {"230;;12;1", "a value is missing before a semicolon"},
      {"230;12 0,5;1", "'12 0,5' is not a number from 0 to 9999"},
      {",220 12 1", "a value is missing before a comma"},
      {"\"230\";\"12;1", "a quote is not closed"},
      {"\"230\"x;12;1", "'\"230\"x' is not a number from 0 to 9999"},
      {"\"230\",,\"12\",1", "a value is missing before a comma"},
      {"9999.5 1 1", "'9999.5' is not a number from 0 to 9999"},
      {"10000 1 1", "'10000' is not a number from 0 to 9999"},
      {"99999999999999999999 1 1", "'99999999999999999999' is not a number from 0 to 9999"},
      {"1.2.3 1 1", "'1.2.3' is not a number from 0 to 9999"},
      {"1e4 1 1", "'1e4' is not a number from 0 to 9999"},
      {"1e 1 1", "'1e' is not a number from 0 to 9999"},
      {"1e+ 1 1", "'1e+' is not a number from 0 to 9999"},
      {"e3 1 1", "'e3' is not a number from 0 to 9999"},
      {"3.3e+08 1 1", "'3.3e+08' is not a number from 0 to 9999"},
      {"1e99999999999 1 1", "'1e99999999999' is not a number from 0 to 9999"},
      {"-1 1 1", "'-1' is not a number from 0 to 9999"},
      {". 1 1", "'.' is not a number from 0 to 9999"},
      {"230 12 1 # a note", "'#' is not a number from 0 to 9999"},
  };
  for (const Refused& refused : cases) {
    SCOPED_TRACE(refused.line);
    const Result<BatchInputs> inputs = parseDesignLine(refused.line);
    ASSERT_FALSE(inputs.ok());
    EXPECT_EQ(refused.refusal, inputs.refusal());
    const Result<BatchInputs> singles = parseDesignLine(refused.line, LineReading::singles);
    ASSERT_FALSE(singles.ok());
    EXPECT_EQ(refused.refusal, singles.refusal());
  }
}

TEST(BatchLine, ReadsAValueInACellOfItsOwn) {
  struct Value {
    const char* text;
    float value;
  };
  for (const Value& read : {Value{" 230 ", 230}, Value{",5", 0.5F}, Value{"0,25", 0.25F},
                            Value{"5.", 5}, Value{"1e-04", 0.0001F}}) {
    const Result<float> value = parseDesignValue(read.text);
    ASSERT_TRUE(value.ok()) << read.text << ": " << value.refusal();
    EXPECT_EQ(read.value, value.value()) << read.text;
  }
  for (const char* text : {"", "  ", "1;2", "2 30", "1.000", "10000", "-1", "0x10"}) {
    EXPECT_FALSE(parseDesignValue(text).ok()) << text;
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

// SPDX-License-Identifier: MIT
// The design command from its requests to its answers, the real design
// computed: JSON Lines in, one answer a line out, and one request from the
// options.
#include "batch/design_run.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/json_reader.hpp"

namespace dalmoret {
namespace {

// Runs the whole design command over temporary files and checks its three results together: exit
// status, output and error text. With no primary among the options and the JSON form chosen,
// requests are read from the input and each refusal becomes an answer in the output. With a
// primary set, the options are the one request, and a refusal goes to the error text and leaves
// the output empty.
struct DesignRunResult {
  ExitStatus status;
  std::string output;
  std::string errors;
};

// runDesign with `input` in a file as its standard input and its output
// caught in another (unnamed temporary files).
DesignRunResult runWith(const DesignOptions& options, const std::string& input) {
  std::FILE* const inputFile = std::tmpfile();
  std::FILE* const outputFile = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), inputFile);
  // runDesign reads through the bare descriptor, which sees nothing still held in the stdio
  // buffer. The rewind then matters too, because both share one file position and reading would
  // otherwise start at the end.
  std::fflush(inputFile);
  std::rewind(inputFile);
  std::ostringstream errors;
  const ExitStatus status = runDesign(options, fileno(inputFile), fileno(outputFile), errors);
  // The command's writes moved the shared position to the end of its output, so go back before
  // reading. The files must stay open until then, as closing a temporary file deletes it.
  std::rewind(outputFile);
  std::string output;
  char block[4096];
  for (std::size_t count; (count = std::fread(block, 1, sizeof block, outputFile)) > 0;) {
    output.append(block, count);
  }
  std::fclose(inputFile);
  std::fclose(outputFile);
  return {status, output, errors.str()};
}

// A final newline adds no empty line, but a blank line in the middle counts as one, so a stray
// blank answer would show in the size.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(DesignRun, AnswersJsonLinesInOrderAndGoesOnPastARefusedLine) {
  DesignOptions options;
  options.form = DesignForm::json;
  const std::string requests =
      "{\"primary\": 230, \"secondaries\": [{\"volts\": 12, \"amps\": 2}]}\n"
      "\n"
      " \t \n"
      "{\"primary\": 230, \"secondaries\": [{\"volts\": 12, \"amps\": 2}], \"colour\": 1}\n"
      "{\"primary\": 230,\n"
      "{\"primary\": 230, \"secondaries\": [{\"volts\": 15, \"amps\": 1, \"load\": "
      "\"fullWave\"}]}\n"
      "{\"primary\": 230, \"dualPrimary\": true, \"hz\": 60, \"secondaries\": [{\"volts\": 15, "
      "\"amps\": 0.5, \"centreTap\": true, \"load\": \"dualRail\"}, {\"volts\": 6.3, \"amps\": "
      "3}]}\r\n"
      "{\"primary\": 120, \"secondaries\": [{\"volts\": 9, \"amps\": 0.1}]}";
  const DesignRunResult run = runWith(options, requests);
  EXPECT_EQ(run.status, ExitStatus::usage);
  EXPECT_EQ(run.errors, "");
  const std::vector<std::string> lines = linesOf(run.output);
  // Eight lines go in and two are blank, which leaves six answers. The test stops here on another
  // count, since the answers are indexed below.
  ASSERT_EQ(lines.size(), 6U) << run.output;
  std::vector<JsonValue> answers;
  for (const std::string& line : lines) {
    const Result<JsonValue> answer = readJson(line);
    ASSERT_TRUE(answer.ok()) << answer.refusal() << ": " << line;
    answers.push_back(answer.value());
  }
  EXPECT_EQ(answers[0].member("request")->member("primary")->number, 230);
  EXPECT_NE(answers[0].member("core"), nullptr);
  // Line numbers count every line, blank ones too.
  EXPECT_EQ(lines[1], "{\"line\":4,\"error\":\"\\\"colour\\\": unknown field\"}");
  EXPECT_EQ(answers[2].member("line")->number, 5);
  EXPECT_NE(answers[2].member("error")->text.find("JSON: "), std::string::npos);
  EXPECT_EQ(answers[3].member("line")->number, 6);
  // Searching backwards from position 0 can match only at the very start, so this checks a prefix.
  // The request itself is well formed; the refusal concerns fullWave on a winding with no centre
  // tap.
  EXPECT_EQ(answers[3].member("error")->text.rfind("load: ", 0), 0U) << lines[3];
  const JsonValue& dual = answers[4];
  ASSERT_NE(dual.member("primary"), nullptr) << lines[4];
  EXPECT_EQ(dual.member("primary")->member("halves")->number, 2);
  EXPECT_EQ(dual.member("request")->member("hz")->number, 60);
  EXPECT_EQ(dual.member("secondaries")->items.size(), 2U);
  // This request ends the input without a newline and must still be answered, with its 0.1 written
  // so that it reads back as the same double.
  EXPECT_EQ(answers[5].member("request")->member("secondaries")->items[0].member("amps")->number,
            0.1);
}

TEST(DesignRun, WritesOneDesignWholeOrNothing) {
  DesignOptions options;
  options.primary = "230";
  options.secondaries = {"250:0.1:bridge", "6,3:3"};
  DesignRunResult run = runWith(options, "");
  EXPECT_EQ(run.status, ExitStatus::success) << run.errors;
  EXPECT_EQ(run.output.rfind("HOJA DE BOBINADO\n", 0), 0U);
  EXPECT_NE(run.output.find("Secundario 2"), std::string::npos);

  options.form = DesignForm::json;
  run = runWith(options, "");
  EXPECT_EQ(run.status, ExitStatus::success) << run.errors;
  EXPECT_TRUE(readJson(run.output).ok());

  // This request can be read but not designed, so the status is failure. The 0 amps below is out
  // of range already when read, and gives usage.
  options.secondaries = {"15:1:fullWave"};
  run = runWith(options, "");
  EXPECT_EQ(run.status, ExitStatus::failure);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors.rfind("dalmoret --design: load: ", 0), 0U) << run.errors;

  options.secondaries = {"15:0"};
  run = runWith(options, "");
  EXPECT_EQ(run.status, ExitStatus::usage);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "dalmoret --design: amps (secondary 1): 0 is not from 0.001 to 1000\n");

  // Without a primary there is no single request, and the plain form is refused with a message
  // that mentions --json.
  options.primary.reset();
  options.form = DesignForm::plain;
  run = runWith(options, "");
  EXPECT_EQ(run.status, ExitStatus::usage);
  EXPECT_NE(run.errors.find("--json"), std::string::npos);
}

}  // namespace
}  // namespace dalmoret

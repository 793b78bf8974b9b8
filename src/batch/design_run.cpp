// SPDX-License-Identifier: MIT
#include "batch/design_run.hpp"

#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "batch/batch_io.hpp"
#include "batch/design_request.hpp"
#include "runtime/printable.hpp"
#include "runtime/translation.hpp"
#include "sheet/design_text.hpp"
#include "sheet/sheet_html.hpp"
#include "winding/winding_design.hpp"

namespace dalmoret {

namespace {

// Turns winding requests into written designs. With a primary among the options, runDesign makes
// one design in the chosen form and puts it out in one piece; without one, and with JSON chosen,
// runLines takes a request from each input line that is not blank. answerLine then appends either
// the design or an object with the line's number and error to a shared buffer. A refused line does
// not end the run, it only affects the exit status. Failures that end a run are told on the error
// stream instead.
constexpr std::string_view kName = "dalmoret --design: ";

// A request line is read whole up to this size; a longer one is refused.
constexpr std::size_t kLongestRequest = 1 << 20;

// The answers of a JSON Lines run are written in blocks of about this size.
constexpr std::size_t kOutputBlock = 1 << 16;

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  out += '"';
  for (const char character : text) {
    // Where char is signed, a byte from 0x80 up is negative and would pass for a control
    // character; the cast prevents that, so UTF-8 bytes are copied as they are.
    const auto code = static_cast<unsigned char>(character);
    if (character == '"' || character == '\\') {
      out += '\\';
      out += character;
    } else if (code < 0x20) {
      out += "\\u00";
      out += kHexDigits[code >> 4];
      out += kHexDigits[code & 0xF];
    } else {
      out += character;
    }
  }
  out += '"';
}

bool isBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The answer to one request line, or the line's refusal; `status` takes the
// worse of what it held and this line's.
void answerLine(std::string_view line, bool tooLong, long number, std::string& out,
                ExitStatus& status) {
  std::string refusal;
  ExitStatus refusedWith = ExitStatus::usage;
  if (tooLong) {
    refusal =
        translate("the line is longer than {1} characters", {std::to_string(kLongestRequest)});
  } else {
    const Result<WindingRequest> request = requestFromJsonText(line);
    if (!request.ok()) {
      refusal = request.refusal();
    } else {
      const Result<WindingDesign> design = designWinding(request.value());
      if (design.ok()) {
        appendWritten(out, designJsonRoom(design.value()),
                      [&](TextWriter at) { return writeDesignJson(at, design.value()); });
        out += '\n';
        return;
      }
      refusal = design.refusal();
      refusedWith = ExitStatus::failure;
    }
  }
  out += "{\"line\":";
  out += std::to_string(number);
  out += ",\"error\":";
  appendJsonString(out, refusal);
  out += "}\n";
  // A bad request outranks a design that could not be made: lines refused with failure, usage,
  // failure leave usage, as the last one meets neither condition.
  if (status == ExitStatus::success || refusedWith == ExitStatus::usage) status = refusedWith;
}

ExitStatus failedWrite(int error, std::ostream& errors) {
  errors << kName << translate("the results could not be written: {1}", {std::strerror(error)})
         << "\n";
  return ExitStatus::failure;
}

ExitStatus runLines(int input, int output, std::ostream& errors) {
  ExitStatus status = ExitStatus::success;
  std::string pending;  // the start of a line not yet ended
  std::string out;
  long number = 0;
  char block[kOutputBlock];
  bool tooLong = false;  // the pending line passed the longest request
  // Blank lines are counted but not answered, so the number is the line's place in the input. An
  // overlong line comes in with empty text, which is why tooLong is tested before isBlank.
  auto finishLine = [&](std::string_view line) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (tooLong || !isBlank(line)) answerLine(line, tooLong, number, out, status);
    tooLong = false;
  };
  while (true) {
    const Result<std::size_t> read = readSome(input, block, sizeof block);
    if (!read.ok()) {
      errors << kName
             << translate("standard input could not be read: {1}",
                          {std::strerror(read.errorNumber())})
             << "\n";
      // Answers already made are still written; a line not yet ended gets none.
      if (const Result<Done> written = writeAll(output, out); !written.ok()) {
        return failedWrite(written.errorNumber(), errors);
      }
      return ExitStatus::failure;
    }
    if (read.value() == 0) break;
    std::string_view bytes(block, read.value());
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\n');
      const std::string_view piece = bytes.substr(0, end);
      if (!tooLong) {
        // pending holds at most kLongestRequest characters here, so the count is at least 1. One
        // character past the limit is enough to see the excess: 1048570 held leave room for 7, and
        // 1048577 is too long.
        pending.append(piece.substr(0, kLongestRequest + 1 - pending.size()));
        if (pending.size() > kLongestRequest) {
          tooLong = true;
          pending.clear();
        }
      }
      // With no line feed left, the piece waits in pending for the next read.
      if (end == std::string_view::npos) break;
      finishLine(pending);
      pending.clear();
      bytes.remove_prefix(end + 1);
    }
    if (out.size() >= kOutputBlock) {
      if (const Result<Done> written = writeAll(output, out); !written.ok()) {
        return failedWrite(written.errorNumber(), errors);
      }
      out.clear();
    }
  }
  // The last line may lack its line feed; an overlong one has left pending empty, so tooLong is
  // asked too.
  if (!pending.empty() || tooLong) finishLine(pending);
  if (const Result<Done> written = writeAll(output, out); !written.ok()) {
    return failedWrite(written.errorNumber(), errors);
  }
  return status;
}

}  // namespace

ExitStatus runDesign(const DesignOptions& options, int input, int output, std::ostream& errors) {
  if (!options.primary) {
    if (options.form != DesignForm::json) {
      errors << kName
             << translate(
                    "give --primary and --secondary, or --json to read requests "
                    "from standard input, one JSON object a line")
             << "\n";
      return ExitStatus::usage;
    }
    return runLines(input, output, errors);
  }
  const Result<WindingRequest> request = requestFromOptions(options);
  if (!request.ok()) {
    errors << kName << request.refusal() << "\n";
    return ExitStatus::usage;
  }
  const Result<WindingDesign> design = designWinding(request.value());
  if (!design.ok()) {
    errors << kName << design.refusal() << "\n";
    // The request itself was readable, so this is failure and not usage, as in answerLine.
    return ExitStatus::failure;
  }
  // Put together whole before anything is written.
  std::string text;
  switch (options.form) {
    case DesignForm::plain:
      text = designPlain(design.value());
      break;
    case DesignForm::json:
      text = designJson(design.value());
      // Makes the answer a complete line, as answerLine does.
      text += '\n';
      break;
    case DesignForm::html:
      text = windingSheetHtmlPage(design.value());
      break;
  }
  if (const Result<Done> written = writeAll(output, text); !written.ok()) {
    return failedWrite(written.errorNumber(), errors);
  }
  return ExitStatus::success;
}

ExitStatus runDesign(const DesignOptions& options) {
  return runDesign(options, STDIN_FILENO, STDOUT_FILENO, std::cerr);
}

}  // namespace dalmoret

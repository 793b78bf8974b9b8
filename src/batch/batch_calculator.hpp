// SPDX-License-Identifier: MIT
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "batch/batch_format.hpp"
#include "batch/batch_line.hpp"

namespace dalmoret {

// The options of `dalmoret --calc`, as the command line reads them.
struct CalcOptions {
  bool help = false;                              // --help: the usage, nothing computed
  BatchForm form = BatchForm::plain;              // --json, --csv, --all
  CsvStyle csvStyle = CsvStyle::commasAndPoints;  // --decimal-comma, --csv=locale
  BatchSheet sheet;                               // --sheet, --hz
  int jobs = 0;                                   // --jobs N; 0: one for each processor
  // The design given as V1 V2 I; absent: one design per line of the input.
  std::optional<BatchInputs> design;
  // The command line's refusal of these options or values, said in the
  // batch's voice; empty when they were accepted.
  std::string refusal;
};

// The most threads --jobs may ask for.
inline constexpr int kMostBatchJobs = 256;

// `dalmoret --calc [--json | --csv] [--all] [--jobs N] [V1 V2 I]`: computes
// designs without a screen. Designs are read from the descriptor `input`
// when no design is given, and written to `output`; refusals and failures go
// to `errors`. Returns the exit status: 0; 2 when a line or the command line
// was refused; otherwise 1 when a design stopped with a run-time error, the
// input could not be read or the output could not be written.
int runBatchCalculator(const CalcOptions& options, int input, int output, std::ostream& errors);

}  // namespace dalmoret

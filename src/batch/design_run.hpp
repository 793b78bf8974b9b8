// SPDX-License-Identifier: MIT
#pragma once

// `dalmoret --design`: the winding design of one request given by the
// options, or of JSON Lines read from standard input (one request object a
// line, one answer a line, in order; a line that cannot be answered gives
// {"line": N, "error": "..."} and the rest go on; a blank line gives
// nothing).

#include <iosfwd>

#include "batch/design_options.hpp"
#include "runtime/exit_status.hpp"

namespace dalmoret {

// On the standard streams.
ExitStatus runDesign(const DesignOptions& options);

// Requests read from `input` when the options give no primary; answers on
// `output`, refusals and failures on `errors`. Success; usage when a request
// (or a line) was refused for a field; failure when a request could not be
// built, the input could not be read or the output written. Nothing of a
// refused design is written.
ExitStatus runDesign(const DesignOptions& options, int input, int output, std::ostream& errors);

}  // namespace dalmoret

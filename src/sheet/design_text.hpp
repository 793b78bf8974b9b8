// SPDX-License-Identifier: MIT
#pragma once

// The winding design as text: the answer object for programs (JSON, every
// figure as computed, in its shortest decimal), the plain Spanish sheet for
// people (one column a winding, figures as people write them, every
// warning a sentence with its key), and the sheet's CSV columns for the
// classic one-secondary design. Each writer writes through a TextWriter
// whose room its caller sized by the writer's ...Room, so the batch writes
// straight into its own buffer and allocates nothing per design.

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/text_writer.hpp"
#include "winding/winding_design.hpp"

namespace dalmoret {

// {"request":{...},"core":{...},...,"warnings":[...]}, on one line.
std::size_t designJsonRoom(const WindingDesign& design);
TextWriter writeDesignJson(TextWriter out, const WindingDesign& design);
std::string designJson(const WindingDesign& design);

// The plain sheet, its title first, every line ended by a line feed.
std::size_t designPlainRoom(const WindingDesign& design);
TextWriter writeDesignPlain(TextWriter out, const WindingDesign& design);
std::string designPlain(const WindingDesign& design);

// The Spanish sentence of a warning, the figures it quotes from the design.
inline constexpr std::size_t kWarningSentenceRoom = 400;
TextWriter writeWarningSentence(TextWriter out, const WindingDesign& design, DesignWarning warning);

// The sheet's CSV columns of a one-secondary design, each named by the
// path of its key in the answer object: the names, each with a separator
// before it, "sheetError" last; the values (likewise, a figure that does not
// apply empty, the figures with `decimal` as their decimal sign), all but
// "sheetError", which the caller writes; the empty columns of a refused
// design, likewise.
extern const std::size_t kDesignCsvHeaderRoom;
TextWriter writeDesignCsvHeader(TextWriter out, char separator);
extern const std::size_t kDesignCsvRoom;
TextWriter writeDesignCsv(TextWriter out, const WindingDesign& design, char separator,
                          char decimal);
extern const std::size_t kRefusedCsvRoom;
TextWriter writeRefusedCsv(TextWriter out, char separator);

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#pragma once

// The winding design as text: the answer object for programs (JSON, every
// figure as computed, in its shortest decimal), the plain Spanish sheet for
// people (one column a winding, figures as people write them, every
// warning a sentence with its key), and the sheet's CSV columns for the
// classic one-secondary design. Each writer appends to a TextSink, so the
// batch writes straight into its own buffer and allocates nothing per
// design.

#include <cstddef>
#include <string>
#include <string_view>

#include "winding/winding_design.hpp"

namespace dalmoret {

// Where a writer's text goes: a target and how bytes are added to it.
struct TextSink {
  void* target;
  void (*write)(void* target, const char* bytes, std::size_t count);

  void put(std::string_view text) const { write(target, text.data(), text.size()); }
  void put(char character) const { write(target, &character, 1); }
};
TextSink stringSink(std::string& text);

// {"request":{...},"core":{...},...,"warnings":[...]}, on one line.
void writeDesignJson(const WindingDesign& design, TextSink out);
std::string designJson(const WindingDesign& design);

// The plain sheet, its title first, every line ended by a line feed.
void writeDesignPlain(const WindingDesign& design, TextSink out);
std::string designPlain(const WindingDesign& design);

// The Spanish sentence of a warning, the figures it quotes from the design.
void writeWarningSentence(const WindingDesign& design, DesignWarning warning, TextSink out);

// The sheet's CSV columns of a one-secondary design, each named by the
// path of its key in the answer object: the names, each with a comma
// before it, "sheetError" last; the values (likewise, a figure that does not
// apply empty), all but "sheetError", which the caller writes; the empty
// columns of a refused design, likewise.
void writeDesignCsvHeader(TextSink out);
void writeDesignCsv(const WindingDesign& design, TextSink out);
void writeRefusedCsv(TextSink out);

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#pragma once

// Text that came from the user (a key script, an option, a file name, a
// batch line), made safe to quote in a message on a terminal.

#include <string>
#include <string_view>

namespace dalmoret {

// `text` with every byte that a terminal could act on shown as \xNN (two
// lowercase hex digits): control bytes (0-31 and 127), the C1 control
// characters U+0080-U+009F, and every byte that is not part of well-formed
// UTF-8. Characters that would fool the eye are shown as \u{...} (lowercase
// hex, no leading zeros): every space but the plain one (the no-break space
// \u{a0} among them), the line and paragraph separators, the format
// characters (bidirectional overrides and isolates, zero-width characters,
// the byte-order mark) and code points no version of Unicode this program
// knows has assigned. A backslash is shown as \x5c, so an escape is never
// ambiguous. Printable ASCII and well-formed UTF-8 letters stay as they are.
std::string printableText(std::string_view text);

}  // namespace dalmoret

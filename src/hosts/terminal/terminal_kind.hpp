#pragma once

// What kind of terminal the program runs in, from the environment and the
// terminal database: whether it can be used at all, its colours and the
// characters its font can be trusted with.

#include <string>

#include "hosts/terminal/terminal_render.hpp"

namespace dalmoret {

// Why the terminal named by TERM (null when unset) cannot show the program:
// no TERM, "dumb", or a terminal the database knows without cursor
// addressing. Empty when it can; a terminal the database does not know is
// given the benefit of the doubt.
std::string unusableTerminalReason(const char* term);

// The Linux console's font and a locale that is not UTF-8 get blocks and box
// drawing only.
CharacterSet characterSetOf(const char* term, bool utf8Locale);

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) encodes text as UTF-8.
bool localeIsUtf8();

}  // namespace dalmoret

// SPDX-License-Identifier: MIT
#pragma once

// The messages around the program's own screens (usage texts, refusals,
// notes, failures) in the user's language, chosen as every GNU program
// chooses it: LANGUAGE, then LC_ALL, LC_MESSAGES and LANG. The English text
// written in the source is the key of the catalogue and the message whenever
// no translation is found, so LANG=C gives the English. The program's own
// screens, JSON keys and CSV headers never go through here.

#include <initializer_list>
#include <string>
#include <string_view>

namespace dalmoret {

// Once, first thing in main: takes the user's locale for messages (and no
// other category) and finds the catalogues (beside the installed program,
// else in the build tree). Numbers keep the C form (LC_NUMERIC stays "C"),
// so no number the program prints or reads depends on the locale; messages
// come out in UTF-8. In the browser, whose page is Spanish, the messages
// come from the Spanish catalogue built into the program instead.
void startTranslations();

// Marks a message kept in a table for the catalogue; translate() it where it
// is used.
constexpr const char* translatable(const char* english) { return english; }

// The user's language's form of `english`, or `english` itself. The result
// lives as long as the program.
const char* translate(const char* english);

// The same, with {1}, {2}, ... replaced by the values in their order, so a
// translation may place them where its language needs them.
std::string translate(const char* english, std::initializer_list<std::string_view> values);

// The decimal separator of the user's locale as its environment named it
// when startTranslations ran (LC_ALL, LC_NUMERIC, LANG): ',' or '.', and '.'
// before startTranslations. For the numbers of messages and for the output
// that asks to follow the locale.
char localeDecimalSeparator();

}  // namespace dalmoret

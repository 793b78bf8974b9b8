// SPDX-License-Identifier: MIT
#include "runtime/translation.hpp"

#if !defined(__EMSCRIPTEN__)
#include <langinfo.h>
#include <libintl.h>
#else
#include <algorithm>

#include "runtime/built_in_catalogue.hpp"
#endif

#include <clocale>
#include <filesystem>
#include <system_error>

namespace dalmoret {

namespace {

// Found once, by startTranslations.
char startLocaleDecimal = '.';

#if defined(__EMSCRIPTEN__)
// The page is in Spanish: once started, its messages come from the Spanish
// catalogue built into the program. A program that never starts the
// translations (the test programs under node) keeps the English.
bool builtInCatalogueUsed = false;
#endif

#if !defined(__EMSCRIPTEN__)
constexpr const char* kDomain = "dalmoret";

// The decimal separator of the environment's numeric locale, read from a
// locale object of its own, so the program's LC_NUMERIC stays "C".
char environmentDecimalSeparator() {
  const locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (numeric == static_cast<locale_t>(nullptr)) return '.';
  const char* separator = nl_langinfo_l(RADIXCHAR, numeric);
  const char found = separator != nullptr && separator[0] == ',' ? ',' : '.';
  freelocale(numeric);
  return found;
}

// An installed program has its data in ../share/dalmoret beside its own
// directory and its catalogues in ../share/locale; a program run from its
// build tree uses the catalogues the build compiled.
std::string catalogueDir() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path share = program.parent_path().parent_path() / "share";
    if (std::filesystem::is_directory(share / "dalmoret", error))
      return (share / "locale").string();
  }
  return DALMORET_LOCALE_DIR;
}
#endif

}  // namespace

void startTranslations() {
#if !defined(__EMSCRIPTEN__)
  // Only the language of messages: the number model reads and writes numbers
  // through the C library, whose decimal point follows LC_NUMERIC, and the
  // character type would change how the window names itself to the X server.
  // The catalogues are read as UTF-8, the encoding of everything the program
  // writes.
  std::setlocale(LC_MESSAGES, "");
  startLocaleDecimal = environmentDecimalSeparator();
  bindtextdomain(kDomain, catalogueDir().c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
  textdomain(kDomain);
#else
  builtInCatalogueUsed = true;
#endif
}

const char* translate(const char* english) {
  // The catalogue's entry for the empty text is its header, not a message.
  if (english[0] == '\0') return english;
#if defined(__EMSCRIPTEN__)
  if (!builtInCatalogueUsed) return english;
  const std::string_view key = english;
  const auto* found = std::lower_bound(
      kBuiltInCatalogue.begin(), kBuiltInCatalogue.end(), key,
      [](const CatalogueEntry& entry, std::string_view wanted) { return entry.english < wanted; });
  // Each text of the table is a whole literal, so it ends with its NUL.
  return found != kBuiltInCatalogue.end() && found->english == key ? found->translated.data()
                                                                   : english;
#else
  return dgettext(kDomain, english);
#endif
}

std::string translate(const char* english, std::initializer_list<std::string_view> values) {
  const std::string_view text = translate(english);
  std::string message;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool placeholder = text[at] == '{' && at + 2 < text.size() && text[at + 2] == '}' &&
                             text[at + 1] >= '1' && text[at + 1] <= '9';
    const auto index = placeholder ? static_cast<std::size_t>(text[at + 1] - '1') : values.size();
    if (index < values.size()) {
      message += values.begin()[index];
      at += 2;
    } else {
      message += text[at];
    }
  }
  return message;
}

char localeDecimalSeparator() { return startLocaleDecimal; }

}  // namespace dalmoret
